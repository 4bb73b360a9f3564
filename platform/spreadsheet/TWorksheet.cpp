/*
 * Stores cells as a list of rows, each a list of cells grown on demand by EnsureCell. Every setter
 * goes through EnsureCell, which enforces the workbook's row limit and MaxColumnCount. Formats
 * live in the workbook and a cell keeps only the index AddFormat returns, so changing a cell's
 * look means building a whole format and storing its new index. Hyperlinks are keyed by position,
 * column widths by column.
 */
#include "platform/spreadsheet/TWorksheet.h"

#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TWorkbook.h"

#include <algorithm>
#include <cmath>

TWorksheet::TWorksheet(TWorkbook& pWorkbook, const QString& pName)
    : fWorkbook(pWorkbook), fName(pName)
{}

TWorksheetCell& TWorksheet::EnsureCell(int pColumn, int pRow)
{
    // The row limit comes from the workbook, so a lowered limit or the .xls version narrows it.
    if (pRow < 0 || pRow >= fWorkbook.MaxRowCount() || pColumn < 0 || pColumn >= MaxColumnCount)
        throw ESpreadsheetError(
            QStringLiteral("TWorksheet: cell (%1, %2) lies outside sheet \"%3\" "
                           "of %4 rows and %5 columns")
                .arg(pColumn)
                .arg(pRow)
                .arg(fName)
                .arg(fWorkbook.MaxRowCount())
                .arg(MaxColumnCount));
    // Grown geometrically: resize alone allocates exactly, which makes filling a sheet row by
    // row quadratic. Never beyond the rows the format holds.
    if (pRow >= fRows.size())
    {
        // For example, with capacity 1000 and row 1000 it reserves max(1001, min(2000, limit)) =
        // 2000 rows. Near the limit, the doubling stops at MaxRowCount.
        if (pRow >= fRows.capacity())
            fRows.reserve(qMax<qsizetype>(
                pRow + 1, qMin<qsizetype>(fRows.capacity() * 2, fWorkbook.MaxRowCount())));
        // Rows skipped over become empty lists.
        fRows.resize(pRow + 1);
    }
    QList<TWorksheetCell>& row = fRows[pRow];
    if (pColumn >= row.size())
    {
        if (pColumn >= row.capacity())
        {
            // A new row is most likely as wide as the one above it: one allocation, not several.
            // It starts no wider than that, though: a sheet of a million one-cell rows read for
            // an import would otherwise hold room for four cells in each.
            const qsizetype above = row.isEmpty() && pRow > 0 ? fRows.at(pRow - 1).size() : 0;
            // For example, writing column 0 of a new row under a 10-cell row reserves 10 cells,
            // and growing a 4-cell row to column 4 reserves 8.
            row.reserve(std::max<qsizetype>({pColumn + 1, row.capacity() * 2, above}));
        }
        // Columns skipped over become default cells: empty type and format 0.
        row.resize(pColumn + 1);
    }
    return row[pColumn];
}

void TWorksheet::SetText(int pColumn, int pRow, const QString& pText)
{
    TWorksheetCell& cell = EnsureCell(pColumn, pRow);
    cell.Type = TWorksheetCell::ctText;
    // Cut to 32767 UTF-16 units, the unit a QString counts in.
    cell.Text = pText.size() > MaxTextLength ? pText.left(MaxTextLength) : pText;
    cell.Number = 0.0;
}

void TWorksheet::SetNumber(int pColumn, int pRow, double pValue)
{
    // NaN and infinities are refused before any cell is created, so the sheet is left unchanged.
    if (!std::isfinite(pValue))
        throw ESpreadsheetError(
            QStringLiteral("TWorksheet: sheet \"%1\" cannot hold the number %2 in cell (%3, %4)")
                .arg(fName)
                .arg(pValue)
                .arg(pColumn)
                .arg(pRow));
    TWorksheetCell& cell = EnsureCell(pColumn, pRow);
    cell.Type = TWorksheetCell::ctNumber;
    cell.Number = pValue;
    cell.Text.clear();
}

