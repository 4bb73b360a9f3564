/*
 * Tests the form that chooses open bookings for export: which bookings it counts, sums and holds
 * back, how it orders them, what it asks or tells the user, and how it handles the destination
 * path. The fixture inserts four bookings of the main account: Heute for 10,00 € due today, Später
 * for 25,50 € in 13 days, Null for 0,00 € in 2 days, and Einzug, a debit of 40,00 € by mandate
 * M-1. Form() builds the form on first use with SEPA switched on, so options and rows must be set
 * before that first call, or fForm reset to build it again. Tests drive it through its setters and
 * read its label texts, the ids in its data set and the messages recorded by fDialogs.
 */
#include "app/dialogs/TOffeneBuchungenForm.h"

#include "app/grid/TXDBGrid.h"
#include "core/cmdline/TExitCode.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "shell/controls/TQuorPathEdit.h"
#include "shell/dialogs/TNamespaceFolderModel.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/ui/WhenModalShows.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace
{
class OffeneBuchungenFormTest : public TAppDatabaseTest
{
protected:
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        // The exit code is reset to 0 before each test, so a status set earlier is not read here.
        TExitCode::Set(0);
        TBooking today{QStringLiteral("Heute"), 1000};
        today.DaysAhead = 0;
        fToday = InsertBooking(today);
        TBooking later{QStringLiteral("Später"), 2550};
        later.DaysAhead = 13;
        fLater = InsertBooking(later);
        // A zero amount is listed but held back as faulty; whether it is exported depends on the
        // zero-amount option.
        TBooking nothing{QStringLiteral("Null"), 0};
        nothing.DaysAhead = 2;
        fNothing = InsertBooking(nothing);
        // The mandate is inserted before the debit that refers to it.
        InsertMandate(QStringLiteral("M-1"), QStringLiteral("DE48100205002345678901"));
        TBooking debit{QStringLiteral("Einzug"), 4000};
        debit.Debit = true;
        debit.MandateReference = QStringLiteral("M-1");
        fDebit = InsertBooking(debit);
    }
    void TearDown() override
    {
        // The form is destroyed before the base TearDown, since it was built on that fixture's
        // connection.
        fForm.reset();
        TAppDatabaseTest::TearDown();
    }

    TOffeneBuchungenForm& Form()
    {
        if (!fForm)
        {
            // A null parent, so the unique_ptr alone owns the form.
            fForm = std::make_unique<TOffeneBuchungenForm>(Connection(), nullptr);
            fForm->SetUseSEPA(true);
        }
        return *fForm;
    }

    QList<qint64> Ids(TRecordSet& pSet)
    {
        QList<qint64> ids;
        // The ID column is read row by row in the set's current order, so comparing the lists
        // checks the order as well.
        for (int row = 0; row < pSet.RecordCount(); ++row)
            ids << pSet.RowValue(row, pSet.FieldIndex(QStringLiteral("ID"))).toLongLong();
        return ids;
    }

    std::unique_ptr<TOffeneBuchungenForm> fForm;
    qint64 fToday = 0;
    qint64 fLater = 0;
    qint64 fNothing = 0;
    qint64 fDebit = 0;
};

struct TScopeCase
{
    const char* Name;
    bool Debit;
    TOffeneBuchungenForm::TScope Scope;
    // Added to Today() in every case, though only scUntilDate uses the date.
    int UntilDays; // for scUntilDate, from today
    QString Count;
    QString Sum;
    QString HeldBack;
};

class OffeneBuchungenScopeTest : public OffeneBuchungenFormTest,
                                 public ::testing::WithParamInterface<TScopeCase>
{
};

TEST_P(OffeneBuchungenScopeTest, CountAndSumFollowKindAndScope)
{
    const TScopeCase& row = GetParam();
    Form().show();
    Form().SetBookingKindDebit(row.Debit);
    Form().SetScope(row.Scope, Today().addDays(row.UntilDays));
    // Asserted first because the count and sum texts are compared next.
    ASSERT_TRUE(Form().CountChecked());
    EXPECT_EQ(row.Count, Form().CountText());
    EXPECT_EQ(row.Sum, Form().SumText());
    EXPECT_EQ(row.HeldBack, Form().HeldBackText());
    EXPECT_TRUE(Form().OkEnabled());
    EXPECT_EQ(row.Debit, Form().AsLastschriften());
}

