#include "payments/storage/TBookingSearch.h"

#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "tests/payments/storage/BookingsTestSupport.h"

namespace
{
// Rows in id order: 0 "xabc GmbH", 1 "MIETE" with purpose "Miete Mai", 2 "Bernd" with "abc" in
// its third purpose line.
class BookingSearchTest : public TBookingsDatabaseTest
{
protected:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        Insert(QStringLiteral("xabc GmbH"), {});
        Insert(QStringLiteral("MIETE"), {QStringLiteral("Miete Mai"), QStringLiteral("miete")});
        Insert(QStringLiteral("Bernd"), {{}, {}, QStringLiteral("Rechnung abc")});
        fRows = std::make_unique<TRecordSet>(fDb);
        fRows->SetCommandText(
            QStringLiteral("SELECT * FROM Buchungen WHERE Offen = 1 ORDER BY ID"));
        fRows->SetUpdateTable(QStringLiteral("Buchungen"));
        fRows->Open();
    }

    void Insert(const QString& pName, const QStringList& pLines)
    {
        const qint64 id = InsertBooking({pName});
        for (int line = 0; line < pLines.size(); ++line)
            TQuorSqlQuery::Execute(
                fDb, QStringLiteral("UPDATE Buchungen SET Vwz%1 = :text WHERE ID = :id").arg(line + 1),
                {{QStringLiteral("text"), pLines[line]}, {QStringLiteral("id"), id}});
    }

    std::unique_ptr<TRecordSet> fRows;
};

struct TFindCase
{
    const char* Name;
    QString Text;
    bool WholeWord;
    int StartRow;
    int AfterField;
    int Row;
    int Field;
};

class BookingFindTest : public BookingSearchTest, public ::testing::WithParamInterface<TFindCase>
{
};

TEST_P(BookingFindTest, FindsTheNextMatchingField)
{
    const TFindCase& row = GetParam();
    const TBookingSearch::TMatch match = TBookingSearch::FindNext(
        *fRows, row.StartRow, row.AfterField,
        TBookingSearch::Pattern(row.Text, row.WholeWord, false));
    EXPECT_EQ(row.Row, match.Row);
    EXPECT_EQ(row.Field, match.Field);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookingFindTest,
    ::testing::Values(
        // The text is an expression: "a.c" finds "abc" inside "xabc".
        TFindCase{"DotMatchesAnyCharacter", QStringLiteral("a.c"), false, 0, -1, 0, 0},
        // As a whole word "abc" is not part of "xabc", only of the third row's purpose.
        TFindCase{"WholeWordSkipsPartOfAWord", QStringLiteral("a.c"), true, 0, -1, 2, 3},
        TFindCase{"IgnoresLetterCase", QStringLiteral("Miete"), false, 0, -1, 1, 0},
        // The next field of the same booking comes before the next booking.
        TFindCase{"ContinuesInTheSameBooking", QStringLiteral("Miete"), false, 1, 0, 1, 1},
        // From the last row the search goes on at the first.
        TFindCase{"WrapsToTheFirstRow", QStringLiteral("GmbH"), false, 2, -1, 0, 0},
        // Only the starting booking's earlier field would match: the search ends there.
        TFindCase{"StopsAtTheStartingRow", QStringLiteral("xabc"), false, 0, 0, -1, -1},
        TFindCase{"NothingMatches", QStringLiteral("Zahnarzt"), false, 1, -1, -1, -1},
        TFindCase{"AnUnfinishedExpressionFindsNothing", QStringLiteral("(abc"), false, 0, -1,
                  -1, -1}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(BookingSearchTest, TheMatchIsPlacedInItsField)
{
    const TBookingSearch::TMatch match = TBookingSearch::FindNext(
        *fRows, 2, -1, TBookingSearch::Pattern(QStringLiteral("a.c"), true, false));
    EXPECT_EQ(9, match.Start);
    EXPECT_EQ(3, match.Length);
}

TEST_F(BookingSearchTest, ReplaceAllRespectsLetterCaseAndStoresOnlyChangedBookings)
{
    const int changed = TBookingSearch::ReplaceAll(
        fDb, *fRows, TBookingSearch::Pattern(QStringLiteral("Miete"), false, true),
        QStringLiteral("Pacht"));
    EXPECT_EQ(1, changed);
    fRows->Requery();
    fRows->MoveTo(1);
    EXPECT_EQ(QStringLiteral("MIETE"), fRows->AsString(QStringLiteral("EmpfaengerName")));
    EXPECT_EQ(QStringLiteral("Pacht Mai"), fRows->AsString(QStringLiteral("Vwz1")));
    EXPECT_EQ(QStringLiteral("miete"), fRows->AsString(QStringLiteral("Vwz2")));
}

TEST(BookingSearchReplaceTest, EmptyMatchesAreNotReplaced)
{
    const QRegularExpression pattern = TBookingSearch::Pattern(QStringLiteral("x*"), false, true);
    EXPECT_EQ(QStringLiteral("aYbY"), TBookingSearch::ReplaceIn(QStringLiteral("axbxx"), pattern,
                                                                QStringLiteral("Y")));
}
} // namespace
