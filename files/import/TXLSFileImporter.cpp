#include "files/import/TXLSFileImporter.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/rtl/DateTime.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportValues.h"
#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TWorksheetCell.h"

#include <cmath>

TXLSFileImporter::TXLSFileImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : TFileImporter(std::move(pImportSettings))
{}

TXLSFileImporter::~TXLSFileImporter() = default;

QVariant TXLSFileImporter::CellValue(const TWorksheet& pSheet, int pColumn, int pRow)
{
    const TWorksheetCell* cell = pSheet.Cell(pColumn, pRow);
    if (!cell)
        return {};
    switch (cell->Type)
    {
    case TWorksheetCell::ctEmpty:
        return {};
    case TWorksheetCell::ctText:
        return cell->Text;
    case TWorksheetCell::ctNumber:
        return cell->Number;
    case TWorksheetCell::ctDateTime: {
        const QDateTime value = DateTimeToQDateTime(cell->Number);
        if (cell->Number == std::floor(cell->Number))
            return value.date();
        return value;
    }
    }
    return {};
}

QString TXLSFileImporter::CellText(const TWorksheet& pSheet, int pColumn, int pRow)
{
    const QVariant value = CellValue(pSheet, pColumn, pRow);
    switch (value.typeId())
    {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15)
            .replace(u'.', TImportValues::FormatSettings().DecimalSeparator);
    case QMetaType::QDate:
        return TImportValues::DateText(value.toDate());
    case QMetaType::QDateTime:
        return TImportValues::DateText(value.toDateTime().date()) + u' ' +
               value.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

void TXLSFileImporter::Prepare()
{
    TFileImporter::Prepare();
    RefuseOversizedFile();
    const QString path = fImportSettings->GetFilePath();
    fWorkbook = std::make_unique<TWorkbook>();
    fWorkbook->SetFileName(path);
    fWorkbook->SetFileVersion(MatchesFileExtension(path, QStringLiteral(".xls")) ? xvExcel97
                                                                                 : xvExcel2007);
    try
    {
        fWorkbook->Read();
    }
    catch (const ESpreadsheetError& e)
    {
        throw EImportException(e.Message());
    }

    const QString tableName = fImportSettings->GetTableName().trimmed();
    fSheet = nullptr;
    if (!tableName.isEmpty())
        fSheet = fWorkbook->SheetByName(tableName);
    else if (fWorkbook->Count() > 0)
    {
        fSheet = &fWorkbook->Sheet(0);
        fImportSettings->SetTableName(fSheet->Name());
    }
    if (!fSheet)
    {
        TExitCode::Set(204);
        throw EImportTableNotFoundException(
            QStringLiteral("The Excel-Sheet with name \"%1\" does not exist")
                .arg(fImportSettings->GetTableName()));
    }

    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    const int lastRow = fSheet->RowCount() - 1;
    if (lastRow < skip)
    {
        fRowCount = 0;
        throw EImportNotEnoughRowsException(
            QStringLiteral("Das Tabellenblatt \"%1\" der Datei \"%2\" enthält nur %3 Zeilen; davon "
                           "sollen %4 übersprungen werden.")
                .arg(fSheet->Name(), path)
                .arg(lastRow + 1)
                .arg(skip));
    }
    if (fRowCount > 0)
        fRowCount = std::min(fRowCount, lastRow + 1);
}

void TXLSFileImporter::DoImport()
{
    if (!fSheet)
        return;
    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    const int lastColumn = fSheet->ColumnCount() - 1;
    if (fDataPreview)
    {
        const int titleRow = skip > 0 ? skip - 1 : 0;
        for (int i = 0; OnCellOutput && i <= lastColumn; ++i)
            OnCellOutput(CellText(*fSheet, i, titleRow), i);
        return;
    }
    // A sheet without cells has nothing to import.
    if (lastColumn < 0)
        return;
    int lastRow = fSheet->RowCount() - 1;
    if (fRowCount >= 1)
        lastRow = std::min(lastRow, skip + fRowCount - 1);
    if (OnProgressPanelInitialize)
        OnProgressPanelInitialize(lastRow - skip, fImportSettings->GetFilePath());
    // Only rows that hold a cell with a value are rows: a sheet formatted down to its last row
    // has nothing there.
    const auto rowCells = [this, lastColumn](int pRow) {
        QList<QVariant> cells;
        if (pRow >= fSheet->RowCount() || fSheet->Row(pRow).isEmpty())
            return cells;
        bool empty = true;
        cells.reserve(lastColumn + 1);
        for (int column = 0; column <= lastColumn; ++column)
        {
            QVariant value = CellValue(*fSheet, column, pRow);
            if (value.typeId() == QMetaType::QString && value.toString().size() > cMaxFieldLength)
                throw EImportException(
                    QStringLiteral("Das Tabellenblatt \"%1\" der Datei \"%2\" enthält in Zeile %3 "
                                   "eine Zelle mit mehr als 32.767 Zeichen. So lange Werte kann "
                                   "keine Buchung aufnehmen; die Datei wurde nicht importiert.")
                        .arg(fSheet->Name(), fImportSettings->GetFilePath())
                        .arg(pRow + 1));
            empty = empty && (!value.isValid() || value.toString().trimmed().isEmpty());
            cells << std::move(value);
        }
        if (empty)
            cells.clear();
        return cells;
    };
    TAmountColumn amounts;
    for (int row = skip; row <= lastRow; ++row)
        NoteAmount(amounts, rowCells(row), row + 1);
    DecideAmounts(amounts);
    for (int row = skip; row <= lastRow; ++row)
    {
        if (NextRow())
            return;
        const QList<QVariant> cells = rowCells(row);
        if (cells.isEmpty())
            continue;
        FillValues(cells);
        ImportRow(row + 1);
    }
}

QStringList TXLSFileImporter::SourceTitles()
{
    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    if (!fSheet || skip < 1)
        return {};
    QStringList titles;
    for (int column = 0; column < fSheet->ColumnCount(); ++column)
        titles << CellText(*fSheet, column, skip - 1);
    return titles;
}
