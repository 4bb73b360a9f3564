/*
 * Drives TMainFormActions against a test database seeded with four bookings and one mandate. The
 * main window is built only on first use. Every dialog is replaced, either by a callback hook on
 * the actions or by the scripted dialog service, whose recorded calls supply the error texts.
 * Results are read straight from the tables with SQL. Parameterized suites cover mandate type
 * choices, discount amounts and the fault list left by automatic correction. Helpers at the end
 * collect the action names of the classic menus and of the ribbon so the two can be compared.
 */
#include "app/actions/TMainFormActions.h"

#include "app/actions/TImportWizardLauncher.h"
#include "app/dialogs/TChangePurposeDlg.h"
#include "app/dialogs/TDiscountForm.h"
#include "app/dialogs/TFindReplaceDialog.h"
#include "app/editor/TBookingEditor.h"
#include "app/grid/TXDBGrid.h"
#include "app/mainform/TMainForm.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TDebug.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportLib.h"
#include "files/import/TImportSettings.h"
#include "files/ui/TErrorListForm.h"
#include "files/ui/TErrorListFrame.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageDB.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/controls/TQUOREdit.h"
#include "ui/controls/TQuorDBFilterEdit.h"
#include "ui/lists/TListViewEx.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace
{
// Open bookings of "Hauptkonto" in id order: Anna Abel, Bernd Bauer, Carl Clemens (a debit of
// mandate M-CARL-1); "Vereinskonto" holds Dora Dietz.
class MainFormActionsTest : public TAppDatabaseTest
{
protected:
    // The mandate is inserted before the debit that refers to it. The fourth booking goes to
    // another account, so counts filtered by account leave it out.
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        fAnna = InsertBooking(TBooking(QStringLiteral("Anna Abel"), 10000));
        fBernd = InsertBooking(TBooking(QStringLiteral("Bernd Bauer"), 20000));
        InsertMandate(QStringLiteral("M-CARL-1"), QStringLiteral("DE48100205002345678901"));
        TBooking debit{QStringLiteral("Carl Clemens"), 5000};
        debit.Debit = true;
        debit.MandateReference = QStringLiteral("M-CARL-1");
        fCarl = InsertBooking(debit);
        TBooking club{QStringLiteral("Dora Dietz"), 700};
        club.Account = QStringLiteral("Vereinskonto");
        InsertBooking(club);
    }
    void TearDown() override
    {
        // The window is destroyed before the base TearDown, and the launcher is reset to empty.
        // One test installs a launcher whose lambda captures a local list, and that lambda must
        // not outlive the test.
        fWindow.reset();
        TImportWizardLauncher::Install({});
        TAppDatabaseTest::TearDown();
    }

    TMainForm& Window()
    {
        // The window is built lazily, so a test can change options or rows before it exists. The
        // error-list hook records the entry count and deletes the errors instead of showing them.
        if (!fWindow)
        {
            fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
            Actions().OnShowErrorList = [this](TErrorListForm& pErrors) {
                fShownFaults = pErrors.Count();
                pErrors.DeleteAllImportErrors();
            };
        }
        return *fWindow;
    }
    TMainFormActions& Actions() { return Window().Actions(); }

    // Clears the grid selection, then selects whole rows by model index; Select({0, 2}) selects
    // the first and third rows. UpdateActions makes the actions' enabled state follow the new
    // selection.
    void Select(const QList<int>& pRows)
    {
        TXDBGrid& grid = Window().Grid();
        grid.clearSelection();
        for (int row : pRows)
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Actions().UpdateActions();
    }

    // The column name is pasted into the SQL text, so only fixed names from the tests belong here;
    // the id is bound.
    QVariant Column(qint64 pId, const QString& pColumn)
    {
        return TQuorSqlQuery::SelectValue(
            Connection(), QStringLiteral("SELECT %1 FROM Buchungen WHERE ID = :id").arg(pColumn),
            {{QStringLiteral("id"), pId}});
    }
    QString Day(qint64 pId, const QString& pColumn)
    {
        // Keeps the first ten characters, the date part of an ISO date or timestamp.
        return Column(pId, pColumn).toString().left(10);
    }
    QVariant MandateColumn(const QString& pColumn)
    {
        return TQuorSqlQuery::SelectValue(
            Connection(),
            QStringLiteral("SELECT %1 FROM Mandates WHERE mandate_ref = 'M-CARL-1'").arg(pColumn));
    }
    // Returns the texts of ShowError calls only, in the order they were made.
    QStringList ErrorTexts() const
    {
        QStringList texts;
        for (const auto& call : fDialogs->Calls())
            if (call.Kind == QLatin1String("ShowError"))
                texts << call.Text;
        return texts;
    }
    // Gives the same ISO form that Day returns, so the two can be compared as strings.
    static QString Iso(const QDate& pDate) { return pDate.toString(Qt::ISODate); }

    std::unique_ptr<TMainForm> fWindow;
    qint64 fAnna = 0, fBernd = 0, fCarl = 0;
    // -1 means the error list was never shown; 0 means it was shown empty.
    int fShownFaults = -1;
};

