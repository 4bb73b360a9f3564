/*
 * Reads one worksheet through a streaming row reader, in up to three passes over the sheet.
 * Prepare opens the workbook and picks the sheet by name, ignoring case, or else the first one. It
 * then reads the sheet once to learn its last row and column and to keep the title row's cells.
 * DoImport reads it again to hand each data row to NoteAmount before DecideAmounts. A third read
 * fills and imports every non-empty row while advancing progress per row. CellValue and CellText
 * turn reader cells into typed values and import-notation text, and every reader error is raised
 * as an EImportException.
 */
#include "files/import/TXLSFileImporter.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/rtl/DateTime.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportValues.h"
#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TSheetRowReader.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TWorksheetCell.h"

#include <cmath>

TXLSFileImporter::TXLSFileImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : TFileImporter(std::move(pImportSettings))
{}

TXLSFileImporter::~TXLSFileImporter() = default;

QVariant TXLSFileImporter::CellValue(const TWorksheet& pSheet, int pColumn, int pRow)
{
    return CellValue(pSheet.Cell(pColumn, pRow));
}

QVariant TXLSFileImporter::CellValue(const TWorksheetCell* pCell)
{
    // A null cell stands for a column past the end of a row, which RowValues, DoImport and
    // SourceTitles pass for short rows.
    if (!pCell)
        return {};
    switch (pCell->Type)
    {
    case TWorksheetCell::ctEmpty:
        return {};
    case TWorksheetCell::ctText:
        return pCell->Text;
    case TWorksheetCell::ctNumber:
        return pCell->Number;
    case TWorksheetCell::ctDateTime: {
        const QDateTime value = DateTimeToQDateTime(pCell->Number);
        // A whole serial number carries no time of day, so 45000.0 comes back as a QDate, while
        // 45000.5 keeps its fraction and returns the QDateTime.
        if (pCell->Number == std::floor(pCell->Number))
            return value.date();
        return value;
    }
    }
    // This is reached only for a cell type the switch does not list.
    return {};
}

QString TXLSFileImporter::CellText(const TWorksheet& pSheet, int pColumn, int pRow)
{
    return CellText(pSheet.Cell(pColumn, pRow));
}

QString TXLSFileImporter::CellText(const TWorksheetCell* pCell)
{
    const QVariant value = CellValue(pCell);
    switch (value.typeId())
    {
    case QMetaType::Double:
        // 'g' with 15 significant digits gives 1234.5 as "1234.5", which then takes the import's
        // decimal separator, e.g. "1234,5". Very large or small values keep exponent form, such as
        // "1e+20".
        return QString::number(value.toDouble(), 'g', 15)
            .replace(u'.', TImportValues::FormatSettings().DecimalSeparator);
    case QMetaType::QDate:
        return TImportValues::DateText(value.toDate());
    case QMetaType::QDateTime:
        return TImportValues::DateText(value.toDateTime().date()) + u' ' +
               value.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    default:
        // Texts pass through unchanged; an invalid value from an empty cell gives an empty string.
        return value.toString();
    }
}

void TXLSFileImporter::Prepare()
{
    TFileImporter::Prepare();
    RefuseOversizedFile();
    const QString path = fImportSettings->GetFilePath();
    const QString tableName = fImportSettings->GetTableName().trimmed();
    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    // These are reset so that a repeated Prepare, or one that fails, never keeps the sizes or
    // titles of an earlier sheet.
    fSheet = -1;
    fLastRow = -1;
    fLastColumn = -1;
    fTitleCells.clear();
    try
    {
        fRows = std::make_unique<TSheetRowReader>(
            path, MatchesFileExtension(path, QStringLiteral(".xls")) ? xvExcel97 : xvExcel2007);
        const QStringList names = fRows->SheetNames();
        if (!tableName.isEmpty())
        {
            // Sheet names compare without case, as Excel does.
            for (int i = 0; i < names.size() && fSheet < 0; ++i)
                if (names.at(i).compare(tableName, Qt::CaseInsensitive) == 0)
                    fSheet = i;
        }
        else if (!names.isEmpty())
        {
            fSheet = 0;
            // The chosen name is written back, so later messages and settings name the sheet that
            // was used.
            fImportSettings->SetTableName(names.first());
        }
        if (fSheet >= 0)
        {
            fSheetName = names.at(fSheet);
            // Read once whole for its size: a damaged sheet is refused here, before anything of
            // it is stored.
            fRows->Start(fSheet);
            int row = 0;
            QList<TWorksheetCell> cells;
            // Rows are counted from 0, and row skip - 1 is the last ignored row, whose cells
            // become the titles. With skip 0 no row matches, and fTitleCells stays empty.
            while (fRows->Next(row, cells))
            {
                fLastRow = qMax(fLastRow, row);
                fLastColumn = qMax(fLastColumn, int(cells.size()) - 1);
                if (row == skip - 1)
                    fTitleCells = cells;
            }
        }
    }
    catch (const ESpreadsheetError& e)
    {
        // Any reader failure while opening or sizing the sheet becomes the import's failure,
        // carrying the reader's message.
        throw EImportException(e.Message());
    }

    // This is also reached for a workbook without sheets when no name was given.
    if (fSheet < 0)
    {
        TExitCode::Set(204);
        throw EImportTableNotFoundException(
            QStringLiteral("The Excel-Sheet with name \"%1\" does not exist")
                .arg(fImportSettings->GetTableName()));
    }

    // If no row lies past the ignored ones, the sheet cannot be imported. For example, skip 3 with
    // last row index 2 reports 3 rows against 3 to skip.
    if (fLastRow < skip)
    {
        fRowCount = 0;
        throw EImportNotEnoughRowsException::Skipping(
            QStringLiteral("Das Tabellenblatt \"%1\" der Datei \"%2\"").arg(fSheetName, path),
            fLastRow + 1, skip);
    }
    // A positive row limit is capped at the sheet's row count, fLastRow + 1; zero or less is left
    // unchanged.
    if (fRowCount > 0)
        fRowCount = std::min(fRowCount, fLastRow + 1);
}