void TWorksheet::SetDateTime(int pColumn, int pRow, double pValue)
{
    SetNumber(pColumn, pRow, pValue);
    // SetNumber has already checked the value and created the cell, so this call only looks it up.
    TWorksheetCell& cell = EnsureCell(pColumn, pRow);
    cell.Type = TWorksheetCell::ctDateTime;
    // A number format already on the cell is kept. For example, 45000.5 has a time part and gets
    // the date-time format, while 45000.0 gets the date-only one.
    if (fWorkbook.Format(cell.Format).NumberFormat.isEmpty())
    {
        const bool hasTime = pValue != std::floor(pValue);
        ChangeCellFormat(pColumn, pRow, [hasTime](TCellFormat& pFormat) {
            pFormat.NumberFormat =
                hasTime ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("dd/mm/yyyy");
        });
    }
}

const TWorksheetCell* TWorksheet::Cell(int pColumn, int pRow) const
{
    if (pRow < 0 || pRow >= fRows.size() || pColumn < 0 || pColumn >= fRows.at(pRow).size())
        return nullptr;
    const TWorksheetCell& cell = fRows.at(pRow).at(pColumn);
    // Padding cells created when a later column of the row was written look like this, and count
    // as never written.
    if (cell.Type == TWorksheetCell::ctEmpty && cell.Format == 0)
        return nullptr;
    return &cell;
}

const TCellFormat& TWorksheet::CellFormat(int pColumn, int pRow) const
{
    const TWorksheetCell* cell = Cell(pColumn, pRow);
    return fWorkbook.Format(cell ? cell->Format : 0);
}

void TWorksheet::SetCellFormat(int pColumn, int pRow, const TCellFormat& pFormat)
{
    // AddFormat returns the index of an equal stored format, so giving many cells the same look
    // adds only one format.
    const int index = fWorkbook.AddFormat(pFormat);
    EnsureCell(pColumn, pRow).Format = index;
}

void TWorksheet::ChangeCellFormat(int pColumn, int pRow,
                                  const std::function<void(TCellFormat&)>& pChange)
{
    // A copy of the current look, the default when the cell has none, so pChange alters only the
    // fields it touches.
    TCellFormat format = CellFormat(pColumn, pRow);
    pChange(format);
    SetCellFormat(pColumn, pRow, format);
}

int TWorksheet::ColumnCount() const
{
    // The widest stored row, padding and format-only cells included.
    qsizetype result = 0;
    for (const QList<TWorksheetCell>& row : fRows)
        result = qMax(result, row.size());
    return static_cast<int>(result);
}

bool TWorksheet::HasCells() const
{
    for (const QList<TWorksheetCell>& row : fRows)
        for (const TWorksheetCell& cell : row)
            if (cell.Type != TWorksheetCell::ctEmpty)
                return true;
    return false;
}

void TWorksheet::AddHyperlink(int pColumn, int pRow, const QString& pAddress)
{
    // The key row*256+column orders the map by row, then by column: column 3 of row 2 gives 515. A
    // second link on the same cell replaces the first.
    fHyperlinks.insert(Key(pColumn, pRow), {pColumn, pRow, pAddress});
}

void TWorksheet::RemoveHyperlink(int pColumn, int pRow)
{
    fHyperlinks.remove(Key(pColumn, pRow));
}

const TWorksheet::THyperlink* TWorksheet::HyperlinkAt(int pColumn, int pRow) const
{
    const auto it = fHyperlinks.constFind(Key(pColumn, pRow));
    return it == fHyperlinks.cend() ? nullptr : &it.value();
}

void TWorksheet::AddImage(int pColumn, int pRow, const QString& pPath, double pScale)
{
    // Position and path are not checked, and images stay in call order.
    fImages.append({pColumn, pRow, pPath, pScale});
}

double TWorksheet::ColumnWidth(int pColumn) const
{
    // A column never given a width falls back to the default.
    return fColumnWidths.value(pColumn, DefaultColumnWidth);
}

void TWorksheet::SetColumnWidth(int pColumn, double pWidth)
{
    fColumnWidths.insert(pColumn, pWidth);
}
