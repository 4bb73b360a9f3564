#pragma once

class TWorkbook;

// Writes a workbook as an Excel 2007 .xlsx file through libxlsxwriter. The file is written beside
// its target under a temporary name and renamed over it, so a failed write leaves the old file.
class TXlsxWriter
{
public:
    TXlsxWriter() = delete;
    // ESpreadsheetError when the file cannot be written.
    static void Write(const TWorkbook& pWorkbook);
};