QList<QVariant> TXLSFileImporter::RowValues(const QList<TWorksheetCell>& pCells, int pRow,
                                            int pLastColumn) const
{
    QList<QVariant> values;
    bool empty = true;
    values.reserve(pLastColumn + 1);
    for (int column = 0; column <= pLastColumn; ++column)
    {
        // Columns the reader did not deliver for this row count as empty.
        QVariant value = CellValue(column < pCells.size() ? &pCells.at(column) : nullptr);
        // Only text cells are checked against cMaxFieldLength. A longer one fails the whole import
        // and names the row 1-based.
        if (value.typeId() == QMetaType::QString && value.toString().size() > cMaxFieldLength)
            throw EImportException(
                QStringLiteral("Das Tabellenblatt \"%1\" der Datei \"%2\" enthält in Zeile %3 "
                               "eine Zelle mit mehr als 32.767 Zeichen. So lange Werte kann "
                               "keine Buchung aufnehmen; die Datei wurde nicht importiert.")
                    .arg(fSheetName, fImportSettings->GetFilePath())
                    .arg(pRow + 1));
        // A row is empty only when every cell is invalid or whitespace-only text. A number 0 gives
        // "0" and so counts as a value.
        empty = empty && (!value.isValid() || value.toString().trimmed().isEmpty());
        values << std::move(value);
    }
    // The empty list tells DoImport to skip the row without a booking.
    if (empty)
        values.clear();
    return values;
}

void TXLSFileImporter::DoImport()
{
    // Without a successful Prepare there is no reader or sheet, and nothing is imported.
    if (!fRows || fSheet < 0)
        return;
    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    // Every row is widened to the same column count from Prepare, padded with invalid values.
    const int lastColumn = fLastColumn;
    int row = 0;
    QList<TWorksheetCell> cells;
    // Each reading of the sheet raises what the reader found as the import's failure.
    const auto next = [this, &row, &cells] {
        try
        {
            return fRows->Next(row, cells);
        }
        catch (const ESpreadsheetError& e)
        {
            throw EImportException(e.Message());
        }
    };
    const auto start = [this] {
        try
        {
            fRows->Start(fSheet);
        }
        catch (const ESpreadsheetError& e)
        {
            throw EImportException(e.Message());
        }
    };
    // In preview mode only the title row's texts go to OnCellOutput, column by column; no amounts
    // are noted and no bookings are made.
    if (fDataPreview)
    {
        const int titleRow = skip > 0 ? skip - 1 : 0;
        start();
        bool found = false;
        // Reading stops at the title row or at the first row beyond it. If the reader never
        // delivers that row, every column is sent as empty text.
        while (!found && next() && row <= titleRow)
            found = row == titleRow;
        for (int i = 0; OnCellOutput && i <= lastColumn; ++i)
            OnCellOutput(CellText(found && i < cells.size() ? &cells.at(i) : nullptr), i);
        return;
    }
    // A sheet without cells has nothing to import.
    if (lastColumn < 0)
        return;
    int lastRow = fLastRow;
    // A positive fRowCount limits the import to rows skip through skip + fRowCount - 1. For
    // example, skip 1 with fRowCount 10 reads rows 1 to 10 at most.
    if (fRowCount >= 1)
        lastRow = std::min(lastRow, skip + fRowCount - 1);
    if (OnProgressPanelInitialize)
        OnProgressPanelInitialize(lastRow - skip, fImportSettings->GetFilePath());
    // Only rows that hold a cell with a value are rows: a sheet formatted down to its last row
    // has nothing there.
    TAmountColumn amounts;
    // In the first pass each data row's values, with the 1-based row number, go to NoteAmount, so
    // DecideAmounts sees every amount before any row is imported.
    start();
    // next() runs before the row test, so reading stops at the first row beyond lastRow.
    while (next() && row <= lastRow)
        if (row >= skip)
            NoteAmount(amounts, RowValues(cells, row, lastColumn), row + 1);
    DecideAmounts(amounts);
    start();
    // Every row counts for the progress and may be cancelled, also the empty ones between.
    int stepped = skip;
    while (next() && row <= lastRow)
    {
        if (row < skip)
            continue;
        for (; stepped <= row; ++stepped)
            if (NextRow())
                return;
        const QList<QVariant> values = RowValues(cells, row, lastColumn);
        if (values.isEmpty())
            continue;
        FillValues(values);
        // ImportRow receives the row number 1-based, as the user sees it in the sheet.
        ImportRow(row + 1);
    }
}

QStringList TXLSFileImporter::SourceTitles()
{
    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    // With no ignored rows there is no title row, so there are no titles.
    if (fSheet < 0 || skip < 1)
        return {};
    QStringList titles;
    for (int column = 0; column <= fLastColumn; ++column)
        titles << CellText(column < fTitleCells.size() ? &fTitleCells.at(column) : nullptr);
    return titles;
}