TEST_F(MainFormActionsTest, BulkDateChangeTouchesTheSelectedRowsOnlyAndRefusesThePast)
{
    // The first and third bookings; the second is left out on purpose.
    Select({0, 2});
    ASSERT_TRUE(Actions().Action(QStringLiteral("ActionChangeExecutionDates"))->isEnabled());
    // The first answer, yesterday, must be refused and the question asked again; the second answer
    // is stored. value() returns an invalid date if the dialog is asked a third time.
    QList<QDate> answers{Today().addDays(-1), Today().addDays(20)};
    int asked = 0;
    Actions().OnAskDate = [&](const QString& pCaption, const QString&, QDate& pDate) {
        EXPECT_EQ(QStringLiteral("Ausführungsdatum"), pCaption);
        pDate = answers.value(asked++);
        return true;
    };
    const QString before = Day(fBernd, QStringLiteral("Datum"));
    Actions().ChangeExecutionDates();
    EXPECT_EQ(2, asked);
    EXPECT_EQ(QStringList{QStringLiteral("Ein vergangenes Datum für Buchungen ist unzulässig")},
              ErrorTexts());
    // Both selected bookings get the accepted date.
    EXPECT_EQ(Iso(Today().addDays(20)), Day(fAnna, QStringLiteral("Datum")));
    EXPECT_EQ(Iso(Today().addDays(20)), Day(fCarl, QStringLiteral("Datum")));
    // The unselected booking keeps its date.
    EXPECT_EQ(before, Day(fBernd, QStringLiteral("Datum")));
    // The action must not leave the window in its exporting state.
    EXPECT_FALSE(Window().Exporting());
}

TEST_F(MainFormActionsTest, MandateDateOfTodayIsTakenAndTomorrowRefused)
{
    // Index 1 of the booking-type box is used for the mandate actions in these tests.
    Window().BookingTypeBox().setCurrentIndex(1);
    Select({0, 1, 2});
    ASSERT_TRUE(Actions().Action(QStringLiteral("ActionChangeSepaExecutionDates"))->isEnabled());
    // Tomorrow is refused with an error and today is accepted, so the date is asked for twice.
    QList<QDate> answers{Today().addDays(1), Today()};
    int asked = 0;
    Actions().OnAskDate = [&](const QString&, const QString&, QDate& pDate) {
        pDate = answers.value(asked++);
        return true;
    };
    Actions().ChangeSepaExecutionDates();
    EXPECT_EQ(2, asked);
    EXPECT_EQ(QStringList{QStringLiteral("Ein zukünftiges Datum für SEPA Mandate ist unzulässig")},
              ErrorTexts());
    EXPECT_EQ(Iso(Today()), Day(fCarl, QStringLiteral("SEPAMandateDate")));
    // The mandate's grant date in the Mandates table changes with the booking.
    EXPECT_EQ(Iso(Today()), MandateColumn(QStringLiteral("grant_date")).toString().left(10));
    // Transfers have no mandate to date.
    EXPECT_EQ(Iso(Today().addMonths(-1)), Day(fAnna, QStringLiteral("SEPAMandateDate")));
}

// One row per case. PainCode is written to the account's PAINVersionTransaction, Choice is the
// index returned from the Einzel/Erst/Folge list, and MultiBefore is the multi flag the mandate
// starts with. The expected values are the mandate's multi flag afterwards and whether its
// frst_date equals today.
struct TMandateTypeCase
{
    const char* Name;
    int PainCode;
    int Choice;
    bool MultiBefore;
    bool ExpectedMulti;
    // The expected first-debit date; empty for none.
    bool ExpectedFirstToday;
};

class MainFormMandateTypeTest : public MainFormActionsTest,
                                public ::testing::WithParamInterface<TMandateTypeCase>
{
};

TEST_P(MainFormMandateTypeTest, ChangesTheMandateAsThePainVersionRequires)
{
    // Each run is named after row.Name by the name generator of the instantiation.
    const TMandateTypeCase& row = GetParam();
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("PAINVersionTransaction"),
                    row.PainCode);
    // Updates every mandate row; the fixture holds only one.
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("UPDATE Mandates SET multi = :multi"),
                           {{QStringLiteral("multi"), row.MultiBefore}});
    Window().BookingTypeBox().setCurrentIndex(1);
    Select({2});
    // The returned index selects one of the three items checked below.
    Actions().OnAskChoice = [&](const QString&, const QString&, const QStringList& pItems) {
        EXPECT_EQ((QStringList{QStringLiteral("Einzel"), QStringLiteral("Erst"),
                               QStringLiteral("Folge")}),
                  pItems);
        return row.Choice;
    };
    Actions().ChangeSepaType();
    // multi is read as an integer, and any nonzero value counts as set.
    EXPECT_EQ(row.ExpectedMulti, MandateColumn(QStringLiteral("multi")).toInt() != 0);
    const QString first = MandateColumn(QStringLiteral("frst_date")).toString().left(10);
    // On failure the stored first date is printed to help diagnose.
    EXPECT_EQ(row.ExpectedFirstToday, first == Iso(Today())) << first.toStdString();
}

