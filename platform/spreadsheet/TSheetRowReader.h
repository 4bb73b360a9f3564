#pragma once

#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheetCell.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TXlsxSheetReader;

// The rows of one sheet of a workbook file, one after the other and as often as asked: an .xlsx
// sheet is streamed (TXlsxSheetReader), never held; an .xls workbook, 65,536 rows at most, is read
// whole and walked. ESpreadsheetError when the file or the sheet cannot be read.
class TSheetRowReader
{
public:
    TSheetRowReader(const QString& pFileName, TSpreadsheetFileVersion pVersion);
    ~TSheetRowReader();
    TSheetRowReader(const TSheetRowReader&) = delete;
    TSheetRowReader& operator=(const TSheetRowReader&) = delete;

    QStringList SheetNames() const { return fSheetNames; }
    // Starts at the first row of sheet pSheet (0 .. SheetNames().size() - 1).
    void Start(int pSheet);
    // The next row that holds a cell, with its index (from 0) and its cells by column; cells
    // between without a value are empty. False after the last.
    bool Next(int& pRow, QList<TWorksheetCell>& pCells);

private:
    QStringList fSheetNames;
    std::unique_ptr<TXlsxSheetReader> fStream;
    std::unique_ptr<TWorkbook> fWorkbook;
    int fSheet = -1;
    int fNextRow = 0;
};