// Worked sums: all transfers are Heute and Später, 10,00 + 25,50 = 35,50 €, with Null held back;
// until today only Heute, and Null (2 days ahead) is not held back because it lies outside the
// choice; until day 2 Null is inside and held back, Später at 13 is outside; the only debit is
// 40,00 €.
INSTANTIATE_TEST_SUITE_P(
    Scopes, OffeneBuchungenScopeTest,
    ::testing::Values(
        // The booking of 0,00 € is shown but never written: it is counted apart.
        TScopeCase{"AllTransfers", false, TOffeneBuchungenForm::scAll, 0,
                   QStringLiteral("Anzahl der Buchungen: 2"), QStringLiteral("Summe: 35,50 €"),
                   QStringLiteral(
                       "1 weitere Buchung bleibt offen und wird nicht exportiert: 1 fehlerhaft.")},
        TScopeCase{"TransfersUntilTodayIncludeToday", false, TOffeneBuchungenForm::scUntilToday, 0,
                   QStringLiteral("Anzahl der Buchungen: 1"), QStringLiteral("Summe: 10,00 €"),
                   QString()},
        TScopeCase{"TransfersUntilADayIncludeThatDay", false, TOffeneBuchungenForm::scUntilDate, 2,
                   QStringLiteral("Anzahl der Buchungen: 1"), QStringLiteral("Summe: 10,00 €"),
                   QStringLiteral(
                       "1 weitere Buchung bleibt offen und wird nicht exportiert: 1 fehlerhaft.")},
        TScopeCase{"AllDebits", true, TOffeneBuchungenForm::scAll, 0,
                   QStringLiteral("Anzahl der Buchungen: 1"), QStringLiteral("Summe: 40,00 €"),
                   QString()}),
    [](const ::testing::TestParamInfo<TScopeCase>& pInfo) { return pInfo.param.Name; });

TEST_F(OffeneBuchungenFormTest, EmptyChoiceDisablesOk)
{
    Form().show();
    Form().SetBookingKindDebit(true);
    // No debit falls on or before today, so the choice is empty: count 0 and OK disabled.
    Form().SetScope(TOffeneBuchungenForm::scUntilToday);
    EXPECT_EQ(QStringLiteral("Anzahl der Buchungen: 0"), Form().CountText());
    EXPECT_FALSE(Form().OkEnabled());
}

// The label names the dates the bank gets, each booking its own; a booking beyond the bank's
// window of days ahead is not among them, and the user is told before the export that it waits.
TEST_F(OffeneBuchungenFormTest, ExecutionDatesAreTheBookingsOwn)
{
    // Fern is 40 days ahead, far beyond Später's 13.
    TBooking far{QStringLiteral("Fern"), 500};
    far.DaysAhead = 40;
    InsertBooking(far);
    Form().show();
    const auto text = [](const QDate& pDate) { return pDate.toString(QStringLiteral("dd.MM.yyyy")); };
    // The range runs from Heute's day to Später's day 13; Fern's day does not appear in it.
    EXPECT_EQ(QStringLiteral("Ausführungsdatum: %1 bis %2")
                  .arg(text(Today()), text(Today().addDays(13))),
              Form().ExecutionDateText());
    const QString told = QStringLiteral("1 Buchung ist erst nach dem %1 fällig")
                             .arg(text(Today().addDays(15)));
    // Any one of the recorded messages may carry the notice; only its start is compared.
    EXPECT_TRUE(std::any_of(fDialogs->Calls().cbegin(), fDialogs->Calls().cend(),
                            [&told](const auto& pCall) { return pCall.Text.startsWith(told); }))
        << told.toStdString();
}

