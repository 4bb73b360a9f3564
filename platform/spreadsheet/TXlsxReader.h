#pragma once

#include <QByteArray>
#include <QString>

class TWorkbook;

// Reads an .xlsx workbook (a zip of XML parts) into memory: sheets in their order, cell values
// with their number formats, hyperlinks and column widths. A damaged file (not a zip, a part
// missing or not well-formed, a shared-string index out of range) raises ESpreadsheetError naming
// the file and the part; nothing of it crashes.
class TXlsxReader
{
public:
    TXlsxReader() = delete;
    static void Read(TWorkbook& pWorkbook);
    // One part of the package as stored, such as "xl/worksheets/sheet1.xml".
    static QByteArray ReadPart(const QString& pFileName, const QString& pPartName);
};
