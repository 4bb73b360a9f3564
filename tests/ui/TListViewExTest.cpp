/*
 * Tests the extended tree list. It compares cell texts as numbers, dates, times or words under
 * German formats, and sorts by a sort column and direction that follow header clicks. It writes
 * sort state, column widths and hidden columns to the registry under its object name, and a new
 * list reads them back. Other cases cover the column menu, Add's reuse of a caption, clipboard
 * copy with a hidden column, and printing a long list to PDF. The fixture fills three rows of
 * name, amount and date and deletes the default registry path after each test.
 */
#include "ui/lists/TListViewEx.h"

#include "core/options/TQuorGlobalOptions.h"
#include "core/registry/TRegIniFile.h"
#include "platform/printing/TPrinter.h"
#include "ui/lists/TListViewCopy.h"
#include "ui/lists/TListViewPrint.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Name becomes the test's name, so it must be unique and contain only letters, digits or
// underscores.
struct TCompareCase
{
    const char* Name;
    QString Text1;
    QString Text2;
    int Expected;
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const TCompareCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.Name;
}

class ListViewCompareTest : public ::testing::TestWithParam<TCompareCase>
{
};

TEST_P(ListViewCompareTest, ComparesByKindOfText)
{
    const TCompareCase& row = GetParam();
    // Example: "1.234,50" reads as 1234.5 and "999,00" as 999, so the result is 1. The last group
    // of "5.12" has two digits, so it is compared as text with "40", and "5" sorts after "4".
    EXPECT_EQ(TListViewEx::CompareTexts(row.Text1, row.Text2), row.Expected);
    // Swapping the arguments must negate the result, so each row also checks the reverse order;
    // the equal row gives 0 both ways.
    EXPECT_EQ(TListViewEx::CompareTexts(row.Text2, row.Text1), -row.Expected);
}

// German formats: "." groups thousands, "," separates decimals, dates are "dd.mm.yyyy".
INSTANTIATE_TEST_SUITE_P(
    GermanLocale, ListViewCompareTest,
    ::testing::Values(TCompareCase{"IntegersByValue", "9", "10", -1},
                      TCompareCase{"GroupedAmountAboveSmallerOne", "1.234,50", "999,00", 1},
                      TCompareCase{"TwoGroupsOfThousands", "1.234.567,00", "999.999,99", 1},
                      TCompareCase{"TrailingCommaDash", "100,-", "99,50", 1},
                      TCompareCase{"UnitAfterBlankIgnored", "4 MB", "5 KB", -1},
                      TCompareCase{"CurrencySignAttached", "12,50€", "3,00€", 1},
                      TCompareCase{"PercentAfterBlank", "10 %", "9 %", 1},
                      TCompareCase{"ShortLastGroupIsText", "5.12", "40", 1},
                      TCompareCase{"DatesByValue", "02.01.2024", "10.12.2023", 1},
                      TCompareCase{"DateAndTimeByValue", "01.03.2024 9:30", "01.03.2024 10:05", -1},
                      TCompareCase{"TimesByValue", "9:30", "10:05", -1},
                      TCompareCase{"EqualNumbersInOtherForms", "1.000", "1000,00", 0},
                      TCompareCase{"TextInLocaleOrder", "Meier", "Müller", -1},
                      TCompareCase{"NumberAgainstTextIsText", "10", "abc", -1}),
    [](const ::testing::TestParamInfo<TCompareCase>& pInfo) { return pInfo.param.Name; });

class ListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fList = std::make_unique<TListViewEx>();
        // The object name is the registry subkey the settings go to, as the reopen test reads them
        // under TestListView.
        fList->setObjectName(QStringLiteral("TestListView"));
        fList->setHeaderLabels(
            {QStringLiteral("Name"), QStringLiteral("Betrag"), QStringLiteral("Datum")});
        AddRow(
            {QStringLiteral("Becker"), QStringLiteral("1.234,50"), QStringLiteral("05.01.2024")});
        AddRow({QStringLiteral("Albers"), QStringLiteral("9"), QStringLiteral("17.11.2023")});
        AddRow({QStringLiteral("Cramer"), QStringLiteral("999,00"), QStringLiteral("31.12.2023")});
    }

    void TearDown() override
    {
        // The list goes first because a list that saves automatically writes its settings when
        // destroyed, which would otherwise recreate the key.
        fList.reset();
        TRegistry registry;
        registry.DeleteKey(u'\\' + GetDefaultRegPath());
    }

    void AddRow(const QStringList& pTexts)
    {
        // With the list as parent, the item becomes a top-level row that the list owns.
        auto* item = new QTreeWidgetItem(fList.get());
        for (int column = 0; column < pTexts.size(); ++column)
            item->setText(column, pTexts.at(column));
    }

    QStringList Column(int pColumn) const
    {
        QStringList texts;
        for (int row = 0; row < fList->topLevelItemCount(); ++row)
            texts.append(fList->topLevelItem(row)->text(pColumn));
        return texts;
    }

    std::unique_ptr<TListViewEx> fList;
};

TEST_F(ListViewTest, SortsAmountsAndDatesByValueInBothDirections)
{
    // By text "9" would not sort before "999,00" and "1.234,50", so this order holds only when
    // amounts are compared by value.
    fList->SetSortDirection(sdAscending);
    fList->SetSortColumn(1);
    EXPECT_EQ(Column(1), QStringList({"9", "999,00", "1.234,50"}));
    fList->SetSortColumn(2);
    EXPECT_EQ(Column(2), QStringList({"17.11.2023", "31.12.2023", "05.01.2024"}));
    // Changing only the direction re-sorts the current column.
    fList->SetSortDirection(sdDescending);
    EXPECT_EQ(Column(2), QStringList({"05.01.2024", "31.12.2023", "17.11.2023"}));
}

TEST_F(ListViewTest, HeaderClicksToggleTheDirectionAndANewColumnStartsAscending)
{
    // Emitting the header's signal directly needs no visible widget or mouse event.
    fList->header()->sectionClicked(0);
    EXPECT_EQ(fList->SortDirection(), sdAscending);
    EXPECT_EQ(Column(0), QStringList({"Albers", "Becker", "Cramer"}));
    fList->header()->sectionClicked(0);
    EXPECT_EQ(fList->SortDirection(), sdDescending);
    EXPECT_EQ(Column(0), QStringList({"Cramer", "Becker", "Albers"}));
    // A column other than the current one starts ascending, whatever the previous direction was.
    fList->header()->sectionClicked(1);
    EXPECT_EQ(fList->SortColumn(), 1);
    EXPECT_EQ(fList->SortDirection(), sdAscending);
    EXPECT_TRUE(fList->header()->isSortIndicatorShown());
    EXPECT_EQ(fList->header()->sortIndicatorSection(), 1);
}

TEST_F(ListViewTest, SortColumnDirectionAndWidthsSurviveAReopenedWindow)
{
    // With automatic saving on, the reset below writes these settings to the registry.
    fList->SetAutoSaveSettings(true);
    fList->setColumnWidth(0, 140);
    fList->setColumnWidth(2, 95);
    fList->SetColumnVisible(1, false);
    fList->SetSortDirection(sdDescending);
    fList->SetSortColumn(2);
    fList.reset();

    // The stored SortOrder 2 goes with sdDescending here, and SortColumn 2 is the date column.
    TRegIniFile stored(GetDefaultRegPath() + QStringLiteral("\\TestListView"));
    // The cast picks TRegistry's one-argument ReadString for a value of the opened key, while the
    // three-argument form below reads a value under the section ListColumn0.
    EXPECT_EQ(static_cast<TRegistry&>(stored).ReadString(QStringLiteral("SortColumn")),
              QStringLiteral("2"));
    EXPECT_EQ(static_cast<TRegistry&>(stored).ReadString(QStringLiteral("SortOrder")),
              QStringLiteral("2"));
    EXPECT_EQ(stored.ReadString(QStringLiteral("ListColumn0"), QStringLiteral("Width"), {}),
              QStringLiteral("140"));

    // SetUp builds a fresh list with the same object name and rows in their original order, as a
    // reopened window would get.
    SetUp();
    fList->SetAutoSaveSettings(true);
    fList->show();
    EXPECT_EQ(fList->SortColumn(), 2);
    EXPECT_EQ(fList->SortDirection(), sdDescending);
    EXPECT_EQ(fList->columnWidth(0), 140);
    EXPECT_EQ(fList->columnWidth(2), 95);
    EXPECT_TRUE(fList->isColumnHidden(1));
    // The restored descending date sort is applied to the new rows, not only stored.
    EXPECT_EQ(Column(2), QStringList({"05.01.2024", "31.12.2023", "17.11.2023"}));
}

