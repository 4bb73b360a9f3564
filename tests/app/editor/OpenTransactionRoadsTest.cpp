// Every road of the editor and of the window's actions ends with no database transaction open:
// an open one makes the next road's fail ("cannot start a transaction within a transaction"),
// and what it holds is work the user believes saved. Each road starts after a faulty booking
// was saved, which keeps the editor's booking marked as changed.
#include "app/actions/TMainFormActions.h"
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/ui/TErrorListForm.h"
#include "payments/storage/TDatamod.h"
#include "tests/app/editor/EditorTestSupport.h"
#include "ui/controls/TQuorDBFilterEdit.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

namespace
{
// Declared ahead because TRoad's function takes the fixture before the class is defined.
class OpenTransactionRoadsTest;

// One road per instance: Name names the test, Run performs the road on the fixture.
struct TRoad
{
    const char* Name;
    std::function<void(OpenTransactionRoadsTest&)> Run;
};

class OpenTransactionRoadsTest : public TEditorTest, public testing::WithParamInterface<TRoad>
{
public:
    // Open bookings are inserted before the window is built. Then every question the actions could
    // ask is answered: corrections confirmed, listed faults counted and cleared, dates set 20 days
    // ahead, the export dialog accepted.
    void SetUp() override
    {
        TEditorTest::SetUp();
        InsertOpenBookings();
        Window();
        Actions().OnConfirmCorrections = [](const QList<TBookingCorrection>&) { return true; };
        Actions().OnShowErrorList = [this](TErrorListForm& pErrors) {
            fActionFaults += pErrors.Count();
            pErrors.DeleteAllImportErrors();
        };
        Actions().OnAskDate = [](const QString&, const QString&, QDate& pDate) {
            pDate = Today().addDays(20);
            return true;
        };
        Window().OnShowExportDialog = [](TOffeneBuchungenForm& pDialog) {
            pDialog.show();
            pDialog.accept();
            return int(QDialog::Accepted);
        };
    }

    // Public wrappers, because the lambdas in the instantiation are outside the class and cannot
    // reach TEditorTest's protected members.
    TMainFormActions& Actions() { return Window().Actions(); }
    void Run(const QString& pAction) { Trigger(pAction); }
    void Answer(TModalResult pAnswer) { fDialogs->Answer(pAnswer); }
    TBookingEditor& TheEditor() { return Editor(); }
    TMainForm& MainWindow() { return Window(); }

    // A new booking with an account number that cannot be read, saved with "Kontrollieren und
    // speichern": it is stored and listed as faulty, and stays changed in the editor.
    void SaveFaultyBooking()
    {
        // Fields are focused directly rather than by Tab. "DE00123" cannot be read, so saving
        // stores the booking and lists it as faulty.
        Trigger(QStringLiteral("ANewBooking"));
        Editor().NameEdit().setFocus();
        Type(QStringLiteral("Elif Şahin"));
        Editor().AccountEdit().setFocus();
        Type(QStringLiteral("DE00123"));
        Editor().AmountEdit().setFocus();
        Type(QStringLiteral("10,00"));
        Trigger(QStringLiteral("ACheckAndSave"));
    }

    // Beginning a transaction fails while one is open; on success it is rolled back at once to
    // leave nothing behind. Any other failure to begin is counted as open too.
    static bool TransactionOpen()
    {
        QSqlDatabase database = Connection();
        if (!database.transaction())
            return true;
        database.rollback();
        return false;
    }

    // Only ShowError calls are kept, for the check for messages about transactions.
    QStringList Errors() const
    {
        QStringList texts;
        for (const auto& call : fDialogs->Calls())
            if (call.Kind == QLatin1String("ShowError"))
                texts << call.Text;
        return texts;
    }

