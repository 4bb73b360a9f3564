/*
 * Keeps a bug report's header as an ordered list of name/value pairs and renders the report as
 * plain text: aligned header lines, a blank line, then the main thread's call stack.
 */
#include "platform/crash/TBugReport.h"

void TBugReport::SetHeaderField(const QString& pName, const QString& pValue)
{
    // Linear search: an existing name keeps its first position and only its value changes, so
    // refilling a field never reorders the text; an unknown name goes to the end.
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
    // The longest name sets the column: with only "pid" and "context", both are padded to 7
    // characters so every " : " lines up.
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