TEST_F(ListViewTest, ColumnMenuHidesAndRestoresAColumnWithItsWidth)
{
    fList->setColumnWidth(1, 120);
    // One checkable action per column, three here, checked while the column is visible.
    QMenu* menu = fList->BuildColumnMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(fList->isColumnHidden(1));
    // The menu is built again so its check marks show the current visibility.
    menu = fList->BuildColumnMenu();
    EXPECT_FALSE(menu->actions().at(1)->isChecked());
    menu->actions().at(1)->trigger();
    EXPECT_FALSE(fList->isColumnHidden(1));
    // Showing the column again restores the width it had before it was hidden, 120.
    EXPECT_EQ(fList->columnWidth(1), 120);
}

TEST_F(ListViewTest, AddReusesACaptionUnlessDuplicatesAreAllowed)
{
    fList->SetCheckboxes(true);
    // "albers" matches the existing "Albers" whatever the case, so that row is returned with its
    // box checked and the count stays 3.
    QTreeWidgetItem* item = fList->Add(QStringLiteral("albers"), true);
    EXPECT_EQ(item->text(0), QStringLiteral("Albers"));
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_EQ(fList->topLevelItemCount(), 3);
    fList->SetAllowDuplicates(true);
    fList->Add(QStringLiteral("Albers"), false);
    EXPECT_EQ(fList->topLevelItemCount(), 4);
}

TEST_F(ListViewTest, CopyWithAHiddenFirstColumnKeepsRowsAlignedWithTheHeader)
{
    // With column 0 hidden, the header line starts with an empty cell and a tab, which keeps each
    // title above its column, and the rows still carry column 0's text.
    fList->setColumnHidden(0, true);
    TListViewCopy copy;
    copy.SetListView(fList.get());
    copy.trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("\tBetrag\tDatum\r\n"
                             "Becker\t1.234,50\t05.01.2024\r\n"
                             "Albers\t9\t17.11.2023\r\n"
                             "Cramer\t999,00\t31.12.2023\r\n"));
}
TEST_F(ListViewTest, ALongListPrintsOnSeveralNumberedPages)
{
    // Together with the three rows from SetUp these make 153, enough for more than one page.
    for (int row = 0; row < 150; ++row)
        AddRow({QStringLiteral("Empfänger %1").arg(row), QStringLiteral("1,00"),
                QStringLiteral("01.01.2024")});
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("Liste.pdf"));
    // Cleared right after printing so the output file does not reach later tests.
    TPrinter::Instance().SetOutputFileName(pdf);
    const int pages = TListViewPrint::PrintListView(fList.get(), 34, QStringLiteral("Buchungen"));
    TPrinter::Instance().SetOutputFileName(QString());
    EXPECT_GT(pages, 1);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // Each page object in the file contains "/Type /Page" followed by a newline, and "/Type
    // /Pages" does not match, so the count equals the number of pages.
    EXPECT_EQ(printed.readAll().count("/Type /Page\n"), pages);
}
} // namespace
