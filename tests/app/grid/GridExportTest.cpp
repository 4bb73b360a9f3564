/*
 * Checks how TGridExport fits grid columns to the viewport width and how it writes a grid's rows
 * to delimited text or to workbook sheets. FitGridColumnsTest builds a frameless TXDBGrid with no
 * scroll bars over a record set with one string field per column, then compares the header section
 * sizes after FitGridColumns. The GridExportTest fixture holds three fields, of which only two are
 * shown as columns, and passes the third in the exclusion list. The text cases vary the selection
 * and the selected-only flag; the remaining tests cover empty data, an empty file name, a path
 * that cannot be written and a second workbook export into the same file.
 */
#include "app/grid/TGridExport.h"

#include "app/grid/TXDBGrid.h"
#include "payments/storage/TRecordSet.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TWorksheetCell.h"
#include "platform/spreadsheet/TXlsxReader.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// One fitting case: the starting column widths, the viewport width to fit them into, and the
// section sizes expected afterwards. Name also becomes the generated test's name.
struct TFitCase
{
    const char* Name;
    QList<int> Widths;
    int ClientWidth;
    QList<int> Expected;
};

class FitGridColumnsTest : public ::testing::TestWithParam<TFitCase>
{
};

TEST_P(FitGridColumnsTest, ColumnsKeepTheirShareOfTheClientWidth)
{
    const TFitCase& row = GetParam();
    TRecordSet set;
    QList<TXDBGrid::TColumn> columns;
    for (int i = 0; i < row.Widths.size(); ++i)
    {
        // Each column gets its own field, named F0, F1 and so on, so the column count equals the
        // field count.
        set.AddFieldDef(QStringLiteral("F%1").arg(i), QMetaType::QString);
        columns.append({QStringLiteral("F%1").arg(i), QStringLiteral("F%1").arg(i), row.Widths[i]});
    }
    set.Open();
    TXDBGrid grid;
    // The frame and both scroll bars are turned off so that the viewport width is exactly the
    // resized width. The assertion below checks this before any widths are compared.
    grid.setFrameShape(QFrame::NoFrame);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.SetDataSet(&set);
    grid.SetColumns(columns);
    // Lets the grid be shown, and so get a real geometry, without a window appearing on screen.
    grid.setAttribute(Qt::WA_DontShowOnScreen);
    grid.show();
    grid.resize(row.ClientWidth, 200);
    // Processes the pending show and resize events before the viewport width is read.
    QApplication::processEvents();
    ASSERT_EQ(row.ClientWidth, grid.viewport()->width());

    // Example from the first case: the widths add up to 400, and 500/400 scales 100, 100 and 200
    // to 125, 125 and 250. In the Shrinking case 300 and 100 are scaled by 200/400 to 150 and 50.
    TGridExport::FitGridColumns(grid);
    QList<int> widths;
    for (int i = 0; i < row.Widths.size(); ++i)
        widths << grid.horizontalHeader()->sectionSize(i);
    EXPECT_EQ(row.Expected, widths);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FitGridColumnsTest,
    ::testing::Values(TFitCase{"Proportional", {100, 100, 200}, 500, {125, 125, 250}},
                      // 62.5 twice: halves go to the even neighbour.
                      TFitCase{"HalvesToEven", {100, 100, 200}, 250, {62, 62, 125}},
                      TFitCase{"Shrinking", {300, 100}, 200, {150, 50}},
                      // 83.5 three times rounds to 84 each; the last column gives back the pixel
                      // that would bring up a scroll bar.
                      TFitCase{"NeverWiderThanTheGrid", {100, 100, 100}, 251, {84, 84, 83}}),
    [](const ::testing::TestParamInfo<TFitCase>& pInfo) { return pInfo.param.Name; });

