/*
 * Keeps a report's header as ordered name-value pairs, renders them together with the call stack
 * as aligned text, and parses such text back.
 */
#include "core/crash/TBugReport.h"

void TBugReport::SetHeaderField(const QString& pName, const QString& pValue)
{
    // Names compare exactly, case included, and the first match is replaced in place.
    for (auto& field : fHeader)
        if (field.first == pName)
        {
            field.second = pValue;
            return;
        }
    fHeader.append({pName, pValue});
}

QString TBugReport::HeaderField(const QString& pName) const
{
    for (const auto& field : fHeader)
        if (field.first == pName)
            return field.second;
    return {};
}

QString TBugReport::ToText() const
{
    qsizetype width = 0;
    for (const auto& field : fHeader)
        width = qMax(width, field.first.size());
    QString text;
    for (const auto& field : fHeader)
        text += field.first.leftJustified(width) + QStringLiteral(" : ") + field.second + u'\n';
    text += QStringLiteral("\nmain thread:\n") + CallStack;
    if (!text.endsWith(u'\n'))
        text += u'\n';
    return text;
}

TBugReport TBugReport::FromText(const QString& pText)
{
    TBugReport report;
    const QString stackMark = QStringLiteral("\nmain thread:\n");
    // Only the first stack mark splits the text; without one, the whole text is header and the
    // call stack stays empty.
    const qsizetype stack = pText.indexOf(stackMark);
    const QString header = stack < 0 ? pText : pText.left(stack);
    if (stack >= 0)
        report.CallStack = pText.mid(stack + stackMark.size());
    for (const QString& line : header.split(u'\n', Qt::SkipEmptyParts))
    {
        const qsizetype colon = line.indexOf(QStringLiteral(" : "));
        // Lines without " : " after some name are dropped. Trimming removes the padding ToText
        // added, so "context    : signal" gives the name "context" and the value "signal".
        if (colon > 0)
            report.fHeader.append({line.left(colon).trimmed(), line.mid(colon + 3)});
    }
    report.ExceptionClass = report.HeaderField(QStringLiteral("exception class"));
    report.ExceptionMessage = report.HeaderField(QStringLiteral("exception message"));
    return report;
}
