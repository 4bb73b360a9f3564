/*
 * Checks the mandate store, TMandateManager and TMandates, which keeps a creditor's direct-debit
 * mandates in the Mandates table and answers lookups by reference or debtor IBAN through caches in
 * front of the database. The TRulesTest fixture supplies the creditor, the debtor IBAN,
 * StoreMandate, MandateRows, UseSEPA3 and SetNow. ExecuteDirectly and StoredReference go to the
 * connection past the store, so a test can change rows underneath and then see what the caches
 * still answer. The cases cover creditor scoping, letter-case rules for references and IBANs, a
 * store with small caches, IBAN checks, which updates are allowed, the mandate type that follows
 * from the first-use date and pain version, renaming, and generated references.
 */
#include "tests/payments/rules/RulesTestSupport.h"

#include "core/errors/SysUtilsExceptions.h"
#include "payments/records/TDullMandateData.h"
#include "payments/records/TSmartMandateData.h"
#include "payments/rules/EMandatePredictableException.h"
#include "payments/rules/TMandates.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"

#include <gtest/gtest.h>

namespace
{
TDateTime D(int pYear, int pMonth, int pDay)
{
    return EncodeDate(pYear, pMonth, pDay);
}

// The default IBAN is the one the fixture's DebtorIBAN returns, as the lookups below compare
// against it. Only a recurrent mandate gets a first-use date; every other type gets 0, the same
// value ModifyMandate takes below to clear that date.
std::shared_ptr<IMandateData>
Mandate(const QString& pReference, TMandateType pType,
        const QString& pIBAN = QStringLiteral("DE02120300000000202051"))
{
    auto mandate = std::make_shared<TDullMandateData>();
    mandate->SetCreditorID(QStringLiteral("DE98ZZZ09999999999"));
    mandate->SetDebitorIBAN(pIBAN);
    mandate->SetReference(pReference);
    mandate->SetMandateType(pType);
    mandate->SetGrantDate(D(2026, 1, 1));
    mandate->SetFirstDate(pType == mtRecurrent ? D(2026, 2, 1) : 0);
    mandate->SetExpiryDate(D(2029, 2, 1));
    return mandate;
}

// Rows changed behind the store's back, as the history window does.
void ExecuteDirectly(const QString& pStatement)
{
    // The same connection as the store, but not through it, so its caches do not learn of the
    // change.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(), pStatement);
}

QString StoredReference()
{
    // Reads whichever row the query returns first, so it is only meaningful where the table holds
    // a single row.
    return TQuorSqlQuery::SelectValue(TDatamod::GetInstance().Connection(),
                                      QStringLiteral("SELECT mandate_ref FROM Mandates"))
        .toString();
}
} // namespace

class MandatesTest : public TRulesTest
{
protected:
    // Each call asks for the instance of the fixture's creditor. Asking with a different id
    // empties its caches, as the creditor-switch test shows.
    TMandateManager& Manager() { return *TMandateManager::GetInstance(Creditor()); }
};

