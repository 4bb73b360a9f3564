/*
 * Drives THistoryForm against the test database to check its bookings history tab and its mandates
 * tab: which bookings are listed, filtering by account and by text, sorting by column title,
 * copying, export, deletion, reopening, the mandate cleaner and the mandate actions. Dialog
 * answers are queued on fDialogs before the step that asks for them, in the order they will be
 * used, and fDialogs->Calls records each question asked. Children are looked up by object name
 * through Find. MandateTabTest adds five mandates whose references repeat, by case or exactly.
 */
#include "app/history/THistoryForm.h"

#include "app/grid/TXDBGrid.h"
#include "core/options/TQuorGlobalOptions.h"
#include "core/options/TSerializableDictionary.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/support/ScreenshotTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

namespace
{
class HistoryFormTest : public TAppDatabaseTest
{
protected:
    // Inserts a booking marked as no longer open, which puts it in the history. It returns what
    // InsertBooking returns.
    qint64 Done(const QString& pName, qint64 pCents = 10000, bool pDebit = false)
    {
        TBooking booking(pName, pCents);
        booking.Open = false;
        booking.Debit = pDebit;
        return InsertBooking(booking);
    }

    // The auto-execute mode is set before show, and the cleaner's questions have already been
    // asked when Show returns. Answers for an automatic action must therefore be queued before
    // Show is called.
    std::unique_ptr<THistoryForm> Show(TAutoExecute pAutoExecute = aeNone, bool pMandates = false)
    {
        auto form = std::make_unique<THistoryForm>(Connection());
        form->SetAutoExecute(pAutoExecute);
        if (pMandates)
            form->ShowMandatesTab();
        form->show();
        QApplication::processEvents();
        return form;
    }

    // When the child is missing, a failure is recorded and nullptr is returned. Callers
    // dereference the result directly.
    template <typename T> static T* Find(THistoryForm& pForm, const char* pName)
    {
        T* found = pForm.findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(found, nullptr) << pName;
        return found;
    }

