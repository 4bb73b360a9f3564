/*
 * Gives one row-by-row interface over both file formats. For .xlsx the constructor builds a
 * streaming reader, and Start and Next forward to it. For .xls it reads the whole workbook, and
 * Next walks the chosen sheet using fNextRow. Start must come before Next.
 */
#include "platform/spreadsheet/TSheetRowReader.h"

#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TXlsxSheetReader.h"

TSheetRowReader::TSheetRowReader(const QString& pFileName, TSpreadsheetFileVersion pVersion)
{
    switch (pVersion)
    {
    case xvExcel2007:
        fStream = std::make_unique<TXlsxSheetReader>(pFileName);
        fSheetNames = fStream->SheetNames();
        return;
    case xvExcel97:
        fWorkbook = std::make_unique<TWorkbook>();
        fWorkbook->SetFileName(pFileName);
        fWorkbook->SetFileVersion(xvExcel97);
        // Throws ESpreadsheetError on an unreadable file, so no reader is built.
        fWorkbook->Read();
        for (int i = 0; i < fWorkbook->Count(); ++i)
            fSheetNames << fWorkbook->Sheet(i).Name();
        return;
    }
}

TSheetRowReader::~TSheetRowReader() = default;

void TSheetRowReader::Start(int pSheet)
{
    fSheet = pSheet;
    fNextRow = 0;
    if (fStream)
        fStream->Start(pSheet);
}

bool TSheetRowReader::Next(int& pRow, QList<TWorksheetCell>& pCells)
{
    if (fStream)
        return fStream->Next(pRow, pCells);
    if (!fWorkbook || fSheet < 0)
        return false;
    // Sheet throws ESpreadsheetError here when Start was given an index out of range.
    const TWorksheet& sheet = fWorkbook->Sheet(fSheet);
    // Rows between written ones are empty lists and are skipped. A row holding only formatted
    // cells is still returned.
    while (fNextRow < sheet.RowCount() && sheet.Row(fNextRow).isEmpty())
        ++fNextRow;
    if (fNextRow >= sheet.RowCount())
        return false;
    pRow = fNextRow;
    pCells = sheet.Row(fNextRow++);
    return true;
}