// The case names become the test names, so they must be valid and unique.
INSTANTIATE_TEST_SUITE_P(
    Choices, MainFormMandateTypeTest,
    ::testing::Values(
        // A mandate never used keeps no first date with the older versions...
        TMandateTypeCase{"FirstUnderPain2LeavesAnUnusedMandate", 33, 1, true, true, false},
        // ...and is used from today with the version without first debits.
        TMandateTypeCase{"FirstUnderPain3SetsToday", 13, 1, true, true, true},
        TMandateTypeCase{"FollowingSetsToday", 33, 2, true, true, true},
        // A single-use mandate is stored as recurring first and then made single again.
        TMandateTypeCase{"SingleStaysSingleWithoutFirstDate", 33, 0, false, false, false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Two rows are selected; only the second of three visible purpose lines is typed in.
TEST_F(MainFormActionsTest, PurposeLinesLeftEmptyKeepTheStoredLine)
{
    TGlobalOptions::GetInstance()->SetAnzVwz(3);
    Select({0, 1});
    Actions().OnShowPurposeDialog = [](TChangePurposeDlg& pDialog) {
        EXPECT_EQ(3, pDialog.VisibleLines());
        pDialog.VwzEdits()[1]->setText(QStringLiteral("NEUE ZEILE 2"));
        pDialog.accept();
        EXPECT_EQ(14, pDialog.PurposesList().size());
        // Returning Accepted lets the action apply the dialog's lines.
        return int(QDialog::Accepted);
    };
    Actions().ChangePurpose();
    for (qint64 id : {fAnna, fBernd})
    {
        // The empty first line leaves the stored first line as it was, while the filled second
        // line replaces it.
        EXPECT_EQ(QStringLiteral("Rechnung 4711"), Column(id, QStringLiteral("Vwz1")).toString());
        EXPECT_EQ(QStringLiteral("NEUE ZEILE 2"), Column(id, QStringLiteral("Vwz2")).toString());
    }
    // The unselected third booking gets no second line.
    EXPECT_TRUE(Column(fCarl, QStringLiteral("Vwz2")).toString().isEmpty());
}

// Gross empty means the gross field is left as the dialog filled it. ExpectedCents is the net
// amount the booking should then hold.
struct TDiscountCase
{
    const char* Name;
    QString Gross;
    qint64 ExpectedCents;
};

class MainFormDiscountTest : public MainFormActionsTest,
                             public ::testing::WithParamInterface<TDiscountCase>
{
};

TEST_P(MainFormDiscountTest, TakesTheNetAmountAndAppendsTheDiscountPurpose)
{
    // Window() is called first so the record set is open before it is moved to the first booking.
    Window();
    fDatamod->BetterADODataSetBuchungen().MoveTo(0);
    // The current booking holds 10000 cents. A 2 percent discount on it gives 9800; with a gross
    // of 50,00 entered, its net of 4900 is added, giving 14900.
    Actions().OnShowDiscountDialog = [&](TDiscountForm& pDialog) {
        EXPECT_EQ(Currency::FromCents(10000), pDialog.Betrag());
        if (!GetParam().Gross.isEmpty())
            pDialog.BruttoEd->setText(GetParam().Gross);
        pDialog.SkontoEd->setText(QStringLiteral("2"));
        pDialog.accept();
        return pDialog.result();
    };
    Actions().Skonto();
    // Betrag is compared with cents times 100, so the column stores hundredths of a cent.
    EXPECT_EQ(GetParam().ExpectedCents * 100, Column(fAnna, QStringLiteral("Betrag")).toLongLong());
    EXPECT_EQ(QStringLiteral("Rechnung 4711"), Column(fAnna, QStringLiteral("Vwz1")).toString());
    // Vwz1 stays as it was and the discount note starts the second purpose line.
    EXPECT_EQ(QStringLiteral("Brutto"), Column(fAnna, QStringLiteral("Vwz2")).toString().left(6));
    // The discount rate typed in is kept in the global options.
    EXPECT_EQ(2.0, TGlobalOptions::GetInstance()->Skonto());
}

// The gross amount uses a decimal comma.
INSTANTIATE_TEST_SUITE_P(
    Amounts, MainFormDiscountTest,
    ::testing::Values(TDiscountCase{"UnchangedGrossGivesTheNetAmount", {}, 9800},
                      // Another invoice paid with the same booking: its net amount is added.
                      TDiscountCase{"ChangedGrossIsAdded", QStringLiteral("50,00"), 14900}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// With "No" the three open bookings of the main account remain.
TEST_F(MainFormActionsTest, DeleteAllAsksAndOnAnEmptyListDeletesWithoutAsking)
{
    fDialogs->Answer(mrNo);
    Actions().DeleteAllOpenBookingsAsked();
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto "
                                      "AND Offen = 1")));
    fDialogs->Answer(mrYes);
    Actions().DeleteAllOpenBookingsAsked();
    // With "Yes" the main account is emptied, while the other account's booking remains.
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto")));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto"),
                       QStringLiteral("Vereinskonto")));
    EXPECT_EQ(QStringLiteral("0 Buchungen 0,00 €"), Window().SummaryText());

    // The third call finds no bookings and must finish without asking anything, so the call count
    // does not move.
    const int questions = fDialogs->CallCount();
    Actions().DeleteAllOpenBookingsAsked();
    EXPECT_EQ(questions, fDialogs->CallCount());
}

// Window() opens the record set before it is moved to the second booking.
TEST_F(MainFormActionsTest, MarkAsDoneMovesAValidBookingAndRefusesAFaultyOne)
{
    Window();
    TRecordSet& bookings = fDatamod->BetterADODataSetBuchungen();
    bookings.MoveTo(1);
    Actions().MarkAsDone();
    EXPECT_EQ(QStringLiteral("Benutzer"),
              Column(fBernd, QStringLiteral("Ausfuehrungsart")).toString());
    EXPECT_EQ(0, Column(fBernd, QStringLiteral("Offen")).toInt());
    // The finished booking leaves the open bookings, so the record set drops from three rows to
    // two.
    EXPECT_EQ(2, bookings.RecordCount());

    // An invalid account number makes the first booking faulty. The requery lets the record set
    // see the change made through SQL.
    TQuorSqlQuery::Execute(Connection(),
                           QStringLiteral("UPDATE Buchungen SET EmpfaengerKtoNr = 'DE00123' "
                                          "WHERE ID = :id"),
                           {{QStringLiteral("id"), fAnna}});
    fDatamod->DoBuchungsRequery();
    bookings.MoveTo(0);
    Actions().MarkAsDone();
    // The refused booking stays open and exactly one error is shown.
    EXPECT_EQ(1, Column(fAnna, QStringLiteral("Offen")).toInt());
    EXPECT_EQ(QStringList{QStringLiteral("Ungültige Buchungen können nicht als \"ausgeführt\" "
                                         "markiert werden.")},
              ErrorTexts());
}

