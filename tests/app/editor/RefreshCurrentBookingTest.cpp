// After a save the open bookings keep their order by name without being read again: the saved
// row moves to its place and stays current, rows read from the file and rows added since alike.
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/mainform/AppTestSupport.h"

namespace
{
class RefreshCurrentBookingTest : public TAppDatabaseTest
{
protected:
    QStringList Names()
    {
        TRecordSet& set = fDatamod->BetterADODataSetBuchungen();
        QStringList names;
        for (int row = 0; row < set.RecordCount(); ++row)
            names << set.RowValue(row, set.FieldIndex(QStringLiteral("EmpfaengerName"))).toString();
        return names;
    }
    void Rename(const QString& pFrom, const QString& pTo)
    {
        TRecordSet& set = fDatamod->BetterADODataSetBuchungen();
        ASSERT_TRUE(set.Locate(QStringLiteral("EmpfaengerName"), pFrom));
        set.Edit();
        set.SetValue(QStringLiteral("EmpfaengerName"), pTo);
        set.Post();
        fDatamod->RefreshCurrentBooking();
        EXPECT_EQ(pTo, set.AsString(QStringLiteral("EmpfaengerName")));
    }
};

TEST_F(RefreshCurrentBookingTest, TheSavedRowMovesToItsPlaceAndStaysCurrent)
{
    for (const char* name : {"Anna", "Carla", "Emil", "Gustav"})
        InsertBooking(TBooking(QString::fromLatin1(name)));
    fDatamod->OpenDatasets();
    TRecordSet& set = fDatamod->BetterADODataSetBuchungen();
    set.Append();
    set.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("doris"));
    set.SetValue(QStringLiteral("Betrag"), 50000);
    set.Post();
    fDatamod->RefreshCurrentBooking();
    EXPECT_EQ((QStringList{"Anna", "Carla", "doris", "Emil", "Gustav"}), Names());
    EXPECT_EQ(QStringLiteral("doris"), set.AsString(QStringLiteral("EmpfaengerName")));

    Rename(QStringLiteral("Anna"), QStringLiteral("Zora"));
    EXPECT_EQ((QStringList{"Carla", "doris", "Emil", "Gustav", "Zora"}), Names());
    Rename(QStringLiteral("doris"), QStringLiteral("Bernd"));
    EXPECT_EQ((QStringList{"Bernd", "Carla", "Emil", "Gustav", "Zora"}), Names());
    Rename(QStringLiteral("Gustav"), QStringLiteral("Anton"));
    EXPECT_EQ((QStringList{"Anton", "Bernd", "Carla", "Emil", "Zora"}), Names());

    // The order is the one the file gives when read again, and the sum counts every booking.
    fDatamod->DoBuchungsRequery();
    EXPECT_EQ((QStringList{"Anton", "Bernd", "Carla", "Emil", "Zora"}), Names());
    EXPECT_DOUBLE_EQ(4 * 100.0 + 5.0, fDatamod->TransactionsSum());
}
} // namespace
