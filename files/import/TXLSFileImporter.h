#pragma once

#include "files/import/TFileImporter.h"
#include "platform/spreadsheet/TWorksheetCell.h"

#include <QList>

#include <memory>

class TSheetRowReader;
class TWorksheet;

// Imports one worksheet of a workbook: .xls through freexl, .xlsx and .xlsm through our own
// reader, which streams the sheet's rows instead of holding them (a sheet of a million rows is
// read three times: for its size, for its amounts and for its bookings). Rows and columns count
// from 0; cell values are read as text in the program's formats.
class TXLSFileImporter : public TFileImporter
{
public:
    explicit TXLSFileImporter(std::shared_ptr<IImportSettings> pImportSettings);
    ~TXLSFileImporter() override;

    // Reads the workbook and finds the sheet named TableName (the first sheet when none is
    // named, whose name then goes into TableName). A missing sheet sets exit code 204 and raises
    // EImportTableNotFoundException; too few rows raise EImportNotEnoughRowsException.
    void Prepare() override;

    // A cell's value as text in the import's notation: numbers with a decimal comma, dates as
    // "dd.mm.yyyy".
    static QString CellText(const TWorksheet& pSheet, int pColumn, int pRow);
    // A cell's value as it is typed: a text, a number (double) or a date (QDate, or QDateTime
    // with a time of day); invalid for an empty cell.
    static QVariant CellValue(const TWorksheet& pSheet, int pColumn, int pRow);
    // The same of a cell as a row reader gives it; null is an empty cell.
    static QVariant CellValue(const TWorksheetCell* pCell);
    static QString CellText(const TWorksheetCell* pCell);

protected:
    void DoImport() override;
    // From the open table or sheet, not read again.
    QStringList SourceTitles() override;

private:
    // The cells of a row up to pLastColumn as values; empty when none holds a value.
    QList<QVariant> RowValues(const QList<TWorksheetCell>& pCells, int pRow, int pLastColumn) const;

    std::unique_ptr<TSheetRowReader> fRows;
    int fSheet = -1;
    QString fSheetName;
    // Of the rows that hold a cell, found by reading the sheet once in Prepare.
    int fLastRow = -1;
    int fLastColumn = -1;
    // The row above the first one imported, whose cells are the titles.
    QList<TWorksheetCell> fTitleCells;
};
