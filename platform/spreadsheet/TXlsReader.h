#pragma once

class TWorkbook;

// Reads an Excel 97 (.xls) workbook into memory with freexl: sheets in their order and cell values
// as text, number or date. Formats, hyperlinks and images are not carried over; they are lost when
// the workbook is written again. A file freexl cannot open or read (damaged, foreign, protected by
// a password) raises ESpreadsheetError naming the file; the file itself is only ever read.
class TXlsReader
{
public:
    TXlsReader() = delete;
    static void Read(TWorkbook& pWorkbook);
};