// The count is what the export writes; the bookings it holds back are counted apart with the
// reason, for a SEPA file (each booking its own date) and a DTAUS file (one date).
struct THeldBackCase
{
    const char* Name;
    bool Sepa;
    const char* Count;
    const char* Sum;
    const char* HeldBack;
};

class HeldBackTest : public OffeneBuchungenFormTest,
                     public ::testing::WithParamInterface<THeldBackCase>
{
};

TEST_P(HeldBackTest, CountIsWhatTheExportWrites)
{
    const THeldBackCase& row = GetParam();
    TBooking wrong{QStringLiteral("Falsch"), 700};
    // An IBAN that this case expects to be counted as faulty, alongside Null.
    wrong.IBAN = QStringLiteral("DE48100205002345678902");
    InsertBooking(wrong);
    TBooking far{QStringLiteral("Fern"), 500};
    far.DaysAhead = 40;
    InsertBooking(far);
    const qint64 unread = InsertBooking(TBooking(QStringLiteral("Unlesbar"), 300));
    // How the import stores a date it could not read.
    TQuorSqlQuery::Execute(
        Connection(), QStringLiteral("UPDATE Buchungen SET Datum = '1800-01-01' WHERE ID = :id"),
        {{QStringLiteral("id"), unread}});
    // Built directly instead of through Form(), so that each case sets its own SEPA flag before
    // show.
    fForm = std::make_unique<TOffeneBuchungenForm>(Connection(), nullptr);
    fForm->SetUseSEPA(row.Sepa);
    fForm->show();
    ASSERT_TRUE(fForm->CountChecked());
    EXPECT_EQ(QString::fromUtf8(row.Count), fForm->CountText());
    EXPECT_EQ(QString::fromUtf8(row.Sum), fForm->SumText());
    EXPECT_EQ(QString::fromUtf8(row.HeldBack), fForm->HeldBackText());
}

// SEPA writes Heute and Später (35,50 €) and holds back 4: Null and Falsch faulty, Fern not yet
// due, Unlesbar unread. DTAUS writes only Heute, so Später joins Fern as not yet due, giving 5.
INSTANTIATE_TEST_SUITE_P(
    Files, HeldBackTest,
    ::testing::Values(
        THeldBackCase{"Sepa", true, "Anzahl der Buchungen: 2", "Summe: 35,50 €",
                      "4 weitere Buchungen bleiben offen und werden nicht exportiert: 2 "
                      "fehlerhaft, 1 noch nicht fällig, 1 mit unlesbarem Ausführungsdatum."},
        // Only the booking due today goes into the file: the one due later waits.
        THeldBackCase{"Dtaus", false, "Anzahl der Buchungen: 1", "Summe: 10,00 €",
                      "5 weitere Buchungen bleiben offen und werden nicht exportiert: 2 "
                      "fehlerhaft, 2 noch nicht fällig, 1 mit unlesbarem Ausführungsdatum."}),
    [](const ::testing::TestParamInfo<THeldBackCase>& pInfo) { return pInfo.param.Name; });

TEST_F(OffeneBuchungenFormTest, AfterOkTheDataSetHoldsTheChosenBookingsByIdWithoutZeroAmounts)
{
    // With zero amounts left out, accept leaves Heute and Später, in the order of their ids.
    TGlobalOptions::GetInstance()->SetDruckLeereBetraege(false);
    Form().show();
    Form().accept();
    EXPECT_EQ((QList<qint64>{fToday, fLater}), Ids(Form().DataSet()));
    EXPECT_TRUE(Form().ShowAllBuchungen());
}

