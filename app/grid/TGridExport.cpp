/*
 * Writes a bound grid's rows to a separated text file or to a new workbook sheet, and spreads a
 * grid's visible columns over its client width. The export helpers below run in a fixed order:
 * they check that the grid has an active data set and a model, pick the fields not excluded, pick
 * the rows, then fetch each cell. Fetching goes through the grid's record-set model, so formatted
 * values come out as the grid shows them. Both exports report a failure through the common message
 * manager and return false.
 */
#include "app/grid/TGridExport.h"

#include "app/grid/TXDBGrid.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "payments/storage/TQuorXLSReadWrite.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TRecordSetModel.h"
#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TWorksheet.h"

#include <QHeaderView>

#include <cmath>

namespace
{
// A field kept for export: its position in the record set, which is the model column, and its name
// for titles and caption lookup.
struct TExportField
{
    int Index;
    QString Name;
};

// Fields stay in record-set order, and Index keeps the original position even after excluded
// fields are skipped. For fields A, B, C with B excluded, the result is {0,A}, {2,C}.
QList<TExportField> ExportFields(const TRecordSet& pDataSet, const QStringList& pExcluded)
{
    QList<TExportField> fields;
    const QStringList names = pDataSet.FieldNames();
    for (int index = 0; index < names.size(); ++index)
        if (!pExcluded.contains(names[index], Qt::CaseInsensitive))
            fields.append({index, names[index]});
    return fields;
}

// Asking for selected rows with none selected falls back to every row, so an export never comes
// out empty just because nothing was selected.
QList<int> ExportRows(const TXDBGrid& pGrid, bool pSelectedOnly)
{
    if (pSelectedOnly)
    {
        const QList<int> selected = pGrid.SelectedRows();
        if (!selected.isEmpty())
            return selected;
    }
    QList<int> rows;
    for (int row = 0; row < pGrid.DataSet()->RecordCount(); ++row)
        rows << row;
    return rows;
}

// A null value gives an empty cell, so a formatter never sees a null. Any other value is taken
// from the model's data for that cell, which is the text the grid displays.
QString CellText(const TXDBGrid& pGrid, int pRow, int pField)
{
    const QVariant value = pGrid.DataSet()->RowValue(pRow, pField);
    if (value.isNull())
        return {};
    return pGrid.RecordSetModel()->data(pGrid.RecordSetModel()->index(pRow, pField)).toString();
}

// ColumnCaption returns empty for a field that no listed column shows, so the raw field name
// stands in for the title.
QString HeaderTitle(const TXDBGrid& pGrid, const TExportField& pField)
{
    const QString caption = pGrid.ColumnCaption(pField.Name);
    return caption.isEmpty() ? pField.Name : caption;
}

// Without an active data set and a model there are no rows or display texts to read, so both
// exports refuse.
bool Bound(const TXDBGrid& pGrid)
{
    return pGrid.DataSet() && pGrid.DataSet()->Active() && pGrid.RecordSetModel();
}
} // namespace

// Visual order is walked only to collect the non-hidden sections; resizing works on logical
// indexes, so the order does not change the result.
void TGridExport::FitGridColumns(TXDBGrid& pGrid)
{
    QHeaderView* header = pGrid.horizontalHeader();
    QList<int> columns;
    double sum = 0;
    for (int visual = 0; visual < header->count(); ++visual)
    {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        columns << logical;
        sum += header->sectionSize(logical);
    }
    // Without any width there is no share to keep.
    if (columns.isEmpty() || sum <= 0)
        return;
    const double clientWidth = pGrid.viewport()->width();
    QList<int> widths;
    int total = 0;
    for (int logical : columns)
    {
        // Example: with a client width of 500 and three columns of 100, each gets 166.67, which
        // rounds to 167. The total is 501, so the last column drops to 166.
        widths << int(std::nearbyint(clientWidth * (header->sectionSize(logical) / sum)));
        total += widths.last();
    }
    // Rounding up several columns could make them a few pixels wider than the grid, which would
    // bring up a scroll bar for nothing; the last column gives those pixels back.
    if (total > clientWidth)
        widths.last() -= total - int(clientWidth);
    for (int i = 0; i < columns.size(); ++i)
        header->resizeSection(columns[i], widths[i]);
}

// Every line, the header included, ends its last value with a trailing separator before CR LF.
bool TGridExport::ExportGridToText(TXDBGrid& pGrid, const QString& pFileName,
                                   const QStringList& pExcluded, QChar pSeparator,
                                   bool pSelectedOnly, bool pUpperCase)
{
    if (pFileName.isEmpty() || !Bound(pGrid))
        return false;
    const QList<TExportField> fields = ExportFields(*pGrid.DataSet(), pExcluded);
    QString header;
    for (const TExportField& field : fields)
        header += HeaderTitle(pGrid, field) + pSeparator;
    // Only the header line is upper-cased, using the default locale's rules; cell values stay as
    // shown.
    if (pUpperCase)
        header = QLocale().toUpper(header);
    QString text = header + QStringLiteral("\r\n");
    for (int row : ExportRows(pGrid, pSelectedOnly))
    {
        for (const TExportField& field : fields)
            text += CellText(pGrid, row, field.Index) + pSeparator;
        text += QStringLiteral("\r\n");
    }
    // A nonzero result is treated as an error code and goes into the log message.
    const quint32 error = WriteTextFile(pFileName, text, false, nullptr);
    if (error != 0)
        TCommonMessageManager::WriteError(
            QStringLiteral("TGridExport.ExportGridToText: %1 not written, error %2")
                .arg(pFileName)
                .arg(error));
    return error == 0;
}

bool TGridExport::ExportGridToWorkbook(TXDBGrid& pGrid, const QString& pFileName,
                                       const QStringList& pExcluded, bool pSelectedOnly,
                                       int pHeaderKind)
{
    if (pFileName.isEmpty() || !Bound(pGrid))
        return false;
    // Only ESpreadsheetError is caught here; any other exception thrown while building or writing
    // the workbook reaches the caller.
    try
    {
        auto workbook = TQuorXLSReadWrite::CreateForFile(pFileName);
        // Any file name not ending in ".xlsx" keeps the library's default format.
        if (pFileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
            workbook->SetUseExcel2007(true);
        TWorksheet& sheet = workbook->AddSheetWithUniqueName(QString());
        const QList<TExportField> fields = ExportFields(*pGrid.DataSet(), pExcluded);
        int column = 0;
        for (const TExportField& field : fields)
        {
            if (pHeaderKind == 0)
                sheet.SetText(column, 0, field.Name);
            else if (pHeaderKind == 1)
                sheet.SetText(column, 0, HeaderTitle(pGrid, field));
            ++column;
        }
        // Data starts on sheet row 1 whatever the header kind, so with no header row 0 is left
        // blank.
        int sheetRow = 1;
        for (int row : ExportRows(pGrid, pSelectedOnly))
        {
            column = 0;
            for (const TExportField& field : fields)
                sheet.SetText(column++, sheetRow, CellText(pGrid, row, field.Index));
            ++sheetRow;
        }
        // The return value is the workbook's own write result.
        return workbook->WriteSecure(false);
    }
    catch (const ESpreadsheetError& e)
    {
        TCommonMessageManager::WriteError(
            QStringLiteral("TGridExport.ExportGridToWorkbook: %1 not written: %2")
                .arg(pFileName, e.Message()));
        return false;
    }
}