// The database refuses a menu action's work (a drive gone, a file made read-only): the user is
// told once that the program ends, and it ends; what fails after that is not reported again.
TEST_F(MainFormActionsTest, ADatabaseErrorInAMenuActionEndsTheProgram)
{
    Window();
    fDatamod->BetterADODataSetBuchungen().MoveTo(1);
    // query_only makes SQLite refuse every write. The scope guard lifts it again even when an
    // assertion ends the test early, so TearDown can still write.
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("PRAGMA query_only = 1"));
    const auto writable = qScopeGuard(
        [this] { TQuorSqlQuery::Execute(Connection(), QStringLiteral("PRAGMA query_only = 0")); });

    // Triggered through the QAction rather than called directly, so the action's own error
    // handling is part of the test.
    Actions().Action(QStringLiteral("ActionMarkAsDone"))->trigger();
    // The message comes once the action has unwound.
    QCoreApplication::processEvents();
    const QStringList errors = ErrorTexts();
    ASSERT_EQ(1, errors.size()) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors.first().startsWith(
        QStringLiteral("Es ist ein Fehler beim Zugriff auf die Datenbank aufgetreten.")));
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("Remitra wird beendet.")));
    EXPECT_TRUE(TApplicationHelper::Terminated());
    // The failed write leaves the booking open.
    EXPECT_EQ(1, Column(fBernd, QStringLiteral("Offen")).toInt());

    // A second try after the program has been told to end adds no second message.
    Actions().Action(QStringLiteral("ActionMarkAsDone"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(1, ErrorTexts().size());
}

TEST_F(MainFormActionsTest, SearchWrapsAndReplaceAllRespectsLetterCase)
{
    // Two second purpose lines that differ in letter case: all capitals on the first booking,
    // mixed case with more text on the third.
    TQuorSqlQuery::Execute(Connection(),
                           QStringLiteral("UPDATE Buchungen SET Vwz2 = 'MIETE' "
                                          "WHERE ID = :id"),
                           {{QStringLiteral("id"), fAnna}});
    TQuorSqlQuery::Execute(Connection(),
                           QStringLiteral("UPDATE Buchungen SET Vwz2 = 'Miete Mai' "
                                          "WHERE ID = :id"),
                           {{QStringLiteral("id"), fCarl}});
    Window();
    // Requery so the record set sees the values written through SQL.
    fDatamod->DoBuchungsRequery();
    TRecordSet& bookings = fDatamod->BetterADODataSetBuchungen();
    // The search starts from the second row.
    bookings.MoveTo(1);
    QStringList shown;
    Actions().OnShowMatch = [&](const QString& pField, int, int) { shown << pField; };
    ASSERT_TRUE(Actions().FindNextBooking(QStringLiteral("miete"), false));
    // The first match after the start row is on the third row.
    EXPECT_EQ(2, bookings.RecNo());
    // From the last row the search goes on at the first.
    ASSERT_TRUE(Actions().FindNextBooking(QStringLiteral("miete"), false));
    // The next search wraps to the first row. OnShowMatch records the matched field name each
    // time.
    EXPECT_EQ(0, bookings.RecNo());
    EXPECT_EQ((QStringList{QStringLiteral("Vwz2"), QStringLiteral("Vwz2")}), shown);
    // Text found in no booking returns false.
    EXPECT_FALSE(Actions().FindNextBooking(QStringLiteral("Zahnarzt"), false));

    fDialogs->Answer(mrYes);
    // Only the occurrence that matches the case exactly is replaced; the capitalised one stays.
    Actions().ReplaceInAllBookings(QStringLiteral("Miete"), QStringLiteral("Pacht"), false);
    EXPECT_EQ(QStringLiteral("MIETE"), Column(fAnna, QStringLiteral("Vwz2")).toString());
    EXPECT_EQ(QStringLiteral("Pacht Mai"), Column(fCarl, QStringLiteral("Vwz2")).toString());
}

// Bernd's booking carries account number and bank code and an execution date in the past; the
// rules turn them into IBAN and BIC and the next possible date.
class MainFormAutocorrectTest : public MainFormActionsTest
{
protected:
    void SetUp() override
    {
        MainFormActionsTest::SetUp();
        // A date three days back and an account number with a bank code give the rules something
        // to correct.
        TQuorSqlQuery::Execute(
            Connection(),
            QStringLiteral("UPDATE Buchungen SET EmpfaengerKtoNr = '532013000', EmpfaengerBLZ = "
                           "'37040044', Datum = :past WHERE ID = :id"),
            {{QStringLiteral("past"), Today().addDays(-3)}, {QStringLiteral("id"), fBernd}});
    }
};

TEST_F(MainFormAutocorrectTest, ShowsTheChangesAndStoresThemOnlyWhenConfirmed)
{
    Window();
    QList<TBookingCorrection> shown;
    // Saves the proposed corrections and declines them, so nothing may be stored.
    Actions().OnConfirmCorrections = [&](const QList<TBookingCorrection>& pCorrections) {
        shown = pCorrections;
        return false;
    };
    Actions().AutocorrectOpenBookings();
    EXPECT_EQ(QStringLiteral("532013000"),
              Column(fBernd, QStringLiteral("EmpfaengerKtoNr")).toString());
    QStringList fields;
    // Collects the changed field names of the one booking that was made correctable.
    for (const TBookingCorrection& booking : std::as_const(shown))
        if (booking.ID == fBernd)
            for (const auto& change : booking.Changes)
                fields << change.Field;
    EXPECT_TRUE(fields.contains(QStringLiteral("Datum")));
    EXPECT_TRUE(fields.contains(QStringLiteral("EmpfaengerKtoNr")));
    EXPECT_TRUE(fields.contains(QStringLiteral("EmpfaengerBLZ")));

    // Accepting this time stores the corrections.
    Actions().OnConfirmCorrections = [](const QList<TBookingCorrection>&) { return true; };
    Actions().AutocorrectOpenBookings();
    EXPECT_EQ(QStringLiteral("DE89370400440532013000"),
              Column(fBernd, QStringLiteral("EmpfaengerKtoNr")).toString());
    EXPECT_EQ(QStringLiteral("COBADEFFXXX"),
              Column(fBernd, QStringLiteral("EmpfaengerBLZ")).toString());
    // ISO dates compare correctly as strings, so this checks the date is today or later.
    EXPECT_GE(Day(fBernd, QStringLiteral("Datum")), Iso(Today()));
    // The error list is shown but empty once everything could be corrected.
    EXPECT_EQ(0, fShownFaults);
}

TEST_F(MainFormAutocorrectTest, ABookingTheRulesCannotRepairStaysAndItsFaultsAreListed)
{
    // An invalid account number that the rules cannot repair.
    TQuorSqlQuery::Execute(Connection(),
                           QStringLiteral("UPDATE Buchungen SET EmpfaengerKtoNr = 'DE00123' "
                                          "WHERE ID = :id"),
                           {{QStringLiteral("id"), fAnna}});
    Window();
    Actions().OnConfirmCorrections = [](const QList<TBookingCorrection>&) { return true; };
    Actions().AutocorrectOpenBookings();
    EXPECT_EQ(QStringLiteral("DE00123"),
              Column(fAnna, QStringLiteral("EmpfaengerKtoNr")).toString());
    // The faulty booking keeps its value and shows up in the error list, while the other booking
    // is still corrected.
    EXPECT_GT(fShownFaults, 0);
    EXPECT_EQ(QStringLiteral("DE89370400440532013000"),
              Column(fBernd, QStringLiteral("EmpfaengerKtoNr")).toString());
}

// What "Alle automatisch korrigieren" leaves in the error list: one line per fault still there,
// naming the booking by its payee and amount, whichever of its records has the fault.
struct TFaultListCase
{
    const char* Name;
    // Run before the correction; :anna is Anna's booking.
    const char* Change;
    // "fault|IBAN|BIC|booking"
    QStringList Lines;
};

class AutocorrectFaultListTest : public MainFormActionsTest,
                                 public ::testing::WithParamInterface<TFaultListCase>
{
};

TEST_P(AutocorrectFaultListTest, NamesEachBookingAndWhatIsStillWrong)
{
    // The row's SQL runs with :anna bound to the first booking's id.
    const TFaultListCase& row = GetParam();
    TQuorSqlQuery::Execute(Connection(), QString::fromUtf8(row.Change),
                           {{QStringLiteral("anna"), fAnna}});
    Window();
    QStringList lines;
    // Each top-level item of the list becomes its first four column texts joined by "|"; the
    // errors are then deleted.
    Actions().OnShowErrorList = [&lines](TErrorListForm& pErrors) {
        pErrors.Update();
        const QTreeWidget* view = pErrors.ErrorListFrame()->ErrorListView();
        for (int i = 0; i < view->topLevelItemCount(); ++i)
        {
            QStringList columns;
            for (int column = 0; column < 4; ++column)
                columns << view->topLevelItem(i)->text(column);
            lines << columns.join(u'|');
        }
        pErrors.DeleteAllImportErrors();
    };
    Actions().OnConfirmCorrections = [](const QList<TBookingCorrection>&) { return true; };
    // Answers the question asked before the correction runs.
    fDialogs->Answer(mrYes);
    Actions().Action(QStringLiteral("ActionAutocorrectAllOpenBookings"))->trigger();
    // Sorted so the order of the list does not matter; each case must give its Lines already
    // sorted.
    lines.sort();
    EXPECT_EQ(row.Lines, lines);
}

// The IBAN and BIC columns, with the separator that comes before the booking column.
const QString cAnnaIBAN = QStringLiteral("DE48100205002345678901|BFSWDE33BER|");

INSTANTIATE_TEST_SUITE_P(
    Faults, AutocorrectFaultListTest,
    ::testing::Values(
        // The only open fault is a date nobody could read: the list holds it, and the date stays.
        TFaultListCase{"UnreadableDate",
                       "UPDATE Buchungen SET Datum = '1800-01-01' WHERE ID = :anna",
                       {"Das Ausführungsdatum wurde nicht erkannt. Die Buchung bleibt offen und "
                        "wird erst exportiert, wenn das Datum korrigiert ist.|" +
                        cAnnaIBAN + "Anna Abel, 100,00 €"}},
        // Name and IBAN are there: the booking is not "empty", its amount and purpose are
        // missing.
        TFaultListCase{
            "NoPurposeAndNoAmount",
            "UPDATE Buchungen SET Betrag = 0, Vwz1 = NULL WHERE ID = :anna",
            {"Der Betrag ist ungültig.|" + cAnnaIBAN + "Anna Abel, 0,00 €",
             "Es wurde kein Verwendungszweck angegeben.|" + cAnnaIBAN + "Anna Abel, 0,00 €"}},
        // A one-off mandate used before: its faults name the debit, not the mandate's reference.
        TFaultListCase{"MandateFault",
                       "UPDATE Mandates SET multi = 0, frst_date = '2029-12-01' WHERE mandate_ref "
                       "= 'M-CARL-1'",
                       {"Die Mandatsreferenz ist ungültig.|" + cAnnaIBAN + "Carl Clemens, 50,00 €",
                        "Nur Mehrfachmandate können wieder verwendet werden.|" + cAnnaIBAN +
                            "Carl Clemens, 50,00 €"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The whole road: the question, the preview that says what it leaves, the list afterwards; a
// date that could not be read is never given one.
TEST_F(MainFormAutocorrectTest, AnUnreadableDateStaysAndThePreviewAndTheListSaySo)
{
    TQuorSqlQuery::Execute(
        Connection(), QStringLiteral("UPDATE Buchungen SET Datum = '1800-01-01' WHERE ID = :id"),
        {{QStringLiteral("id"), fAnna}});
    Window();
    // With no confirmation hook the real preview dialog opens modally. WhenModalShows reads its
    // labels and clicks the save button.
    Actions().OnConfirmCorrections = nullptr;
    QString previewText;
    WhenModalShows([&previewText](QWidget* pWindow) {
        for (const QLabel* label : pWindow->findChildren<QLabel*>())
            previewText += label->text();
        for (QPushButton* button : pWindow->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Änderungen &speichern"))
                button->click();
    });
    fDialogs->Answer(mrYes);
    Actions().Action(QStringLiteral("ActionAutocorrectAllOpenBookings"))->trigger();

    // The preview counts the booking it cannot correct; on failure its full text is printed.
    EXPECT_TRUE(previewText.contains(QStringLiteral("1 weitere Buchung kann nicht automatisch "
                                                    "korrigiert werden")))
        << previewText.toStdString();
    // The unreadable date is never replaced.
    EXPECT_EQ(QStringLiteral("1800-01-01"), Day(fAnna, QStringLiteral("Datum")));
    EXPECT_EQ(QStringLiteral("DE89370400440532013000"),
              Column(fBernd, QStringLiteral("EmpfaengerKtoNr")).toString());
    // Exactly the one fault with the date is left in the list.
    EXPECT_EQ(1, fShownFaults);
}

TEST_F(MainFormActionsTest, TheBackupOpensAsADatabaseAndANewerOneIsRefusedOnRestore)
{
    Window();
    const QString copy = Folder() + QStringLiteral("/sicherung.db");
    // The scripted file dialog answers with the copy's path.
    fDialogs->AnswerFileName(copy);
    Actions().BackupAccessDB();
    {
        // The copy opens as the program opens its database, and holds the bookings.
        TDatabaseConnection backup(copy);
        // The copy holds all four bookings, the other account's included.
        EXPECT_EQ(4, TQuorSqlQuery::SelectValue(backup.Database(),
                                                QStringLiteral("SELECT COUNT(*) FROM Buchungen"))
                         .toInt());
        // Raising the version inside the copy makes it look newer than the program's database. The
        // block closes the connection before the restore.
        TQuorSqlQuery::Execute(
            backup.Database(),
            QStringLiteral("UPDATE MetaInformation SET DBVersion = DBVersion + 1"));
    }

    // Deleting a booking makes a restore that went through detectable.
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("DELETE FROM Buchungen WHERE ID = :id"),
                           {{QStringLiteral("id"), fAnna}});
    fDialogs->Answer(mrYes);
    fDialogs->AnswerFileName(copy);
    // The question is answered "Yes"; the refusal is followed by a second error that the restore
    // failed.
    Actions().RestoreAccessDB(true);
    const QStringList errors = ErrorTexts();
    ASSERT_EQ(2, errors.size());
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("Die Datenbank wurde mit einer neueren Version")));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Die Anwendungsdatenbank konnte nicht")));
    // The previous database stays in use.
    EXPECT_TRUE(TDatamod::GetInstance().IsConnected());
    // Two of three open bookings remain, so the deleted row did not come back.
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto "
                                      "AND Offen = 1")));
    EXPECT_EQ(2, fDatamod->BetterADODataSetBuchungen().RecordCount());
}