class GridExportTest : public ::testing::Test
{
protected:
    // Intern is defined and filled by AddRow but is not given a column. Export excludes it as
    // "intern" and the workbook test as "INTERN", and the cases expect it absent, so the exclusion
    // is matched without regard to case.
    void SetUp() override
    {
        fSet.AddFieldDef(QStringLiteral("Name"), QMetaType::QString);
        fSet.AddFieldDef(QStringLiteral("Betrag"), QMetaType::QString);
        fSet.AddFieldDef(QStringLiteral("Intern"), QMetaType::QString);
        fSet.Open();
        // Each column is given as field name, title and width. The titles differ from the field
        // names, so the output shows which of the two was written.
        fGrid.SetColumns({{QStringLiteral("Name"), QStringLiteral("Empfänger"), 100},
                          {QStringLiteral("Betrag"), QStringLiteral("Summe"), 60}});
        fGrid.SetDataSet(&fSet);
    }

    void AddRow(const QString& pName, const QString& pAmount)
    {
        fSet.Append();
        fSet.SetValue(QStringLiteral("Name"), pName);
        fSet.SetValue(QStringLiteral("Betrag"), pAmount);
        fSet.SetValue(QStringLiteral("Intern"), QStringLiteral("x"));
        fSet.Post();
    }

