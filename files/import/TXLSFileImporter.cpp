#include "files/import/TXLSFileImporter.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/FormatSettings.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TWorksheetCell.h"

#include <cmath>

TXLSFileImporter::TXLSFileImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : TFileImporter(std::move(pImportSettings))
{}

TXLSFileImporter::~TXLSFileImporter() = default;

QString TXLSFileImporter::CellText(const TWorksheet& pSheet, int pColumn, int pRow)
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
        return QString::number(cell->Number, 'g', 15)
            .replace(u'.', FormatSettings()->DecimalSeparator);
    case TWorksheetCell::ctDateTime:
        return cell->Number == std::floor(cell->Number) ? DateToStr(cell->Number)
                                                        : DateTimeToStr(cell->Number);
    }
    return {};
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
    const auto rowCells = [this, lastColumn](int pRow) {
        QStringList cells;
        for (int column = 0; column <= lastColumn; ++column)
            cells << CellText(*fSheet, column, pRow);
        return cells;
    };
    if (fDataPreview)
    {
        const QStringList cells = rowCells(skip > 0 ? skip - 1 : 0);
        for (int i = 0; OnCellOutput && i < cells.size(); ++i)
            OnCellOutput(cells.at(i), i);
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
    for (int row = skip; row <= lastRow; ++row)
    {
        if (NextRow())
            return;
        const QStringList cells = rowCells(row);
        bool empty = true;
        for (const QString& cell : cells)
            empty = empty && cell.trimmed().isEmpty();
        if (empty)
            continue;
        FillValues(cells);
        const auto settings = FormatSettings();
        if (fValues.size() > 4 && fValues.at(4).isValid() &&
            settings->DecimalSeparator != settings->ThousandSeparator &&
            !settings->ThousandSeparator.isNull())
            fValues[4] = fValues.at(4).toString().remove(settings->ThousandSeparator);
        ImportRow(row + 1);
    }
}