    // The faults the actions listed.
    int fActionFaults = 0;

private:
    // The data module's own connection, so a transaction the program left open shows up here.
    static QSqlDatabase Connection() { return TDatamod::GetInstance().Connection(); }
};

// The preconditions are asserted before the road runs: the booking was listed as faulty, it is
// still changed in the editor, and no transaction is open.
TEST_P(OpenTransactionRoadsTest, LeavesNoTransactionOpen)
{
    SaveFaultyBooking();
    ASSERT_GT(fErrorListShown, 0) << "the booking was not saved as faulty";
    ASSERT_TRUE(Editor().TransactionChanged());
    ASSERT_FALSE(TransactionOpen());

    GetParam().Run(*this);

    EXPECT_FALSE(TransactionOpen());
    EXPECT_TRUE(Errors().filter(QStringLiteral("transaction")).isEmpty())
        << Errors().join(u'\n').toStdString();
}

// Roads that ask a question queue their Yes before running.
INSTANTIATE_TEST_SUITE_P(
    Roads, OpenTransactionRoadsTest,
    testing::Values(
        TRoad{"CorrectAll",
              [](OpenTransactionRoadsTest& pTest) {
                  // Yes answers the confirmation that correcting all open bookings asks for.
                  pTest.Answer(mrYes);
                  pTest.Run(QStringLiteral("ActionAutocorrectAllOpenBookings"));
                  // The saved booking's account number is beyond repair and listed.
                  EXPECT_GT(pTest.fActionFaults, 0);
              }},
        TRoad{"CorrectCurrent",
              [](OpenTransactionRoadsTest& pTest) {
                  pTest.Actions().AutocorrectCurrentBooking();
              }},
        TRoad{"SaveAgain",
              [](OpenTransactionRoadsTest& pTest) { pTest.Run(QStringLiteral("ACheckAndSave")); }},
        TRoad{"MoveToAnotherRow",
              [](OpenTransactionRoadsTest& pTest) { pTest.Actions().Navigate(0); }},
        TRoad{"NewBooking",
              [](OpenTransactionRoadsTest& pTest) { pTest.Run(QStringLiteral("ANewBooking")); }},
        TRoad{"Duplicate",
              [](OpenTransactionRoadsTest& pTest) {
                  pTest.Run(QStringLiteral("DuplicateBuchungAction"));
              }},
        TRoad{"SaveAsTemplate",
              [](OpenTransactionRoadsTest& pTest) {
                  pTest.Run(QStringLiteral("ActionAddTemplate"));
              }},
        TRoad{"Delete",
              [](OpenTransactionRoadsTest& pTest) {
                  pTest.Answer(mrYes);
                  pTest.Run(QStringLiteral("ADeleteBooking"));
              }},
        TRoad{"MarkAsDone",
              [](OpenTransactionRoadsTest& pTest) {
                  // Moves to row 0 first, then marks it done.
                  pTest.Actions().Navigate(0);
                  pTest.Actions().MarkAsDone();
              }},
        TRoad{"ChangeDates",
              [](OpenTransactionRoadsTest& pTest) { pTest.Actions().ChangeExecutionDates(); }},
        TRoad{"ReplaceAll",
              [](OpenTransactionRoadsTest& pTest) {
                  pTest.Answer(mrYes);
                  pTest.Actions().ReplaceInAllBookings(QStringLiteral("Rechnung"),
                                                       QStringLiteral("Beleg"), false);
              }},
        TRoad{"DeleteAll",
              [](OpenTransactionRoadsTest& pTest) {
                  pTest.Answer(mrYes);
                  pTest.Actions().DeleteAllOpenBookings();
              }},
        TRoad{"SEPAFile",
              [](OpenTransactionRoadsTest& pTest) { pTest.MainWindow().ActionSEPAFileExecute(); }},
        TRoad{"LeaveTheWindow",
              [](OpenTransactionRoadsTest& pTest) { pTest.TheEditor().SaveBeforeLeaving(); }}),
    [](const testing::TestParamInfo<TRoad>& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