TEST_F(MainFormActionsTest, RestoreRunForADamagedDatabaseAsksNoQuestionFirst)
{
    Window();
    // An empty file name ends the restore at the file prompt.
    fDialogs->AnswerFileName(QString());
    Actions().RestoreAccessDB(false);
    ASSERT_EQ(1, fDialogs->CallCount());
    // With false the action goes straight to the file prompt; no question comes first.
    EXPECT_EQ(QStringLiteral("PromptForFileNames"), fDialogs->Calls()[0].Kind);
}

TEST_F(MainFormActionsTest, TheDebugSwitchAppendsItsMarkOnceHoweverOftenItIsPressed)
{
    // The debug mode is switched off first, so the first press is the one that switches it on.
    TDebug::SetActive(false);
    Window().setWindowTitle(QStringLiteral("Remitra"));
    Actions().EnableDebug();
    Actions().EnableDebug();
    // The suffix appears once after two presses.
    EXPECT_EQ(QStringLiteral("Remitra - DEBUG MODE"), Window().windowTitle());
    EXPECT_EQ(mlDebug, TGlobalOptions::GetInstance()->MessageLevel());
}

TEST_F(MainFormActionsTest, RibbonAndClassicMenuTakeTurns)
{
    // The ribbon is created and the classic menu bar hidden; switching back shows the bar again.
    Actions().ApplyRibbonLayout(true);
    ASSERT_TRUE(Actions().Ribbon());
    EXPECT_TRUE(Actions().RibbonShown());
    EXPECT_TRUE(Window().findChild<QMenuBar*>()->isHidden());
    EXPECT_TRUE(Actions().Action(QStringLiteral("ActionSEPAFile"))->isEnabled());
    Actions().ApplyRibbonLayout(false);
    EXPECT_FALSE(Actions().RibbonShown());
    EXPECT_FALSE(Window().findChild<QMenuBar*>()->isHidden());
}