// The chosen bookings come by date; a click on a column title orders them by it. The choice, count
// and sum stay, and the export still takes them by id.
TEST_F(OffeneBuchungenFormTest, ColumnTitleOrdersTheListButNotTheExport)
{
    // Zero amounts are included, so Null shows in the list, while count and sum below still cover
    // only Heute and Später.
    TGlobalOptions::GetInstance()->SetDruckLeereBetraege(true);
    Form().show();
    TRecordSet& bookings = Form().DataSet();
    const auto click = [&](const char* pField) {
        Form().Grid().horizontalHeader()->sectionClicked(
            bookings.FieldIndex(QString::fromLatin1(pField)));
    };
    // By date at first: 0, 2 and 13 days ahead.
    EXPECT_EQ((QList<qint64>{fToday, fNothing, fLater}), Ids(bookings)) << "by date at first";
    click("Betrag");
    // By Betrag: 0, 1000 and 2550 cents.
    EXPECT_EQ((QList<qint64>{fNothing, fToday, fLater}), Ids(bookings));
    click("RcptName");
    // By RcptName: Heute, Null, Später alphabetically, and the current record returns to the first
    // row.
    EXPECT_EQ((QList<qint64>{fToday, fNothing, fLater}), Ids(bookings));
    EXPECT_EQ(0, bookings.RecNo());
    EXPECT_EQ(QStringLiteral("Anzahl der Buchungen: 2"), Form().CountText());
    EXPECT_EQ(QStringLiteral("Summe: 35,50 €"), Form().SumText());

    // Switching to debits shows only Einzug; switching back restores the transfers before accept.
    Form().SetBookingKindDebit(true);
    EXPECT_EQ((QList<qint64>{fDebit}), Ids(bookings));
    Form().SetBookingKindDebit(false);
    Form().accept();
    // Accept puts the data set back in id order, with Null included because the option is on.
    EXPECT_EQ((QList<qint64>{fToday, fLater, fNothing}), Ids(Form().DataSet()));
}

// A booking with more purpose lines than the file takes is reported when it is among those
// shown: a debit with them is not while the transfers are shown, a transfer is.
TEST_F(OffeneBuchungenFormTest, SurplusPurposeLinesAreReportedForShownBookingsOnly)
{
    // Scans every recorded message for the word that names surplus purpose lines.
    const auto warned = [this] {
        for (const auto& call : fDialogs->Calls())
            if (call.Text.contains(QStringLiteral("Verwendungszweckzeilen")))
                return true;
        return false;
    };
    const auto useFourthLine = [this](qint64 pId) {
        TQuorSqlQuery::Execute(
            Connection(),
            QStringLiteral("UPDATE Buchungen SET Vwz4 = 'Zeile 4' WHERE ID = %1").arg(pId));
    };
    // With three lines allowed, a text in Vwz4 is one line too many.
    TGlobalOptions::GetInstance()->SetAnzVwz(3);
    useFourthLine(fDebit);
    Form().show();
    EXPECT_FALSE(warned());
    // Reset so that the next Form() builds a new form that reads the changed booking.
    fForm.reset();
    useFourthLine(fLater);
    Form().show();
    EXPECT_TRUE(warned());
}

TEST_F(OffeneBuchungenFormTest, ZeroAmountsAreExportedWhenTheOptionsSaySo)
{
    // With the option on, Null is exported too and comes last by id.
    TGlobalOptions::GetInstance()->SetDruckLeereBetraege(true);
    Form().show();
    Form().accept();
    EXPECT_EQ((QList<qint64>{fToday, fLater, fNothing}), Ids(Form().DataSet()));
}

TEST_F(OffeneBuchungenFormTest, DebitsOfAnAccountWithDebitsOffFallBackToTransfers)
{
    // DebitType -1 for the main account makes the debit choice a misconfiguration the form
    // reports.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("DebitType"), -1);
    // "Abbrechen" of the misconfiguration message.
    fDialogs->Answer(mrFirstCustomButton + 1);
    Form().show();
    Form().SetBookingKindDebit(true);

    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Fehlerhafte Einstellungen"), fDialogs->Calls().first().Title);
    EXPECT_TRUE(fDialogs->Calls().first().Text.startsWith(
        QStringLiteral("Lastschriften sind in den Einstellungen deaktiviert.")));
    // The form stays on transfers, so Heute and Später are counted.
    EXPECT_FALSE(Form().AsLastschriften());
    EXPECT_EQ(QStringLiteral("Anzahl der Buchungen: 2"), Form().CountText());
}

