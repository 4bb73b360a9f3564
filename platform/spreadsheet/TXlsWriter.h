#pragma once

#include <QByteArray>

class TWorkbook;

// Writes a workbook as an Excel 97 .xls file: a BIFF8 workbook stream in a compound document.
// Cells, number formats, fonts, bottom borders, alignment, column widths and hyperlinks are
// written; images are not (the format keeps them in drawing records this writer does not make).
// A text keeps at most 8221 characters, the most that one split over two records holds.
class TXlsWriter
{
public:
    TXlsWriter() = delete;
    // ESpreadsheetError when the file cannot be written; the old file is kept then.
    static void Write(const TWorkbook& pWorkbook);
    // The BIFF8 workbook stream alone, as it goes into the compound document.
    static QByteArray WorkbookStream(const TWorkbook& pWorkbook);
    // A compound document holding pStream as its "Workbook" stream.
    static QByteArray CompoundDocument(const QByteArray& pStream);
};
