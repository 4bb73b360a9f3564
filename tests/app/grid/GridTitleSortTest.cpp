/*
 * Checks title sorting on TXDBGrid. With SetTitleSorting on, a click on a header section reorders
 * the record set itself, and Names reads the set in row order. The click is simulated by emitting
 * sectionClicked with the field index, which equals the column index here because the columns
 * follow the field order.
 */
#include "app/grid/TXDBGrid.h"
#include "payments/storage/TRecordSet.h"

#include <QHeaderView>

#include <gtest/gtest.h>

namespace
{
class GridTitleSortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSet.AddFieldDef(QStringLiteral("Name"), QMetaType::QString);
        fSet.AddFieldDef(QStringLiteral("Betrag"), QMetaType::LongLong);
        fSet.Open();
        // The rows are inserted in an order that is neither ascending nor descending, so each
        // click has to move them.
        Add(QStringLiteral("Mittag"), 500);
        Add(QStringLiteral("anfang"), 9000);
        Add(QStringLiteral("Ende"), 100);
        fGrid.SetColumns({{QStringLiteral("Name"), QStringLiteral("Name"), 100},
                          {QStringLiteral("Betrag"), QStringLiteral("Betrag"), 60}});
        fGrid.SetDataSet(&fSet);
        fGrid.SetTitleSorting(true);
    }

    void Add(const QString& pName, qint64 pAmount)
    {
        fSet.Append();
        fSet.SetValue(QStringLiteral("Name"), pName);
        fSet.SetValue(QStringLiteral("Betrag"), pAmount);
        fSet.Post();
    }

    void Click(const char* pField)
    {
        // Emits the header signal directly instead of sending a mouse click.
        fGrid.horizontalHeader()->sectionClicked(fSet.FieldIndex(QString::fromLatin1(pField)));
    }

    QStringList Names()
    {
        QStringList names;
        for (int row = 0; row < fSet.RecordCount(); ++row)
            names << fSet.RowValue(row, 0).toString();
        return names;
    }

    TRecordSet fSet;
    TXDBGrid fGrid;
};

TEST_F(GridTitleSortTest, AClickOrdersByTheColumnAndASecondClickReversesIt)
{
    // The cursor is put on the last row first, and after the sort it is expected on row 0.
    fSet.Last();
    Click("Name");
    // Ascending order ignores case: anfang comes before Ende.
    EXPECT_EQ(QStringList({"anfang", "Ende", "Mittag"}), Names());
    EXPECT_EQ(0, fSet.RecNo());
    Click("Name");
    EXPECT_EQ(QStringList({"Mittag", "Ende", "anfang"}), Names());
    // Another column starts ascending again.
    Click("Betrag");
    // A click on a different column sorts ascending, here by amount: 100, 500, 9000.
    EXPECT_EQ(QStringList({"Ende", "Mittag", "anfang"}), Names());
}

} // namespace