// The named actions a menu offers, its submenus included; recent imports have no name.
void CollectMenu(const QMenu& pMenu, QStringList& pNames)
{
    // Submenus are collected recursively. Separators and actions without an object name are
    // skipped.
    for (QAction* action : pMenu.actions())
        if (action->menu())
            CollectMenu(*action->menu(), pNames);
        else if (!action->isSeparator() && !action->objectName().isEmpty())
            pNames << action->objectName();
}

QStringList ClassicMenuActions(TMainForm& pWindow)
{
    QStringList names;
    // Assumes each entry of the menu bar has a menu.
    for (QAction* entry : pWindow.findChild<QMenuBar*>()->actions())
        CollectMenu(*entry->menu(), names);
    return names;
}

QStringList RibbonActions(QTabWidget& pRibbon)
{
    QStringList names;
    // A ribbon action counts once for each tool button bound to it.
    for (int tab = 0; tab < pRibbon.count(); ++tab)
        for (const QToolButton* button : pRibbon.widget(tab)->findChildren<QToolButton*>())
            if (button->defaultAction())
                names << button->defaultAction()->objectName();
    // The application menu's entries are collected like a classic menu.
    if (auto* application =
            pRibbon.findChild<QToolButton*>(QStringLiteral("RibbonApplicationMenu")))
        CollectMenu(*application->menu(), names);
    return names;
}

