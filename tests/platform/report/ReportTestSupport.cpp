/*
 * Reads a PDF's text and page count with poppler's command-line tools, pdftotext and pdfinfo, and
 * collapses white space for text comparisons.
 */
#include "tests/platform/report/ReportTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

// Both tools must be on the search path, since ReadPdf runs each of them.
bool PdfToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

TPdfFacts ReadPdf(const QString& pFileName)
{
    TPdfFacts facts;
    if (!PdfToolsPresent())
        return facts;
    QProcess text;
    // -layout keeps the columns in place, and "-" sends the text to standard output;
    // waitForFinished(-1) waits with no time limit.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                pFileName, QStringLiteral("-")});
    text.waitForFinished(-1);
    facts.Text = QString::fromUtf8(text.readAllStandardOutput());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pFileName});
    info.waitForFinished(-1);
    // MultilineOption lets ^ match the "Pages:" line wherever it appears in pdfinfo's output;
    // without a match, Pages stays -1.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const auto match = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
    if (match.hasMatch())
        facts.Pages = match.captured(1).toInt();
    return facts;
}

QString Squeezed(const QString& pText)
{
    // simplified() trims both ends and turns each run of white space, line breaks included, into
    // one blank.
    return pText.simplified();
}