TEST_F(OffeneBuchungenFormTest, PathWithInvalidCharactersIsNormalisedOnClose)
{
    // On accept each of '<' and '>' is replaced by '_'.
    Form().SetPathText(ExportFolder() + QStringLiteral("a<b>.xml"));
    Form().show();
    Form().accept();
    EXPECT_EQ(ExportFolder() + QStringLiteral("a_b_.xml"), Form().PathText());
}

TEST_F(OffeneBuchungenFormTest, PathNamingAFolderKeepsTheFileName)
{
    Form().SetPathText(ExportFolder() + QStringLiteral("lauf.xml"));
    Form().show();
    auto* edit = Form().findChild<TQuorPathEdit*>(QStringLiteral("EdDestination"));
    ASSERT_NE(nullptr, edit);
    // Setting only a folder keeps lauf.xml as the file name.
    edit->SetPath(Folder());
    EXPECT_EQ(Folder() + QStringLiteral("/lauf.xml"), Form().PathText());
}

TEST_F(OffeneBuchungenFormTest, BrowsedFolderKeepsTheFileName)
{
    Form().SetPathText(ExportFolder() + QStringLiteral("lauf.xml"));
    Form().show();
    auto* edit = Form().findChild<TQuorPathEdit*>(QStringLiteral("EdDestination"));
    ASSERT_NE(nullptr, edit);
    QString startedAt;
    // Runs when the folder browser opens modally: it records the folder the tree starts at,
    // selects Folder() and presses OK.
    WhenModalShows([&](QWidget* pWindow) {
        auto* tree = pWindow->findChild<QTreeView*>(QStringLiteral("FolderTree"));
        auto* model = static_cast<TNamespaceFolderModel*>(tree->model());
        startedAt = model->ItemIdList(tree->currentIndex())->Path();
        tree->setCurrentIndex(model->FindItemIdList(TQuorItemIdList::Create(Folder())));
        pWindow->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    edit->Button()->click();
    // The browser starts at the folder of the current path, without the file name.
    EXPECT_EQ(Folder() + QStringLiteral("/export"), startedAt);
    EXPECT_EQ(Folder() + QStringLiteral("/lauf.xml"), Form().PathText());
}
} // namespace

namespace
{
struct TCorrectionCase
{
    const char* Name;
    TModalResult Answer;
    bool Corrected;
    const char* HeldBack;
};

class ExecutionDateCorrectionTest : public OffeneBuchungenFormTest,
                                    public ::testing::WithParamInterface<TCorrectionCase>
{
};

TEST_P(ExecutionDateCorrectionTest, PastDatesAreMovedOnlyWhenTheUserAgrees)
{
    const TCorrectionCase& row = GetParam();
    TBooking late(QStringLiteral("Verspätet"), 1500);
    // Five days in the past, so showing the form offers to correct the date.
    late.DaysAhead = -5;
    const qint64 id = InsertBooking(late);
    fDialogs->Answer(row.Answer);
    Form().show();

    ASSERT_LE(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Ausführungstermin ungültig"), fDialogs->Calls().first().Title);
    // Only the first ten characters, the date part, are parsed as an ISO date.
    const QDate stored = QDate::fromString(
        TQuorSqlQuery::SelectValue(Connection(),
                                   QStringLiteral("SELECT Datum FROM Buchungen WHERE ID = :id"),
                                   {{QStringLiteral("id"), id}})
            .toString()
            .left(10),
        Qt::ISODate);
    // Agreeing moves the date to today; declining keeps it five days back.
    EXPECT_EQ(row.Corrected ? Today() : Today().addDays(-5), stored);
    // A date left as it was keeps its booking open; it is not counted among those written.
    EXPECT_EQ(QStringLiteral("Anzahl der Buchungen: %1").arg(row.Corrected ? 3 : 2),
              Form().CountText());
    EXPECT_EQ(QString::fromUtf8(row.HeldBack), Form().HeldBackText());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExecutionDateCorrectionTest,
    ::testing::Values(
        TCorrectionCase{"Correct", mrFirstCustomButton, true,
                        "1 weitere Buchung bleibt offen und wird nicht exportiert: 1 fehlerhaft."},
        TCorrectionCase{"KeepAsTheyAre", mrFirstCustomButton + 1, false,
                        "2 weitere Buchungen bleiben offen und werden nicht exportiert: 2 "
                        "fehlerhaft."}),
    [](const ::testing::TestParamInfo<TCorrectionCase>& pInfo) { return pInfo.param.Name; });
} // namespace

namespace
{
// A booking whose date could not be read keeps it whatever the user answers: it is never moved to
// a day nobody gave it, and the dialog says that it stays open until a date is typed.
struct TUnreadDateCase
{
    const char* Name;
    // Another booking dated in the past, so that the correction is offered.
    bool PastBooking;
    TModalResult Answer;
    // The title of the one window shown.
    const char* Title;
};

class UnreadExecutionDateTest : public OffeneBuchungenFormTest,
                                public ::testing::WithParamInterface<TUnreadDateCase>
{
protected:
    // The first ten characters of the stored Datum, the day in ISO form.
    QString StoredDay(qint64 pId)
    {
        return TQuorSqlQuery::SelectValue(
                   Connection(), QStringLiteral("SELECT Datum FROM Buchungen WHERE ID = :id"),
                   {{QStringLiteral("id"), pId}})
            .toString()
            .left(10);
    }
};

TEST_P(UnreadExecutionDateTest, IsNeverMovedAndTheDialogSaysItStaysOpen)
{
    const TUnreadDateCase& row = GetParam();
    TBooking unread(QStringLiteral("Unlesbar"), 384696);
    const qint64 unreadId = InsertBooking(unread);
    // The same date that HeldBackTest stores for a date the import could not read.
    TQuorSqlQuery::Execute(
        Connection(), QStringLiteral("UPDATE Buchungen SET Datum = '1800-01-01' WHERE ID = :id"),
        {{QStringLiteral("id"), unreadId}});
    qint64 pastId = 0;
    if (row.PastBooking)
    {
        TBooking past(QStringLiteral("Verspätet"), 1500);
        past.DaysAhead = -5;
        pastId = InsertBooking(past);
    }
    fDialogs->Answer(row.Answer);
    Form().show();

    // Exactly one window in each case, whether or not a correction is offered.
    ASSERT_EQ(1, fDialogs->CallCount());
    const auto call = fDialogs->Calls().first();
    EXPECT_EQ(QString::fromUtf8(row.Title), call.Title);
    EXPECT_TRUE(call.Text.contains(QStringLiteral(
        "1 Buchung hat ein Ausführungsdatum, das nicht gelesen werden konnte. Sie wird nicht "
        "korrigiert und nicht exportiert, sondern bleibt in \"Aktuelle Buchungen\", bis Sie dort "
        "ein Datum eintragen.")))
        << call.Text.toStdString();
    EXPECT_EQ(QStringLiteral("1800-01-01"), StoredDay(unreadId));
    // Compared only when a past booking was added; it is moved only on the agreeing answer.
    if (pastId)
        EXPECT_EQ(row.Answer == mrFirstCustomButton ? Today().toString(Qt::ISODate)
                                                    : Today().addDays(-5).toString(Qt::ISODate),
                  StoredDay(pastId));
}

// Alone, no correction is offered, the answer is mrOk and the one window shown has an empty title.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnreadExecutionDateTest,
    ::testing::Values(TUnreadDateCase{"WithPastDatesCorrected", true, mrFirstCustomButton,
                                      "Ausführungstermin ungültig"},
                      TUnreadDateCase{"WithPastDatesKept", true, mrFirstCustomButton + 1,
                                      "Ausführungstermin ungültig"},
                      TUnreadDateCase{"Alone", false, mrOk, ""}),
    [](const ::testing::TestParamInfo<TUnreadDateCase>& pInfo) { return pInfo.param.Name; });
} // namespace