    int Mandates() { return Count(QStringLiteral("SELECT COUNT(*) FROM Mandates")); }
    // The references are read in insertion order, by id, so the result shows which duplicates the
    // cleaner kept.
    QStringList MandateReferences()
    {
        QStringList references;
        TQuorSqlQuery query(Connection());
        query.Exec(QStringLiteral("SELECT mandate_ref FROM Mandates ORDER BY id"));
        while (query.Next())
            references << query.Value(0).toString();
        return references;
    }
};

// Of the four bookings only the two done ones of the current account are listed. The open booking
// and the done booking of Vereinskonto are left out.
TEST_F(HistoryFormTest, ShowsTheCurrentAccountsHistoryWithoutOpenBookings)
{
    Done(QStringLiteral("Erledigt 1"));
    Done(QStringLiteral("Erledigt 2"));
    InsertBooking(TBooking(QStringLiteral("Noch offen")));
    TBooking other(QStringLiteral("Anderes Konto"));
    other.Open = false;
    other.Account = QStringLiteral("Vereinskonto");
    InsertBooking(other);
    auto form = Show();
    EXPECT_EQ(form->HistoryDataSet().RecordCount(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Buchungshistorie"));

    // Another account chosen in the list shows its history.
    Find<QCheckBox>(*form, "CBAccount")->setChecked(true);
    auto* accounts = Find<QListWidget>(*form, "LBAccounts");
    accounts->clearSelection();
    EXPECT_FALSE(Find<QAction>(*form, "ActionFilter")->isEnabled());
    EXPECT_FALSE(Find<QAction>(*form, "ActionResetFilter")->isEnabled());
    // Selecting the account is enough to re-read the history, without triggering the filter: the
    // count is already 1 right afterwards.
    accounts->findItems(QStringLiteral("Vereinskonto"), Qt::MatchExactly)
        .first()
        ->setSelected(true);
    EXPECT_TRUE(Find<QAction>(*form, "ActionFilter")->isEnabled());
    EXPECT_EQ(form->HistoryDataSet().RecordCount(), 1);

    Find<QCheckBox>(*form, "CBAccount")->setChecked(false);
    // The search text differs in case from the stored name and still finds exactly that booking.
    Find<QLineEdit>(*form, "edt_historysuch")->setText(QStringLiteral("erledigt 2"));
    Find<QAction>(*form, "ActionFilter")->trigger();
    EXPECT_EQ(form->HistoryDataSet().RecordCount(), 1);
}

// A click on a column title orders the history by it, a second one the other way round; a filter
// applied afterwards keeps that order.
TEST_F(HistoryFormTest, ColumnTitleOrdersTheHistoryBothWays)
{
    Done(QStringLiteral("Mittag"), 500);
    Done(QStringLiteral("Anfang"), 9000);
    Done(QStringLiteral("ende"), 100);
    auto form = Show();
    TRecordSet& history = form->HistoryDataSet();
    const auto names = [&history] {
        QStringList result;
        for (int row = 0; row < history.RecordCount(); ++row)
            result << history.RowValue(row, history.FieldIndex(QStringLiteral("EmpfaengerName")))
                          .toString();
        return result;
    };
    const auto click = [&](const char* pField) {
        form->HistoryGrid().horizontalHeader()->sectionClicked(
            history.FieldIndex(QString::fromLatin1(pField)));
    };
    // The first click sorts ascending.
    click("EmpfaengerName");
    // Names in the database's order, without regard to case.
    EXPECT_EQ(QStringList({"Anfang", "ende", "Mittag"}), names());
    click("EmpfaengerName");
    EXPECT_EQ(QStringList({"Mittag", "ende", "Anfang"}), names());
    // A click on a different column starts ascending again, here by amount: 100, 500, 9000. The
    // cursor is expected on row 0 after the sort.
    click("Betrag");
    EXPECT_EQ(QStringList({"ende", "Mittag", "Anfang"}), names());
    EXPECT_EQ(0, history.RecNo());

    // ende holds no "a" and is filtered out. The remaining two keep the amount order.
    Find<QLineEdit>(*form, "edt_historysuch")->setText(QStringLiteral("a"));
    Find<QAction>(*form, "ActionFilter")->trigger();
    EXPECT_EQ(QStringList({"Mittag", "Anfang"}), names());
}

TEST_F(HistoryFormTest, SurplusPurposeColumnsAreHiddenAndNotExported)
{
    // With 3 purpose lines, "id" and Vwz4 through Vwz14 are ignored, which gives 1 + 11 = 12
    // columns. At 14 lines only "id" remains. This changes a global option, and the test sets it
    // back to 14 at the end.
    TGlobalOptions::GetInstance()->SetAnzVwz(3);
    THistoryForm form(Connection());
    EXPECT_EQ(form.IgnoreCols().size(), 12);
    EXPECT_EQ(form.IgnoreCols().first(), QStringLiteral("id"));
    EXPECT_EQ(form.IgnoreCols().last(), QStringLiteral("Vwz14"));
    TGlobalOptions::GetInstance()->SetAnzVwz(14);
    EXPECT_EQ(THistoryForm(Connection()).IgnoreCols(), QStringList{QStringLiteral("id")});
}

TEST_F(HistoryFormTest, CopiesTheSelectionAsATextTable)
{
    Done(QStringLiteral("Bäckerei Sonnenschein"), 10000);
    Done(QStringLiteral("Stadtwerke Musterstadt mit langem Namen"), 123456);
    Done(QStringLiteral("Nicht gewählt"), 1);
    auto form = Show();
    TXDBGrid& grid = form->HistoryGrid();
    // Row 0 is selected first and row 1 is added to it. The third booking stays unselected and
    // must not appear in the copy.
    grid.selectRow(0);
    grid.selectionModel()->select(grid.model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Find<QAction>(*form, "ActionCopy")->trigger();
    // Columns are padded to the width of their title, but longer values such as the long name or
    // the IBAN are neither cut nor used to widen the column. Amounts are right-aligned, and every
    // line ends in CRLF. The date and account values come from the TBooking defaults.
    const QString expected = QStringLiteral(
        "| Datum    | Name                        | Kto.Nr.    | BLZ      | Verwendungszweck      "
        "      | Betrag     |\r\n"
        "+----------+-----------------------------+------------+----------+----------------------"
        "-------+------------+\r\n"
        "| 09.01.30 | Bäckerei Sonnenschein       | DE48100205002345678901 | BFSWDE33BER | "
        "Rechnung 4711               |   100,00 € |\r\n"
        "| 09.01.30 | Stadtwerke Musterstadt mit langem Namen | DE48100205002345678901 | "
        "BFSWDE33BER | Rechnung 4711               |  1234,56 € |\r\n");
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

TEST_F(HistoryFormTest, ExportsAllRowsOrTheSelectedOnes)
{
    for (int i = 0; i < 4; ++i)
        Done(QStringLiteral("Zeile %1").arg(i));
    auto form = Show();
    // Queues the file name for the save dialog, triggers the export and reads the file back. Empty
    // parts are dropped when splitting on CRLF, so a trailing line break adds no line.
    const auto exportedLines = [&](const QString& pName) {
        const QString path = Folder() + u'/' + pName;
        fDialogs->AnswerFileName(path);
        Find<QAction>(*form, "ActionExport")->trigger();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << pName.toStdString();
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    // A single selected row counts only as the cursor, so all four rows plus the title line are
    // exported, which gives 5 lines.
    form->HistoryGrid().selectRow(0);
    // The header line and every row: one selected row is only the cursor.
    const QStringList all = exportedLines(QStringLiteral("alle.csv"));
    EXPECT_EQ(all.size(), 5);
    EXPECT_FALSE(all.first().contains(QStringLiteral("Verwendungszweck 4")));
    // With row 2 added to row 0, two rows are selected, so the title line and the two rows give 3
    // lines.
    form->HistoryGrid().selectionModel()->select(form->HistoryGrid().model()->index(2, 0),
                                                 QItemSelectionModel::Select |
                                                     QItemSelectionModel::Rows);
    EXPECT_EQ(exportedLines(QStringLiteral("auswahl.csv")).size(), 3);
    // After the export, the last question asked reports success in its title or in its text.
    EXPECT_TRUE(fDialogs->Calls().last().Text.contains(QStringLiteral("erfolgreich")) ||
                fDialogs->Calls().last().Title.contains(QStringLiteral("erfolgreich")));
}

TEST_F(HistoryFormTest, DeletesTheSelectedBookingsAfterTheQuestion)
{
    for (int i = 0; i < 150; ++i)
        Done(QStringLiteral("Zeile %1").arg(i));
    Done(QStringLiteral("Bleibt"));
    auto form = Show();
    // Every row is selected and then row 150, the last one inserted, is deselected. After the
    // answer No nothing is deleted; after Yes the 150 selected rows are gone and the selection is
    // empty.
    form->HistoryGrid().selectAll();
    form->HistoryGrid().selectionModel()->select(form->HistoryGrid().model()->index(150, 0),
                                                 QItemSelectionModel::Deselect |
                                                     QItemSelectionModel::Rows);
    fDialogs->Answer(mrNo);
    Find<QAction>(*form, "ActionDelete")->trigger();
    EXPECT_EQ(form->HistoryDataSet().RecordCount(), 151);
    fDialogs->Answer(mrYes);
    Find<QAction>(*form, "ActionDelete")->trigger();
    EXPECT_EQ(form->HistoryDataSet().RecordCount(), 1);
    EXPECT_EQ(form->HistoryDataSet().AsString(QStringLiteral("EmpfaengerName")),
              QStringLiteral("Bleibt"));
    EXPECT_TRUE(form->HistoryGrid().SelectedRows().isEmpty());
}

TEST_F(HistoryFormTest, DebitsAreNotReopenedIntoAnAccountWithoutDebits)
{
    Done(QStringLiteral("Beitrag"), 5000, true);
    auto form = Show();
    form->HistoryGrid().selectAll();
    // A debit reopened into Vereinskonto causes exactly one message about debits being disabled,
    // and no booking is opened again.
    form->ReopenSelectedBookings(QStringLiteral("Vereinskonto"));
    ASSERT_EQ(fDialogs->CallCount(), 1);
    const auto call = fDialogs->Calls().first();
    EXPECT_TRUE((call.Title + call.Text).contains(QStringLiteral("Lastschriften deaktiviert")));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1")), 0);
}

TEST_F(HistoryFormTest, ReopeningForgetsAStoredCancelAndMovesTheBookings)
{
    Done(QStringLiteral("Miete"));
    Done(QStringLiteral("Strom"));
    auto answers = TQuorGlobalOptions::Instance()->DoNotAskAgainList();
    // Stores Cancel as the remembered answer to the reopen question. The question is still asked
    // once and answered Yes, so the stored answer is not used. Both bookings are opened in
    // Vereinskonto and leave the history.
    answers->AddOrSetValue(QStringLiteral("ConfirmReopenBookingsFromHistory"), drCancel);
    auto form = Show();
    form->HistoryGrid().selectAll();
    fDialogs->Answer(mrYes);
    form->ReopenSelectedBookings(QStringLiteral("Vereinskonto"));
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(
        fDialogs->Calls().first().Title,
        QStringLiteral("Möchten Sie die 2 ausgewählten Buchungen wirklich wiederherstellen?"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1 AND KontoID = "
                                   ":konto"),
                    QStringLiteral("Vereinskonto")),
              2);
    EXPECT_EQ(form->HistoryDataSet().RecordCount(), 0);
}

// Adds five mandates with one IBAN: ABC-1 and abc-1 differ only in case, XYZ appears twice, and
// EINZELN once.
class MandateTabTest : public HistoryFormTest
{
protected:
    void SetUp() override
    {
        HistoryFormTest::SetUp();
        for (const char* reference : {"ABC-1", "abc-1", "XYZ", "XYZ", "EINZELN"})
            InsertMandate(QString::fromLatin1(reference), QStringLiteral("DE35100205003456789012"));
    }
};

TEST_F(MandateTabTest, CleanerKeepsTheChosenMandateAndSkips)
{
    // Keep the second "abc-1"; skip "XYZ".
    fDialogs->Answer(mrFirstCustomButton + 1);
    // Custom buttons are counted from mrFirstCustomButton: 0 is Mandat 1, 1 is Mandat 2 and 2 is
    // Überspringen. So ABC-1 is deleted and abc-1 kept, and both XYZ remain. EINZELN has no
    // duplicate and is never asked about, which leaves four references.
    fDialogs->Answer(mrFirstCustomButton + 2);
    auto form = Show(aeMandateCleaner);
    EXPECT_EQ(form->PageControl().currentWidget()->objectName(),
              QStringLiteral("TabSheetMandates"));
    const auto calls = fDialogs->Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Title, QStringLiteral("Mandatsreferenz ABC-1"));
    EXPECT_EQ(calls[0].CustomButtons,
              (QStringList{QStringLiteral("Mandat 1"), QStringLiteral("Mandat 2"),
                           QStringLiteral("Überspringen")}));
    // The question text names the creditor from the fixture.
    EXPECT_TRUE(calls[0].Text.contains(Creditor()));
    EXPECT_EQ(MandateReferences(), (QStringList{QStringLiteral("abc-1"), QStringLiteral("XYZ"),
                                                QStringLiteral("XYZ"), QStringLiteral("EINZELN")}));
    EXPECT_EQ(form->MandatesDataSet().RecordCount(), 4);
}

TEST_F(MandateTabTest, ClosingTheCleanerDeletesNothing)
{
    // Closing the first question ends the cleaner: there is no second question for XYZ, and all
    // five mandates remain.
    fDialogs->Answer(mrClose);
    auto form = Show(aeMandateCleaner);
    EXPECT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(Mandates(), 5);
}

TEST_F(MandateTabTest, ColumnTitleOrdersTheMandatesAndTheOrderOutlivesAnotherChoice)
{
    auto form = Show(aeNone, true);
    TRecordSet& mandates = form->MandatesDataSet();
    const int reference = mandates.FieldIndex(QStringLiteral("mandate_ref"));
    const auto references = [&] {
        QStringList result;
        for (int row = 0; row < mandates.RecordCount(); ++row)
            result << mandates.RowValue(row, reference).toString();
        return result;
    };
    // Two clicks on the same title give descending order. ABC-1 and abc-1 keep their insertion
    // order relative to each other.
    form->MandatesGrid().horizontalHeader()->sectionClicked(reference);
    form->MandatesGrid().horizontalHeader()->sectionClicked(reference);
    EXPECT_EQ(QStringList({"XYZ", "XYZ", "EINZELN", "ABC-1", "abc-1"}), references());
    // Another choice of mandates reads them again, in the order the title chose.
    Find<QRadioButton>(*form, "MandatesAll_RadioButton")->click();
    EXPECT_EQ(QStringList({"XYZ", "XYZ", "EINZELN", "ABC-1", "abc-1"}), references());
}

TEST_F(MandateTabTest, FirstMandateChangeIsBlockedForAllMandatesUnderVersion3)
{
    // SEPA version 3.0 with SEPA debits.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("PAINVersionTransaction"), 13);
    // With the current account writing version 3.0, the first-use change is hidden for its own
    // mandates. For all mandates it is visible but disabled, and its tooltip points to the other
    // two choices.
    auto form = Show(aeNone, true);
    form->MandatesGrid().selectRow(0);
    QAction* first = form->FRSTAction();
    // The current account writes version 3.0, so the change is hidden for its own mandates.
    EXPECT_FALSE(first->isVisible());
    Find<QRadioButton>(*form, "MandatesAll_RadioButton")->click();
    form->MandatesGrid().selectRow(0);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(first->toolTip().contains(QStringLiteral("\"Mandate dieses Kontos\" oder "
                                                         "\"Mandate aktueller Buchungen\".")));
}

TEST_F(MandateTabTest, TypeChangesAndDeletionFollowTheSelection)
{
    auto form = Show(aeNone, true);
    ASSERT_EQ(form->MandatesDataSet().RecordCount(), 5);
    form->MandatesGrid().selectRow(4);
    // Each action asks first and is answered Yes. OOFF leaves exactly one mandate with multi 0.
    // RCUR sets multi 1 and a first-use date on one mandate, which the grid shows as "Ja" while
    // row 0 shows "Nein".
    fDialogs->Answer(mrYes);
    Find<QAction>(*form, "UpdateMandatesSetOOFF")->trigger();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE multi = 0")), 1);

    form->MandatesGrid().selectRow(4);
    fDialogs->Answer(mrYes);
    Find<QAction>(*form, "UpdateMandateSetRCUR")->trigger();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE multi = 1 AND frst_date "
                                   "IS NOT NULL")),
              1);
    const QAbstractItemModel* model = form->MandatesGrid().model();
    const int used = form->MandatesDataSet().FieldIndex(QStringLiteral("frst_date"));
    EXPECT_EQ(model->index(4, used).data().toString(), QStringLiteral("Ja"));
    EXPECT_EQ(model->index(0, used).data().toString(), QStringLiteral("Nein"));

    // Deleting the last mandate selects the new last one.
    form->MandatesGrid().selectRow(4);
    fDialogs->Answer(mrYes);
    Find<QAction>(*form, "ActionMandatesDelete")->trigger();
    EXPECT_EQ(Mandates(), 4);
    EXPECT_EQ(form->MandatesGrid().SelectedRows(), QList<int>{3});
}

TEST_F(MandateTabTest, TheHiddenKeyPushesTheExpiryDate)
{
    auto form = Show(aeNone, true);
    form->MandatesGrid().selectRow(0);
    fDialogs->Answer(mrYes);
    // Ctrl+Shift+Alt+G is sent to the form with row 0 selected. Exactly one question names the
    // date 36 months ahead in dd.MM.yyyy form, and after the answer Yes exactly one mandate
    // carries that expiry date.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_G,
                  Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(form.get(), &key);
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Title.contains(
                    QDate::currentDate().addMonths(36).toString(QStringLiteral("dd.MM.yyyy"))) ||
                fDialogs->Calls().first().Text.contains(
                    QDate::currentDate().addMonths(36).toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_EQ(TQuorSqlQuery::SelectValue(
                  Connection(),
                  QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE expiry_date = :expiry"),
                  {{QStringLiteral("expiry"), QDate::currentDate().addMonths(36)}})
                  .toInt(),
              1);
}

TEST_F(MandateTabTest, FilterFindsReferencesWithoutRegardToCase)
{
    auto form = Show(aeNone, true);
    // The filter applies as the text changes, without any action being triggered. "abc" matches
    // ABC-1 and abc-1, and clearing the text shows all five again.
    Find<QLineEdit>(*form, "EdFilter2")->setText(QStringLiteral("abc"));
    EXPECT_EQ(form->MandatesDataSet().RecordCount(), 2);
    Find<QLineEdit>(*form, "EdFilter2")->clear();
    EXPECT_EQ(form->MandatesDataSet().RecordCount(), 5);
    // MandateCellText gives a placeholder for an empty name and turns the given first-use date
    // value into "Nein".
    EXPECT_EQ(THistoryForm::MandateCellText(QStringLiteral("EmpfaengerName"), QVariant()),
              QStringLiteral("<KEINE BUCHUNG VERFÜGBAR>"));
    EXPECT_EQ(
        THistoryForm::MandateCellText(QStringLiteral("frst_date"), QStringLiteral("30.12.1899")),
        QStringLiteral("Nein"));
}

// Renders both tabs for a look by eye; skipped unless REMITRA_SCREENSHOT_DIR names the folder.
using HistoryScreenshots = TScreenshotTest<HistoryFormTest>;

TEST_F(HistoryScreenshots, BothTabs)
{
    const QStringList names{
        QStringLiteral("Bäckerei Sonnenschein"), QStringLiteral("Stadtwerke Musterstadt"),
        QStringLiteral("Müller & Söhne Logistik"), QStringLiteral("Dr. Jürgen Weißmann")};
    // The amounts are 1999, 14344, 26689 and 39034, and only the fourth booking is a debit. Every
    // booking is then given the reference MANDAT-001 so that the mandates tab shows a booking.
    for (int i = 0; i < names.size(); ++i)
        Done(names[i], 1999 + i * 12345, i == 3);
    InsertMandate(QStringLiteral("MANDAT-001"), QStringLiteral("DE48100205002345678901"));
    InsertMandate(QStringLiteral("MANDAT-002"), QStringLiteral("DE35100205003456789012"));
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("UPDATE Buchungen SET "
                                                        "SEPAMandateReference = 'MANDAT-001'"));
    auto form = Show();
    form->HistoryGrid().selectRow(1);
    // The bookings tab is captured with row 1 selected, then the mandates tab is shown and
    // captured.
    SaveScreenshot(*form, fFolder, QStringLiteral("history-bookings"));
    form->ShowMandatesTab();
    SaveScreenshot(*form, fFolder, QStringLiteral("history-mandates"));
}
} // namespace