// Every action of the menus is in the ribbon too, each once in either; so is each of the
// actions the program's parts added after the menus were first laid out.
TEST_F(MainFormActionsTest, MenusAndRibbonOfferTheSameActionsOnce)
{
    // The option makes the DTA send action part of both layouts.
    TGlobalOptions::GetInstance()->SetShowHBCIDTAButton(true);
    // The classic names are collected before the ribbon is applied.
    const QStringList classic = ClassicMenuActions(Window());
    Actions().ApplyRibbonLayout(true);
    const QStringList ribbon = RibbonActions(*Actions().Ribbon());

    // Neither layout may offer an action twice.
    for (const QStringList& names : {classic, ribbon})
    {
        QStringList once = names;
        once.removeDuplicates();
        EXPECT_EQ(names.size(), once.size()) << names.join(u' ').toStdString();
    }
    QStringList sortedClassic = classic;
    QStringList sortedRibbon = ribbon;
    sortedClassic.sort();
    sortedRibbon.sort();
    // Sorted copies compare the two sets regardless of order.
    EXPECT_EQ(sortedClassic, sortedRibbon);
    // Actions that must be in the ribbon, listed by name.
    for (const char* name : {"ACheckForUpdate", "ASendSEPA", "AHBCI", "ASaldo", "AJustSendSEPAFile",
                             "ActionAccountWizard", "ASaveDTA", "ReSave", "APrint", "DruckListe",
                             "DuplicateBuchungAction", "ActionSmartPaste", "ActionAddTemplate",
                             "ABLZ", "ATemplates", "AQuit"})
        EXPECT_TRUE(ribbon.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(QStringLiteral("Bearbeiten"), Actions().Ribbon()->tabText(0));
}

TEST_F(MainFormActionsTest, EnteringTheEditorBringsBackTheRibbonsFirstPage)
{
    Actions().ApplyRibbonLayout(true);
    // The window is shown and made active so focus changes produce focus events.
    Window().show();
    QApplication::setActiveWindow(&Window());
    Window().activateWindow();
    QApplication::processEvents();
    QTabWidget& ribbon = *Actions().Ribbon();
    ribbon.setCurrentIndex(3);
    Window().Grid().setFocus();
    QApplication::processEvents();
    // Focus on the grid leaves the chosen tab alone.
    EXPECT_EQ(3, ribbon.currentIndex());
    Window().Editor().NameEdit().setFocus();
    QApplication::processEvents();
    // Focus in the editor's name field switches back to the first tab.
    EXPECT_EQ(0, ribbon.currentIndex());
}

TEST_F(MainFormActionsTest, DTASendIsOfferedOnlyWhenTheOptionAsksForIt)
{
    TGlobalOptions::GetInstance()->SetShowHBCIDTAButton(false);
    QAction* dta = Window().FindAction(QStringLiteral("AHBCI"));
    // The option hides the action, and UpdateActions keeps it disabled as well.
    EXPECT_FALSE(dta->isVisible());
    Actions().UpdateActions();
    EXPECT_FALSE(dta->isEnabled());
}

// The window's print action is named for the booking the editor shows, and the editor's own
// print action prints through it.
TEST_F(MainFormActionsTest, PrintActionIsNamedForTheEditorsBookingType)
{
    QAction* print = Window().FindAction(QStringLiteral("APrint"));
    Window().Editor().AdjustEditorToBookingType(btTransfer);
    EXPECT_EQ(QStringLiteral("Übe&rweisungsträger bedrucken"), print->text());
    // DebitType is changed for the account. DestroyInstance drops the account singleton so the new
    // value is read again.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("DebitType"), 3);
    TCurrentAccount::DestroyInstance();
    Window().Editor().AdjustEditorToBookingType(btDebit);
    EXPECT_EQ(QStringLiteral("Lastschriftmandat drucken"), print->text());
    EXPECT_EQ(QStringLiteral("Drucken eines SEPA-Mandats für Firmenlastschriften"),
              print->toolTip());
}

TEST_F(MainFormActionsTest, HelpTopicsOpenTheirOwnPages)
{
    QStringList opened;
    // Records only the last path segment of each page opened.
    Actions().OnOpen = [&](const QString& pPage) { opened << pPage.section(u'/', -1); };
    for (int context : {1, 2, 110, TDiscountForm::cHelpContext})
        Actions().ShowHelpTopic(context);
    // Each context number opens the page of the same number; the discount form's context opens
    // 40.html.
    EXPECT_EQ((QStringList{QStringLiteral("1.html"), QStringLiteral("2.html"),
                           QStringLiteral("110.html"), QStringLiteral("40.html")}),
              opened);
}

TEST_F(MainFormActionsTest, RecentImportsFillTheSplitButtonsAndTheApplicationMenu)
{
    const QString path = Folder() + QStringLiteral("/mitglieder.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file with one header line, so the stored import settings point at a file that exists.
    file.write("Name;IBAN;Betrag\r\n");
    file.close();
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFileType(ftFile);
    settings->SetFilePath(path);
    TStorageDB::GetInstance()->InsertOrUpdateImportSettings(
        TImportLib::GetXMLStringForImportSettings(*settings), ftFile, path);

    Actions().ApplyRibbonLayout(true);
    Actions().UpdateRecentlyUsedMenuEntries();
    // One file-type entry and none for SEPA; nullopt, meaning all types, gives the same list as
    // ftFile.
    EXPECT_EQ(1, Actions().RecentCaptions(ftFile).size());
    EXPECT_TRUE(Actions().RecentCaptions(ftSEPA).isEmpty());
    EXPECT_EQ(Actions().RecentCaptions(ftFile), Actions().RecentCaptions(std::nullopt));

    // A deleted file leaves the lists at the next refresh.
    ASSERT_TRUE(QFile::remove(path));
    Actions().UpdateRecentlyUsedMenuEntries();
    // After the file is removed, the next refresh drops it from both lists.
    EXPECT_TRUE(Actions().RecentCaptions(ftFile).isEmpty());
    EXPECT_TRUE(Actions().RecentCaptions(std::nullopt).isEmpty());
}

TEST_F(MainFormActionsTest, SearchOpensItsDialogOnlyAfterTheClick)
{
    Actions().Action(QStringLiteral("ABuchungSuchen"))->trigger();
    // The dialog comes from a delayed procedure, not from inside the click.
    EXPECT_FALSE(Actions().FindDialog());
    // Events are processed until the delayed call has created the dialog.
    RunEventsUntil([this] { return Actions().FindDialog() != nullptr; });
    ASSERT_TRUE(Actions().FindDialog());
    EXPECT_TRUE(Actions().FindDialog()->isVisible());
    EXPECT_TRUE(Actions().FindDialog()->FindText().isEmpty());
}

TEST_F(MainFormActionsTest, TypedImportsOpenTheWizardOnTheSourcePageWithTheirType)
{
    // No launcher is installed yet, so the typed import starts disabled.
    EXPECT_FALSE(Actions().Action(QStringLiteral("AImportDTA"))->isEnabled());
    QList<QPair<TFileType, TImportWizardStart>> runs;
    // The fake launcher records each file type and start page and returns true without opening
    // anything.
    TImportWizardLauncher::Install([&](QWidget*, const std::shared_ptr<IImportSettings>& pSettings,
                                       TImportWizardStart pStart) {
        runs.append({pSettings->GetFileType(), pStart});
        EXPECT_EQ(QStringLiteral("Hauptkonto"), pSettings->GetSelectedAccount());
        return true;
    });
    // The actions are updated again after the launcher is installed, which enables the typed
    // import.
    Actions().UpdateActions();
    ASSERT_TRUE(Actions().Action(QStringLiteral("AImportDTA"))->isEnabled());
    Actions().Action(QStringLiteral("AImportDTA"))->trigger();
    Actions().Action(QStringLiteral("ActionImportDB"))->trigger();
    Actions().Action(QStringLiteral("ActionImportWizard"))->trigger();
    // The three actions give three runs: a DTA import on the source page, a database import, and
    // the general wizard on its first page.
    ASSERT_EQ(3, runs.size());
    EXPECT_EQ(ftDTA, runs[0].first);
    EXPECT_EQ(TImportWizardStart::SourcePage, runs[0].second);
    EXPECT_EQ(ftDBConnection, runs[1].first);
    EXPECT_EQ(TImportWizardStart::FirstPage, runs[2].second);

    // A recent entry whose stored settings are gone says so.
    Actions().OpenRecentImport(QStringLiteral("/nirgends.csv"));
    // A recent entry with no stored settings gives an error and starts no wizard, so the run count
    // stays at three.
    EXPECT_TRUE(ErrorTexts().value(0).startsWith(
        QStringLiteral("Es ist ein Fehler beim Wiederherstellen der alten Import-Einstellungen")));
    EXPECT_EQ(3, runs.size());
}
} // namespace
