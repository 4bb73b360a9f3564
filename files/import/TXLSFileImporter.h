#pragma once

#include "files/import/TFileImporter.h"

#include <memory>

class TWorkbook;
class TWorksheet;

// Imports one worksheet of a workbook: .xls through freexl, .xlsx and .xlsm through our own
// reader. Rows and columns count from 0; cell values are read as text in the program's formats.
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

protected:
    void DoImport() override;
    // From the open table or sheet, not read again.
    QStringList SourceTitles() override;

private:
    std::unique_ptr<TWorkbook> fWorkbook;
    TWorksheet* fSheet = nullptr;
};