TEST_F(MandatesTest, CountsOnlyTheCurrentCreditorsMandatesWithTheIdBound)
{
    // Single-use mandates count as well as multi-use ones, while B-1 belongs to another creditor,
    // so the count is 2.
    StoreMandate(QStringLiteral("A-1"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime, NoDateTime);
    StoreMandate(QStringLiteral("A-2"), DebtorIBAN(), false, D(2026, 1, 1), NoDateTime, NoDateTime);
    StoreMandate(QStringLiteral("B-1"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime, NoDateTime,
                 QStringLiteral("DE12ZZZ00000000001"));
    EXPECT_EQ(2, Manager().Count());

    // A creditor id that would break a statement built as text is just a value.
    auto options = std::dynamic_pointer_cast<TStorageOptions>(TStorageOptions::Get());
    // After the current creditor id in the storage options is set to this quoted text, Count finds
    // no mandate: the id is compared as a bound value and matches no row.
    options->SetCurrentCreditorID(QStringLiteral("DE\" OR \"1\"=\"1"));
    EXPECT_EQ(0, Manager().Count());
}

TEST_F(MandatesTest, TheCreditorSwitchEmptiesTheCachesButAnEmptyOrRecasedIdDoesNot)
{
    StoreMandate(QStringLiteral("A-1"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime, NoDateTime);
    ASSERT_TRUE(Manager().GetMandateByRef(QStringLiteral("A-1")));
    // The row is gone from the database, so every following hit must come from the cache.
    ExecuteDirectly(QStringLiteral("DELETE FROM Mandates"));

    // An empty id and the same id in lower case both keep the current creditor and its caches, and
    // CreditorId keeps the original spelling. Only a different id empties them, after which A-1 is
    // missing from both cache and table.
    EXPECT_TRUE(TMandateManager::GetInstance({})->GetMandateByRef(QStringLiteral("A-1")));
    EXPECT_TRUE(
        TMandateManager::GetInstance(Creditor().toLower())->GetMandateByRef(QStringLiteral("A-1")));
    EXPECT_EQ(Creditor(), TMandateManager::GetInstance({})->CreditorId());

    TMandateManager* other = TMandateManager::GetInstance(QStringLiteral("DE12ZZZ00000000001"));
    EXPECT_EQ(QStringLiteral("DE12ZZZ00000000001"), other->CreditorId());
    EXPECT_FALSE(other->GetMandateByRef(QStringLiteral("A-1")));
}

TEST_F(MandatesTest, ABlankReferenceFindsNothing)
{
    // The blank reference is stored as a row, yet neither lookup treats it as a key.
    StoreMandate(QStringLiteral(" "), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime, NoDateTime);
    EXPECT_FALSE(Manager().GetMandateByRef(QStringLiteral(" ")));
    EXPECT_FALSE(Manager().IsMultiMandate(QStringLiteral(" ")));
}

TEST_F(MandatesTest, AReferenceInOtherLetterCaseIsTheSameMandateAndTakesTheNewSpelling)
{
    StoreMandate(QStringLiteral("ABC-1"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime,
                 NoDateTime);
    const auto found = Manager().GetMandateByRef(QStringLiteral("abc-1"));
    ASSERT_TRUE(found);
    // The lookup in lower case finds the stored multi-use mandate, so IsMultiMandate is true.
    EXPECT_TRUE(Manager().IsMultiMandate(QStringLiteral("abc-1")));

    // Inserting under another letter case updates the existing row instead of adding a second one,
    // and it stores the new spelling, which later lookups in the old spelling return.
    Manager().InsertMandate(Mandate(QStringLiteral("abc-1"), mtFirst));
    EXPECT_EQ(1, MandateRows());
    EXPECT_EQ(QStringLiteral("abc-1"), StoredReference());
    EXPECT_EQ(QStringLiteral("abc-1"),
              Manager().GetMandateByRef(QStringLiteral("ABC-1"))->GetReference());
}

TEST_F(MandatesTest, TryFindMandateAnswersTheFirstListedReferenceAlsoFromTheCache)
{
    StoreMandate(QStringLiteral("FIRST"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime,
                 NoDateTime);
    StoreMandate(QStringLiteral("SECOND"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime,
                 NoDateTime);
    // The out-parameter starts with a value so that the test shows TryFindMandate overwriting it.
    QString reference = QStringLiteral("stale");
    ASSERT_TRUE(Manager().TryFindMandate(DebtorIBAN(), reference));
    EXPECT_EQ(QStringLiteral("FIRST"), reference);

    ExecuteDirectly(QStringLiteral("DELETE FROM Mandates"));
    // The rows were deleted behind the store, so this answer comes from the cache and must still
    // name FIRST, not SECOND.
    ASSERT_TRUE(Manager().TryFindMandate(DebtorIBAN(), reference));
    EXPECT_EQ(QStringLiteral("FIRST"), reference);

    // A miss returns false and also empties the reference, instead of leaving the previous answer
    // in it.
    EXPECT_FALSE(Manager().TryFindMandate(QStringLiteral("DE75512108001245126199"), reference));
    EXPECT_TRUE(reference.isEmpty());
}

// The database compares IBANs without regard to case; a lookup by any spelling answers the
// first reference stored for the debtor, also once all mandates were read into the caches.
class MandateIBANSpellingTest : public MandatesTest,
                                public ::testing::WithParamInterface<const char*>
{
};

TEST_P(MandateIBANSpellingTest, AnswersTheFirstReferenceStoredForAnySpelling)
{
    StoreMandate(QStringLiteral("FIRST"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime,
                 NoDateTime);
    // SECOND is stored under the lower-case spelling, so it shares the debtor with FIRST.
    StoreMandate(QStringLiteral("SECOND"), DebtorIBAN().toLower(), true, D(2026, 1, 1), NoDateTime,
                 NoDateTime);
    QString reference;
    // The lookup runs before any mandate was read by reference.
    ASSERT_TRUE(Manager().TryFindMandate(QString::fromLatin1(GetParam()), reference));
    EXPECT_EQ(QStringLiteral("FIRST"), reference);
    // Reading SECOND by reference fills the caches, so the IBAN answer above must hold both before
    // and after that.
    EXPECT_TRUE(Manager().GetMandateByRef(QStringLiteral("SECOND")));
}

INSTANTIATE_TEST_SUITE_P(Spellings, MandateIBANSpellingTest,
                         ::testing::Values("DE02120300000000202051", "de02120300000000202051",
                                           "De02120300000000202051"));

TEST_F(MandatesTest, MandatesStoredAfterTheFirstLookupAreFoundToo)
{
    StoreMandate(QStringLiteral("A-1"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime, NoDateTime);
    ASSERT_TRUE(Manager().GetMandateByRef(QStringLiteral("A-1")));

    // Another program stores one without telling the store.
    const QString otherIBAN = QStringLiteral("DE75512108001245126199");
    // The row goes in with bound values while the caches already hold A-1, so the lookup must
    // still reach the database for an IBAN it has not cached.
    TQuorSqlQuery::Execute(
        TDatamod::GetInstance().Connection(),
        QStringLiteral("INSERT INTO Mandates(creditor_id, iban, mandate_ref, "
                       "multi) VALUES (:creditor_id, :iban, 'B-1', 1)"),
        {{QStringLiteral(":creditor_id"), Creditor()}, {QStringLiteral(":iban"), otherIBAN}});
    QString reference;
    ASSERT_TRUE(Manager().TryFindMandate(otherIBAN, reference));
    EXPECT_EQ(QStringLiteral("B-1"), reference);
    EXPECT_TRUE(Manager().GetMandateByRef(QStringLiteral("B-1")));

    const QString thirdIBAN = QStringLiteral("DE89370400440532013000");
    // A mandate inserted through the store is found by its IBAN straight away, and the table then
    // holds three rows.
    Manager().InsertMandate(Mandate(QStringLiteral("C-1"), mtFirst, thirdIBAN));
    ASSERT_TRUE(Manager().TryFindMandate(thirdIBAN, reference));
    EXPECT_EQ(QStringLiteral("C-1"), reference);
    EXPECT_EQ(3, MandateRows());
}

// A store smaller than the creditor's register looks mandates up one by one and empties its
// caches when they are full; it answers as the database does all the same.
TEST_F(MandatesTest, AStoreSmallerThanTheRegisterAnswersAsTheDatabase)
{
    const QString otherIBAN = QStringLiteral("DE75512108001245126199");
    const QString thirdIBAN = QStringLiteral("DE89370400440532013000");
    StoreMandate(QStringLiteral("FIRST"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime,
                 NoDateTime);
    StoreMandate(QStringLiteral("SECOND"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime,
                 NoDateTime);
    StoreMandate(QStringLiteral("OTHER"), otherIBAN, true, D(2026, 1, 1), NoDateTime, NoDateTime);
    // A store whose caches hold two mandates, fewer than the creditor's three.
    TMandates store(2);

    // Found by its reference, the second mandate is not the debtor's only one.
    ASSERT_TRUE(store.GetMandateByRef(QStringLiteral("SECOND")));
    QString reference;
    ASSERT_TRUE(store.TryFindMandate(DebtorIBAN(), reference));
    EXPECT_EQ(QStringLiteral("FIRST"), reference);

    // Listed for its debtor but not cached itself when it goes.
    store.DeleteMandate(QStringLiteral("FIRST"));
    ASSERT_TRUE(store.TryFindMandate(DebtorIBAN(), reference));
    EXPECT_EQ(QStringLiteral("SECOND"), reference);

    // More lookups than the caches hold.
    store.InsertMandate(Mandate(QStringLiteral("NEW"), mtFirst, thirdIBAN));
    // The three lookups, together with the earlier ones, exceed the cache size, so the caches are
    // emptied along the way. Every following answer must still match the database.
    for (const QString& each :
         {QStringLiteral("SECOND"), QStringLiteral("OTHER"), QStringLiteral("NEW")})
        EXPECT_TRUE(store.GetMandateByRef(each)) << each.toStdString();
    ASSERT_TRUE(store.TryFindMandate(thirdIBAN, reference));
    EXPECT_EQ(QStringLiteral("NEW"), reference);
    ASSERT_TRUE(store.TryFindMandate(otherIBAN, reference));
    EXPECT_EQ(QStringLiteral("OTHER"), reference);
    ASSERT_TRUE(store.TryFindMandate(DebtorIBAN(), reference));
    EXPECT_EQ(QStringLiteral("SECOND"), reference);
    EXPECT_EQ(3, MandateRows());
}

TEST_F(MandatesTest, InsertAndUpdateRefuseWhatCannotBeAnIBAN)
{
    try
    {
        // "DE12" is too short to be an IBAN. The message names the rejected value.
        Manager().InsertMandate(Mandate(QStringLiteral("R-1"), mtOneOff, QStringLiteral("DE12")));
        FAIL() << "no exception";
    }
    catch (const EArgumentException& e)
    {
        EXPECT_EQ(QStringLiteral("Can not be an IBAN: DE12"), e.Message());
    }
    // An account number alone is refused by UpdateMandate too. The row count of 0 shows that
    // neither refused call wrote a row.
    EXPECT_THROW(
        Manager().UpdateMandate(Mandate(QStringLiteral("R-1"), mtOneOff, QStringLiteral("202051")),
                                true, true),
        EArgumentException);
    EXPECT_EQ(0, MandateRows());
}

TEST_F(MandatesTest, InsertedMandatesAreFoundByReferenceAndDebtor)
{
    Manager().InsertMandate(Mandate(QStringLiteral("R-1"), mtFirst));
    // Emptying the cache forces the following lookups to read the inserted row back from the
    // database.
    Manager().DeleteCache();
    const auto found = Manager().GetMandateByRef(QStringLiteral("R-1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(DebtorIBAN(), found->GetDebitorIBAN());
    QString reference;
    EXPECT_TRUE(Manager().TryFindMandate(DebtorIBAN(), reference));
    EXPECT_EQ(QStringLiteral("R-1"), reference);

    // After the delete, the row, the lookup by reference and the lookup by IBAN are all gone.
    Manager().DeleteMandate(QStringLiteral("R-1"));
    EXPECT_EQ(0, MandateRows());
    EXPECT_FALSE(Manager().GetMandateByRef(QStringLiteral("R-1")));
    EXPECT_FALSE(Manager().TryFindMandate(DebtorIBAN(), reference));
}

TEST_F(MandatesTest, UpdatesKeepCreditorDebtorAndSingleOrMultiUseUnlessAllowed)
{
    Manager().InsertMandate(Mandate(QStringLiteral("R-1"), mtFirst));
    const QString otherIBAN = QStringLiteral("DE75512108001245126199");

    try
    {
        // The first flag allows changing creditor or debtor, and the second allows switching
        // between single and multi use. With both false, a new IBAN is refused with the German
        // message.
        Manager().UpdateMandate(Mandate(QStringLiteral("R-1"), mtFirst, otherIBAN), false, false);
        FAIL() << "no exception";
    }
    catch (const EMandatePredictableException& e)
    {
        EXPECT_EQ(
            QStringLiteral(
                "Das Mandat ist bereits für einen anderen Creditor oder Debitor in Verwendung."),
            e.Message());
    }
    try
    {
        // Turning the multi-use mandate into a one-off one is refused while the second flag is
        // false, even though the parties may change.
        Manager().UpdateMandate(Mandate(QStringLiteral("R-1"), mtOneOff), true, false);
        FAIL() << "no exception";
    }
    catch (const EMandatePredictableException& e)
    {
        EXPECT_EQ(
            QStringLiteral("Mehrfachmandate können nicht in Einzelmandate umgewandelt werden."),
            e.Message());
    }

    // Allowed to change the use but not the parties: the debtor stays, the use changes.
    Manager().UpdateMandate(Mandate(QStringLiteral("R-1"), mtOneOff, otherIBAN), false, true);
    auto stored = Manager().GetMandateByRef(QStringLiteral("R-1"));
    EXPECT_EQ(DebtorIBAN(), stored->GetDebitorIBAN());
    EXPECT_FALSE(stored->GetIsMulti());

    // With both flags set, the debtor IBAN changes, and the old IBAN no longer finds the mandate.
    Manager().UpdateMandate(Mandate(QStringLiteral("R-1"), mtOneOff, otherIBAN), true, true);
    stored = Manager().GetMandateByRef(QStringLiteral("R-1"));
    EXPECT_EQ(otherIBAN, stored->GetDebitorIBAN());
    QString reference;
    EXPECT_FALSE(Manager().TryFindMandate(DebtorIBAN(), reference));
    EXPECT_TRUE(Manager().TryFindMandate(otherIBAN, reference));
}

TEST_F(MandatesTest, InsertOrUpdateByValuesChoosesTheTypeFromUseAndPainVersion)
{
    // The fourth argument chooses multi use. Without pain version 3 a multi-use mandate starts as
    // mtFirst, while with it, at 549, it starts as mtRecurrent. A false fourth argument gives a
    // single-use mandate.
    Manager().InsertOrUpdateMandate(DebtorIBAN(), QStringLiteral("R-1"), D(2026, 12, 1), true,
                                    false, false);
    EXPECT_EQ(mtFirst, Manager().GetMandateByRef(QStringLiteral("R-1"))->GetMandateType());

    Manager().InsertOrUpdateMandate(DebtorIBAN(), QStringLiteral("R-2"), D(2026, 12, 1), false,
                                    false, false);
    EXPECT_FALSE(Manager().IsMultiMandate(QStringLiteral("R-2")));

    UseSEPA3(true);
    Manager().InsertOrUpdateMandate(DebtorIBAN(), QStringLiteral("R-3"), D(2026, 12, 1), true,
                                    false, false);
    EXPECT_EQ(mtRecurrent, Manager().GetMandateByRef(QStringLiteral("R-3"))->GetMandateType());

    // Empty arguments change nothing.
    Manager().InsertOrUpdateMandate(QString(), QStringLiteral("R-4"), D(2026, 12, 1), true, false,
                                    false);
    Manager().InsertOrUpdateMandate(DebtorIBAN(), QString(), D(2026, 12, 1), true, false, false);
    EXPECT_EQ(3, MandateRows());
}

TEST_F(MandatesTest, TheFirstUseDateTurnsAFirstMandateRecurrentAndBack)
{
    StoreMandate(QStringLiteral("R-1"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime, NoDateTime);
    // Setting a first-use date makes the mandate recurrent, and clearing it with 0 makes it
    // mtFirst again, but only without pain version 3.
    Manager().ModifyMandate(QStringLiteral("R-1"), QStringLiteral("frst_date"), D(2026, 3, 2),
                            false);
    auto stored = Manager().GetMandateByRef(QStringLiteral("R-1"));
    EXPECT_EQ(mtRecurrent, stored->GetMandateType());
    EXPECT_EQ(D(2026, 3, 2), stored->GetFirstDate());

    Manager().ModifyMandate(QStringLiteral("R-1"), QStringLiteral("frst_date"), 0, false);
    EXPECT_EQ(mtFirst, Manager().GetMandateByRef(QStringLiteral("R-1"))->GetMandateType());

    Manager().ModifyMandate(QStringLiteral("R-1"), QStringLiteral("frst_date"), D(2026, 3, 2),
                            false);
    UseSEPA3(true);
    // Under version 3, clearing the date of a recurrent mandate must raise a plain Exception. The
    // predictable exception is caught first so that it fails the test instead of reaching the
    // message check.
    try
    {
        Manager().ModifyMandate(QStringLiteral("R-1"), QStringLiteral("frst_date"), 0, false);
        FAIL() << "no exception";
    }
    catch (const EMandatePredictableException&)
    {
        FAIL() << "a programming fault, not a user's one";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(QStringLiteral("This should never happen: RCUR mandates should not be changed to "
                                 "FRST with SEPA standard version 3.0."),
                  e.Message());
    }
}

TEST_F(MandatesTest, SingleAndMultiUseChangeOnlyWhenForced)
{
    StoreMandate(QStringLiteral("R-1"), DebtorIBAN(), false, D(2026, 1, 1), NoDateTime, NoDateTime);
    // The last argument forces the change. Without it the single-use mandate is refused and stays
    // single; with it the mandate turns multi-use of type mtFirst, and forcing also turns it back.
    EXPECT_THROW(
        Manager().ModifyMandate(QStringLiteral("R-1"), QStringLiteral("multi"), true, false),
        EMandatePredictableException);
    EXPECT_FALSE(Manager().IsMultiMandate(QStringLiteral("R-1")));

    Manager().ModifyMandate(QStringLiteral("R-1"), QStringLiteral("multi"), true, true);
    EXPECT_EQ(mtFirst, Manager().GetMandateByRef(QStringLiteral("R-1"))->GetMandateType());

    Manager().ModifyMandate(QStringLiteral("R-1"), QStringLiteral("multi"), false, true);
    EXPECT_FALSE(Manager().IsMultiMandate(QStringLiteral("R-1")));
}

TEST_F(MandatesTest, ANewDebtorIBANIsWrittenWhenAskedFor)
{
    // Mandates of the DTA days were stored under the account number.
    StoreMandate(QStringLiteral("R-1"), QStringLiteral("202051"), true, D(2026, 1, 1), NoDateTime,
                 NoDateTime);
    // The IBAN is replaced even with the last argument false.
    Manager().ModifyMandate(QStringLiteral("R-1"), QStringLiteral("iban"), DebtorIBAN(), false);
    EXPECT_EQ(DebtorIBAN(), Manager().GetMandateByRef(QStringLiteral("R-1"))->GetDebitorIBAN());
}

class MandateRenameTest : public MandatesTest, public ::testing::WithParamInterface<int>
{
};

// With one booking using the mandate, the new reference replaces the old one. With three, the old
// reference stays and the new one is found as well.
TEST_P(MandateRenameTest, ANewReferenceReplacesTheOldOneOnlyWhenASingleBookingUsesIt)
{
    const int bookings = GetParam();
    StoreMandate(QStringLiteral("OLD"), DebtorIBAN(), true, D(2026, 1, 1), NoDateTime, NoDateTime);
    const auto mandate = Manager().GetMandateByRef(QStringLiteral("OLD"));
    const auto other = std::make_shared<TTestAccount>(
        QStringLiteral("Bäcker"), DebtorIBAN(), QStringLiteral("BYLADEM1001"),
        QStringLiteral("12030000"), QStringLiteral("202051"), QString(), true, true);
    for (int i = 0; i < bookings; ++i)
        TStorageDB::GetInstance()->InsertBooking(
            std::make_shared<TTestBooking>(btDebit, bkBooking, Currency::FromUnits(10), fOwnAccount,
                                           other, mandate, QStringList{QStringLiteral("Beitrag")}));

    Manager().ModifyMandate(QStringLiteral("OLD"), QStringLiteral("mandate_ref"),
                            QStringLiteral("NEW"), false);
    EXPECT_TRUE(Manager().GetMandateByRef(QStringLiteral("NEW")));
    EXPECT_EQ(bookings != 1, Manager().GetMandateByRef(QStringLiteral("OLD")) != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bookings, MandateRenameTest, ::testing::Values(1, 3));

struct TReferenceCase
{
    const char* fName;
    QString fIBAN;
    QString fExpected;
};

class GenerateReferenceTest : public MandatesTest,
                              public ::testing::WithParamInterface<TReferenceCase>
{
};

TEST_P(GenerateReferenceTest, MakesTheReferenceFromIBANTimeAndCounter)
{
    // After the seven earlier calls at 2017-04-03 14:05 the counter stands at 7. The reference is
    // then the IBAN without its first four characters, a slash, the time as ddMMyyyyhhmm, a slash
    // and the counter in three digits.
    SetNow(2017, 4, 3, 14, 5);
    for (int i = 0; i < 7; ++i)
        Manager().GenerateReference(QString());
    const QString reference = Manager().GenerateReference(GetParam().fIBAN);
    EXPECT_EQ(GetParam().fExpected, reference);
    // The German case fills the 35 characters exactly with 18 + 1 + 12 + 1 + 3. The French IBAN
    // keeps 15 characters plus "...", which again totals 35. An empty IBAN, or one left too short
    // after trimming and cutting, gets "AutoReferenz" instead.
    EXPECT_LE(reference.length(), 35);
}

INSTANTIATE_TEST_SUITE_P(
    IBANs, GenerateReferenceTest,
    ::testing::Values(
        TReferenceCase{"German", QStringLiteral("DE89370400440532013000"),
                       QStringLiteral("370400440532013000/030420171405/007")},
        TReferenceCase{"LongIsShortened", QStringLiteral("FR7630006000011234567890189"),
                       QStringLiteral("300060000112345.../030420171405/007")},
        TReferenceCase{"Empty", QString(), QStringLiteral("AutoReferenz/030420171405/007")},
        TReferenceCase{"TooShortAfterTrimming", QStringLiteral("   DE8937040044   "),
                       QStringLiteral("AutoReferenz/030420171405/007")}),
    [](const ::testing::TestParamInfo<TReferenceCase>& pInfo) {
        return std::string(pInfo.param.fName);
    });

TEST_F(MandatesTest, TheReferenceCounterStartsAgainAfter999)
{
    QString reference;
    // The counter starts at 000, as the eighth call above gives 007, so the thousandth call ends
    // in /999 and the next one wraps to /000.
    for (int i = 0; i < 1000; ++i)
        reference = Manager().GenerateReference(QString());
    EXPECT_TRUE(reference.endsWith(QStringLiteral("/999"))) << reference.toStdString();
    EXPECT_TRUE(Manager().GenerateReference(QString()).endsWith(QStringLiteral("/000")));
}