    // Replaces any earlier selection and selects whole rows through the grid's own selection
    // model, using the index in column 0 of each row.
    void Select(const QList<int>& pRows)
    {
        fGrid.selectionModel()->clearSelection();
        for (int row : pRows)
            fGrid.selectionModel()->select(fGrid.model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Writes liste.csv into the temporary folder with ';' as the separator and then returns the
    // raw bytes, so the encoding is compared as well. If the file cannot be opened, an empty array
    // is returned, which then fails the comparison.
    QByteArray Export(bool pSelectedOnly)
    {
        const QString path = fFolder.path() + QStringLiteral("/liste.csv");
        EXPECT_TRUE(TGridExport::ExportGridToText(fGrid, path, {QStringLiteral("intern")}, u';',
                                                  pSelectedOnly, true));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The XXXXXX part is replaced by unique characters. The folder and everything in it are
    // removed when the fixture is destroyed.
    QTemporaryDir fFolder{TTestEnvironment::Home() + QStringLiteral("/gridexport-XXXXXX")};
    TRecordSet fSet;
    TXDBGrid fGrid;
};

// One text-export case: the rows to select, the selected-only flag, and the exact bytes expected
// in the file.
struct TTextCase
{
    const char* Name;
    QList<int> Selected;
    bool SelectedOnly;
    QByteArray Expected;
};

class GridTextExportTest : public GridExportTest, public ::testing::WithParamInterface<TTextCase>
{
};

TEST_P(GridTextExportTest, WritesTitlesAndTheChosenRows)
{
    const TTextCase& row = GetParam();
    AddRow(QStringLiteral("Müller"), QStringLiteral("10,00"));
    // This value contains the separator and is written as it is, so its line gains an extra field.
    AddRow(QStringLiteral("Weber; Sohn"), QStringLiteral("20,00"));
    AddRow(QStringLiteral("Zander"), QStringLiteral("30,00"));
    Select(row.Selected);
    EXPECT_EQ(row.Expected, Export(row.SelectedOnly));
}

// With the flag off, a selection has no effect. With the flag on, the rows chosen as 2 and 0 are
// written in dataset order 0 and 2, and an empty selection writes every row.
INSTANTIATE_TEST_SUITE_P(
    Rows, GridTextExportTest,
    ::testing::Values(
        // Titles in upper case, every value followed by the separator, the excluded field left
        // out, ANSI text; a separator inside a value shifts the rest of its line.
        TTextCase{
            "AllRows",
            {},
            false,
            "EMPF\xc4NGER;SUMME;\r\nM\xfcller;10,00;\r\nWeber; Sohn;20,00;\r\nZander;30,00;\r\n"},
        TTextCase{
            "SelectionIgnoredWithoutTheFlag",
            {0},
            false,
            "EMPF\xc4NGER;SUMME;\r\nM\xfcller;10,00;\r\nWeber; Sohn;20,00;\r\nZander;30,00;\r\n"},
        TTextCase{"TwoSeparateSelectedRowsInDatasetOrder",
                  {2, 0},
                  true,
                  "EMPF\xc4NGER;SUMME;\r\nM\xfcller;10,00;\r\nZander;30,00;\r\n"},
        TTextCase{
            "NoSelectionMeansAllRows",
            {},
            true,
            "EMPF\xc4NGER;SUMME;\r\nM\xfcller;10,00;\r\nWeber; Sohn;20,00;\r\nZander;30,00;\r\n"}),
    [](const ::testing::TestParamInfo<TTextCase>& pInfo) { return pInfo.param.Name; });

TEST_F(GridExportTest, EmptyDatasetGivesTheHeaderOnly)
{
    // With no rows the file holds just the title line, still ending with the separator and CRLF.
    EXPECT_EQ(QByteArray("EMPF\xc4NGER;SUMME;\r\n"), Export(false));
}

TEST_F(GridExportTest, EmptyFileNameWritesNothing)
{
    // Neither export accepts an empty name; both return false.
    EXPECT_FALSE(TGridExport::ExportGridToText(fGrid, QString(), {}, u';', false, true));
    EXPECT_FALSE(TGridExport::ExportGridToWorkbook(fGrid, QString(), {}, false, 0));
}

TEST_F(GridExportTest, FileThatCannotBeWrittenReportsFailure)
{
    // A plain file where the folder would have to be.
    QFile blocker(fFolder.path() + QStringLiteral("/datei"));
    // Creating a plain file named datei makes datei/liste.csv impossible, because a part of the
    // path that must be a folder is a file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(TGridExport::ExportGridToText(
        fGrid, fFolder.path() + QStringLiteral("/datei/liste.csv"), {}, u';', false, true));
}

TEST_F(GridExportTest, SecondWorkbookExportAddsASheetUnderAnotherName)
{
    AddRow(QStringLiteral("Müller"), QStringLiteral("10,00"));
    const QString path = fFolder.path() + QStringLiteral("/liste.xlsx");
    // The two exports into the same path differ in their exclusion list and in their last
    // argument. The second one must add a sheet rather than replace the file.
    ASSERT_TRUE(
        TGridExport::ExportGridToWorkbook(fGrid, path, {QStringLiteral("INTERN")}, false, 0));
    ASSERT_TRUE(TGridExport::ExportGridToWorkbook(fGrid, path, {}, false, 1));

    TWorkbook workbook;
    workbook.SetFileName(path);
    // The reader needs the file name and the format to be set on the workbook before Read is
    // called.
    workbook.SetFileVersion(xvExcel2007);
    TXlsxReader::Read(workbook);
    ASSERT_EQ(2, workbook.Count());
    EXPECT_NE(workbook.Sheet(0).Name(), workbook.Sheet(1).Name());
    // Cells that are absent come back as "<leer>", so a missing header cell can be compared like
    // any other text.
    const auto text = [](const TWorksheet& pSheet, int pColumn, int pRow) {
        const TWorksheetCell* cell = pSheet.Cell(pColumn, pRow);
        return cell ? cell->Text : QStringLiteral("<leer>");
    };
    // Field names in the first export, column titles in the second; a field no column shows is
    // titled by its name.
    const bool namesFirst = text(workbook.Sheet(0), 0, 0) == QStringLiteral("Name");
    // The order of the sheets in the read file is not assumed; it is decided by whether the first
    // header cell holds the field name.
    const TWorksheet& names = workbook.Sheet(namesFirst ? 0 : 1);
    const TWorksheet& titles = workbook.Sheet(namesFirst ? 1 : 0);
    // The third header cell is missing from the names sheet because that export excluded INTERN.
    EXPECT_EQ(
        (QStringList{QStringLiteral("Name"), QStringLiteral("Betrag"), QStringLiteral("<leer>")}),
        (QStringList{text(names, 0, 0), text(names, 1, 0), text(names, 2, 0)}));
    EXPECT_EQ((QStringList{QStringLiteral("Müller"), QStringLiteral("10,00")}),
              (QStringList{text(names, 0, 1), text(names, 1, 1)}));
    EXPECT_EQ((QStringList{QStringLiteral("Empfänger"), QStringLiteral("Summe"),
                           QStringLiteral("Intern")}),
              (QStringList{text(titles, 0, 0), text(titles, 1, 0), text(titles, 2, 0)}));
    // The titles sheet, exported with nothing excluded, includes Intern and the value x that
    // AddRow stores.
    EXPECT_EQ(QStringLiteral("x"), text(titles, 2, 1));
}
} // namespace
