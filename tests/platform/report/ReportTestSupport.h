#pragma once

#include <QString>
#include <QStringList>

class TReport;

// The text and page count of a PDF as poppler's tools read it; empty text and -1 pages when the
// tools are missing (the test then says so).
struct TPdfFacts
{
    QString Text;
    int Pages = -1;
};

bool PdfToolsPresent();
TPdfFacts ReadPdf(const QString& pFileName);
// Text with runs of white space made single blanks, so a test need not know the line breaks.
QString Squeezed(const QString& pText);
