/*
 * Tests the main window over a seeded test database: the fixture inserts open bookings plus one
 * closed one, builds the window on first use, and reads the grid's recipient names through the
 * bookings record set. The tests check the window's first state, account switching both by call
 * and through the combo box, and that the help pages name only actions and shortcuts the window
 * has. Most of the file follows the SEPA export path. It replaces the export dialog through
 * OnShowExportDialog and the message dialogs through the scripted service fDialogs, then checks
 * the written file, the exit code, the messages shown and which bookings stay open.
 */
#include "app/mainform/TMainForm.h"

#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/grid/TXDBGrid.h"
#include "core/cmdline/TExitCode.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/TestEnvironment.h"
#include "ui/progress/TProgressDialog.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace
{
class MainFormTest : public TAppDatabaseTest
{
protected:
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        // The exit code is read through a static getter, so it is reset here. Codes such as 402 or
        // 501 then come only from the test that runs.
        TExitCode::Set(0);
        InsertOpenBookings();
        // A closed booking of 900 cents. The open-bookings grid and summary must leave it out, so
        // "Emil Ernst" never shows among the grid names.
        TBooking done{QStringLiteral("Emil Ernst"), 900};
        done.Open = false;
        InsertBooking(done);
    }
    void TearDown() override
    {
        // The window was built on *fDatamod and *fAssets, so it is destroyed before the base
        // fixture's teardown runs.
        fWindow.reset();
        TAppDatabaseTest::TearDown();
    }

    TMainForm& Window()
    {
        // Built on first use, after SetUp and after any inserts a test makes itself, so the grid
        // loads them too. For example, "Fritz Fehler" is inserted before the first call to
        // Window().
        if (!fWindow)
            fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
        return *fWindow;
    }

    // Takes the row count from the grid's model but the names from the bookings record set at the
    // same row index. It relies on both showing the same rows in the same order.
    QStringList GridNames()
    {
        QStringList names;
        TRecordSet& set = fDatamod->BetterADODataSetBuchungen();
        for (int row = 0; row < Window().Grid().model()->rowCount(); ++row)
            names << set.RowValue(row, set.FieldIndex(QStringLiteral("EmpfaengerName"))).toString();
        return names;
    }

    std::unique_ptr<TMainForm> fWindow;
};

// The help tells the user which button to press and its keys; a button it names must be one the
// window has, with those keys.
TEST_F(MainFormTest, TheHelpNamesButtonsAndKeysTheWindowHas)
{
    // Maps each action's visible text to its shortcuts, so a button named in the help can be
    // looked up by the words the user sees.
    QMap<QString, QList<QKeySequence>> actions;
    for (const QAction* action : Window().findChildren<QAction*>())
    {
        // Mnemonic ampersands and a trailing "..." are dropped, so "E&xport..." is compared as
        // "Export".
        QString text = action->text().remove(u'&');
        if (text.endsWith(QStringLiteral("...")))
            text.chop(3);
        // Appends rather than replaces, so actions sharing a text pool their shortcuts.
        actions[text] << action->shortcuts();
    }
    // Matches help text of the form &quot;Button&quot; (<kbd>Strg</kbd>+<kbd>S</kbd>): the first
    // group captures the button name and the second the run of kbd elements.
    static const QRegularExpression named(
        QStringLiteral("&quot;([^&]+)&quot;\\s+\\(((?:<kbd>[^<]+</kbd>\\+?)+)\\)"));
    const QDir help(QStringLiteral(REMITRA_SOURCE_DIR "/resources/help"));
    int checked = 0;
    for (const QString& page : help.entryList({QStringLiteral("*.html")}))
    {
        QFile file(help.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        // simplified() folds line breaks and runs of spaces into one space, so a phrase wrapped
        // across lines in the HTML still fits the \s+ in the pattern.
        const QString text = QString::fromUtf8(file.readAll()).simplified();
        for (const QRegularExpressionMatch& match : named.globalMatch(text))
        {
            QString keys = match.captured(2);
            keys.remove(QStringLiteral("<kbd>")).remove(QStringLiteral("</kbd>"));
            // The help spells keys in German. Turning them into the English names
            // QKeySequence::fromString parses makes "Strg+Umschalt+Entf" become "Ctrl+Shift+Del".
            keys.replace(QStringLiteral("Strg"), QStringLiteral("Ctrl"))
                .replace(QStringLiteral("Umschalt"), QStringLiteral("Shift"))
                .replace(QStringLiteral("Entf"), QStringLiteral("Del"));
            const QString button = match.captured(1);
            ++checked;
            // An assertion, because the next check indexes actions[button], which for an unknown
            // name would insert an empty list and report the keys instead of the missing button.
            ASSERT_TRUE(actions.contains(button))
                << page.toStdString() << ": no button \"" << button.toStdString() << '"';
            EXPECT_TRUE(actions[button].contains(QKeySequence::fromString(keys)))
                << page.toStdString() << ": \"" << button.toStdString() << "\" is not "
                << keys.toStdString();
        }
    }
    // Without this, a pattern or help folder that matched nothing would let the test pass with
    // zero checks.
    EXPECT_GT(checked, 0);
}

TEST_F(MainFormTest, OpensWithTheOpenBookingsOfTheCurrentAccount)
{
    TMainForm& window = Window();
    EXPECT_EQ(QStringLiteral("Remitra"), window.windowTitle());
    EXPECT_EQ((QStringList{QStringLiteral("Anna Abel"), QStringLiteral("Bernd Bauer"),
                           QStringLiteral("Carl Clemens")}),
              GridNames());
    // The sum covers only the three open bookings of "Hauptkonto"; the closed 900-cent booking is
    // not counted.
    EXPECT_EQ(QStringLiteral("3 Buchungen 1.173,45 €"), window.SummaryText());
    EXPECT_EQ((QStringList{QStringLiteral("Hauptkonto"), QStringLiteral("Vereinskonto")}),
              (QStringList{window.AccountBox().itemText(0), window.AccountBox().itemText(1)}));
    EXPECT_EQ(QStringLiteral("Hauptkonto"), window.AccountBox().currentText());
    EXPECT_TRUE(window.FindAction(QStringLiteral("ActionSEPAFile"))->isEnabled());
    EXPECT_TRUE(window.FindAction(QStringLiteral("ASaveDTA"))->isEnabled());
    // Printing needs no printer: a PDF file or the preview is always there.
    EXPECT_TRUE(window.FindAction(QStringLiteral("APrint"))->isEnabled());
}

// One row of the parameterised switch test. Name becomes the test's suffix through the lambda in
// the instantiation, so it must be a valid identifier.
struct TSwitchCase
{
    const char* Name;
    QString Account;
    QString ExpectedCurrent;
    QStringList ExpectedRows;
    QString ExpectedSummary;
};

class MainFormSwitchTest : public MainFormTest, public ::testing::WithParamInterface<TSwitchCase>
{
};

TEST_P(MainFormSwitchTest, SwitchingTheAccountReloadsTheGrid)
{
    const TSwitchCase& row = GetParam();
    TMainForm& window = Window();
    // SwitchAccount receives the name exactly as the row gives it; the window must find the stored
    // account itself.
    window.SwitchAccount(row.Account);
    EXPECT_EQ(row.ExpectedCurrent, TGlobalOptions::GetInstance()->KontoAktuell());
    EXPECT_EQ(row.ExpectedRows, GridNames());
    EXPECT_EQ(row.ExpectedSummary, window.SummaryText());
}

// Three cases: an exact name; the same name in capitals, which must resolve to the stored spelling
// "Vereinskonto"; and an unknown name, which must leave "Hauptkonto" current and the grid as it
// was.
INSTANTIATE_TEST_SUITE_P(
    Accounts, MainFormSwitchTest,
    ::testing::Values(TSwitchCase{"OtherAccount",
                                  QStringLiteral("Vereinskonto"),
                                  QStringLiteral("Vereinskonto"),
                                  {QStringLiteral("Dora Dietz")},
                                  QStringLiteral("1 Buchung 7,00 €")},
                      TSwitchCase{"NameInOtherCase",
                                  QStringLiteral("VEREINSKONTO"),
                                  QStringLiteral("Vereinskonto"),
                                  {QStringLiteral("Dora Dietz")},
                                  QStringLiteral("1 Buchung 7,00 €")},
                      TSwitchCase{"UnknownNameChangesNothing",
                                  QStringLiteral("Gibt es nicht"),
                                  QStringLiteral("Hauptkonto"),
                                  {QStringLiteral("Anna Abel"), QStringLiteral("Bernd Bauer"),
                                   QStringLiteral("Carl Clemens")},
                                  QStringLiteral("3 Buchungen 1.173,45 €")}),
    [](const ::testing::TestParamInfo<TSwitchCase>& pInfo) { return pInfo.param.Name; });

TEST_F(MainFormTest, ChoosingAnAccountInTheBoxSwitchesToIt)
{
    TMainForm& window = Window();
    // Index 1 is "Vereinskonto", by the box order the opening test checks.
    window.AccountBox().setCurrentIndex(1);
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt raises only on user
    // interaction, so the test emits it to reach the window's handler.
    emit window.AccountBox().activated(1);
    EXPECT_EQ(QStringLiteral("Vereinskonto"), TGlobalOptions::GetInstance()->KontoAktuell());
    EXPECT_EQ(QStringList{QStringLiteral("Dora Dietz")}, GridNames());
    EXPECT_EQ(QStringLiteral("Vereinskonto"), window.AccountBox().currentText());
}

// --- the SEPA file road ---

class MainFormExportTest : public MainFormTest
{
protected:
    // The export dialog answers as a user who keeps its proposals and clicks OK.
    void AcceptExportDialog(std::function<void(TOffeneBuchungenForm&)> pChange = {})
    {
        // Stands in for the modal run of the export dialog. It shows the dialog so its widgets are
        // live, applies pChange, records the count text and accepts. Returning Accepted is what
        // the window would get from a user clicking OK.
        Window().OnShowExportDialog = [this, pChange](TOffeneBuchungenForm& pDialog) {
            pDialog.show();
            if (pChange)
                pChange(pDialog);
            // Read after pChange and before accept, so it reflects the selection the change made:
            // "Anzahl der Buchungen: 1" once debits are chosen, instead of 2.
            fDialogCount = pDialog.CountText();
            pDialog.accept();
            return int(QDialog::Accepted);
        };
    }

    QString ReadFile(const QString& pPath)
    {
        QFile file(pPath);
        // A missing or unreadable file yields an empty string, which the tests treat as "no file
        // written".
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString fDialogCount;
};

TEST_F(MainFormExportTest, ExportWritesTheFileAndMovesTheBookingsToTheHistory)
{
    AcceptExportDialog();
    Window().ActionSEPAFileExecute();

    const QString path = ExportFolder() + QStringLiteral("sepa.xml");
    const QString xml = ReadFile(path);
    ASSERT_FALSE(xml.isEmpty()) << "no file at " << path.toStdString() << "\n"
                                << fDialogs->Calls().value(0).Text.toStdString();
    // Of the three open bookings, only the two transfers are proposed; "Carl Clemens" is the
    // debit.
    EXPECT_EQ(QStringLiteral("Anzahl der Buchungen: 2"), fDialogCount);
    EXPECT_TRUE(xml.contains(QStringLiteral("<NbOfTxs>2</NbOfTxs>")));
    // 1123.45 is the open total of 1.173,45 € minus Carl Clemens's 50,00 € debit, which stays out
    // of a transfer file.
    EXPECT_TRUE(xml.contains(QStringLiteral("<CtrlSum>1123.45</CtrlSum>")));
    // The transfers left the open bookings for the history; the debit stays.
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 0 AND Ausfuehrungsart = 'SEPA-Datei' AND "
                                      "EmpfaengerName IN ('Anna Abel', 'Bernd Bauer')")));
    // After the export only the debit is left open, so the grid and the summary show one booking
    // of 50,00 €.
    EXPECT_EQ(QStringList{QStringLiteral("Carl Clemens")}, GridNames());
    EXPECT_EQ(QStringLiteral("1 Buchung 50,00 €"), Window().SummaryText());
    EXPECT_EQ(QStringLiteral("Buchungen erfolgreich als SEPA-Datei gespeichert"),
              Window().StatusText(0));
    EXPECT_EQ(0, TExitCode::Get());
    // The export must clear its busy state and give the grid its data set back, even on success.
    EXPECT_FALSE(Window().Exporting());
    EXPECT_TRUE(Window().Grid().DataSet() != nullptr);

    // The pain message version is taken from the xsd: reference the file itself declares, so
    // validation uses the schema of the version actually written.
    const QRegularExpression descriptor(QStringLiteral("xsd:(pain\\.\\d{3}\\.\\d{3}\\.\\d{2})"));
    const QString version = descriptor.match(xml).captured(1);
    ASSERT_FALSE(version.isEmpty());
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    // Validate returns an empty string when the XML passes the schema.
    EXPECT_EQ(QString(), TSepaSchema::Validate(xml.toUtf8(), version));
}

TEST_F(MainFormExportTest, DebitsChosenInTheDialogGoIntoTheirOwnFile)
{
    // Switching the dialog to debits leaves only Carl Clemens's debit, so the file holds his
    // mandate reference and the two transfers stay open in the grid.
    AcceptExportDialog([](TOffeneBuchungenForm& pDialog) { pDialog.SetBookingKindDebit(true); });
    Window().ActionSEPAFileExecute();

    const QString xml = ReadFile(ExportFolder() + QStringLiteral("sepa.xml"));
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(QStringLiteral("Anzahl der Buchungen: 1"), fDialogCount);
    EXPECT_TRUE(xml.contains(QStringLiteral("M-CARL-1")));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 0 AND Lastschrift = 1")));
    EXPECT_EQ(2, Window().Grid().model()->rowCount());
}

TEST_F(MainFormExportTest, RefusedBookingStaysOpenWhileTheWrittenOnesMoveToTheHistory)
{
    // A fourth open booking, 2000 cents, carrying an IBAN the export refuses.
    TBooking broken(QStringLiteral("Fritz Fehler"), 2000);
    broken.IBAN = QStringLiteral("DE48100205002345678902");
    InsertBooking(broken);
    AcceptExportDialog();
    Window().ActionSEPAFileExecute();

    const QString xml = ReadFile(ExportFolder() + QStringLiteral("sepa.xml"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<NbOfTxs>2</NbOfTxs>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Fritz Fehler")));
    // 402 marks an export that wrote a file but left out a refused booking.
    EXPECT_EQ(402, TExitCode::Get());
    // A written booking left open would be paid twice with the next file.
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND EmpfaengerName IN ('Anna Abel', 'Bernd "
                                      "Bauer')")));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND EmpfaengerName = 'Fritz Fehler'")));
    EXPECT_TRUE(GridNames().contains(QStringLiteral("Fritz Fehler")));
}

TEST_F(MainFormExportTest, CancelledDialogWritesAndMarksNothing)
{
    // Returns Rejected without showing anything, as if the user cancelled the export dialog.
    Window().OnShowExportDialog = [](TOffeneBuchungenForm&) { return int(QDialog::Rejected); };
    Window().ActionSEPAFileExecute();

    EXPECT_FALSE(QFile::exists(ExportFolder() + QStringLiteral("sepa.xml")));
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1")));
    EXPECT_EQ(3, Window().Grid().model()->rowCount());
    EXPECT_FALSE(Window().Exporting());
}

TEST_F(MainFormExportTest, CancelInTheProgressWritesAndMarksNothing)
{
    AcceptExportDialog();
    // The user cancels once the file is being written: the progress's clock is read first
    // when it starts and then with every booking.
    Window().OnExportProgress = [](TProgressDialog& pProgress) {
        // The clock always reads 0. Its first read, when the progress starts, passes; the second,
        // at the first booking, cancels, so the export stops once writing has begun.
        pProgress.SetTickSource([&pProgress, reads = 0]() mutable -> quint64 {
            if (++reads > 1)
                pProgress.Cancel();
            return 0;
        });
    };
    Window().ActionSEPAFileExecute();

    // A cancel after writing began must leave no partial file and keep all three bookings open.
    EXPECT_FALSE(QFile::exists(ExportFolder() + QStringLiteral("sepa.xml")));
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1")));
    EXPECT_EQ(3, Window().Grid().model()->rowCount());
    EXPECT_FALSE(Window().Exporting());
}

TEST_F(MainFormExportTest, RefusedOverwriteKeepsTheOldFileAndTheOpenBookings)
{
    const QString path = ExportFolder() + QStringLiteral("sepa.xml");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    AcceptExportDialog();
    // The overwrite question is answered "Nein".
    fDialogs->Answer(mrNo);
    Window().ActionSEPAFileExecute();

    EXPECT_EQ(QStringLiteral("alt"), ReadFile(path));
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1")));
    // The first message is the overwrite question and the last the nothing-written notice, so each
    // is checked at its end of the call list.
    ASSERT_FALSE(fDialogs->Calls().isEmpty());
    EXPECT_TRUE(fDialogs->Calls().first().Text.contains(
        QStringLiteral("Eine Datei mit dem Namen \"sepa.xml\" existiert bereits unter")));
    // "Nein" ends the export with a word, not in silence.
    EXPECT_TRUE(fDialogs->Calls().last().Text.startsWith(
        QStringLiteral("Die vorhandene Datei wurde nicht überschrieben. Es wurde keine Datei "
                       "geschrieben und keine Buchung als getätigt markiert")))
        << fDialogs->Calls().last().Text.toStdString();
}

// Overwriting a bank file the program wrote costs its payments, which are marked executed
// already: the question says so before the user answers.
TEST_F(MainFormExportTest, OverwriteQuestionNamesThePaymentsOfAWrittenFile)
{
    AcceptExportDialog();
    // A first export writes the file and closes the two transfers, so the file on disk now holds
    // payments already marked executed.
    Window().ActionSEPAFileExecute();
    const QString path = ExportFolder() + QStringLiteral("sepa.xml");
    ASSERT_TRUE(QFile::exists(path));
    const QString written = ReadFile(path);

    // The second export finds that file and asks before overwriting; "Nein" must leave it byte for
    // byte as it was.
    fDialogs->Answer(mrNo);
    Window().ActionSEPAFileExecute();

    EXPECT_EQ(written, ReadFile(path));
    // The question, before what the export says after "Nein".
    ASSERT_GE(fDialogs->Calls().size(), 2);
    // Second to last, because the nothing-written notice follows the question.
    const QString question = fDialogs->Calls().at(fDialogs->Calls().size() - 2).Text;
    EXPECT_TRUE(question.contains(QStringLiteral("\"sepa.xml\": 2 Zahlungen über 1.123,45 EUR")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("bereits als getätigt markiert")))
        << question.toStdString();
}

// The first version's message takes one payment block: a file per date, each named to the user
// with what it holds, and nothing under the name asked for.
TEST_F(MainFormExportTest, FirstVersionWritesAFilePerDateAndNamesEach)
{
    // Version 2 of the account's transaction message is the one validated below as
    // pain.001.001.02.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("PAINVersionTransaction"), 2);
    TBooking later(QStringLiteral("Dora Dietz"), 700);
    // A third transfer due one day later than the seeded ones, so the export must split by date.
    later.DaysAhead = 13;
    InsertBooking(later);
    AcceptExportDialog();
    Window().ActionSEPAFileExecute();

    const QStringList files{
        ExportFolder() +
            QStringLiteral("sepa (%1).xml").arg(Today().addDays(12).toString(Qt::ISODate)),
        ExportFolder() +
            QStringLiteral("sepa (%1).xml").arg(Today().addDays(13).toString(Qt::ISODate))};
    EXPECT_FALSE(QFile::exists(ExportFolder() + QStringLiteral("sepa.xml")));
    // The two seeded transfers fall in the file 12 days ahead and Dora Dietz in the one 13 days
    // ahead, giving counts 2 and 1.
    const QList<int> counts{2, 1};
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    for (int i = 0; i < files.size(); ++i)
    {
        const QString xml = ReadFile(files.at(i));
        EXPECT_EQ(1, xml.count(QStringLiteral("<PmtInf>"))) << files.at(i).toStdString();
        EXPECT_EQ(counts.at(i), xml.count(QStringLiteral("<CdtTrfTxInf>")));
        EXPECT_EQ(QString(), TSepaSchema::Validate(xml.toUtf8(), QStringLiteral("pain.001.001.02")));
    }
    const QList<TScriptedDialogService::TCall> calls = fDialogs->Calls();
    // One message must name both files, each with its own count; "1 Buchung" is singular.
    EXPECT_TRUE(std::any_of(calls.cbegin(), calls.cend(), [&](const auto& pCall) {
        return pCall.Text.contains(u'"' + files.at(0) + QStringLiteral("\": 2 Buchungen")) &&
               pCall.Text.contains(u'"' + files.at(1) + QStringLiteral("\": 1 Buchung"));
    }));
    // All transfers were written and closed; the debit is not counted here.
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND Lastschrift = 0")));
}

// A file name longer than the file system takes is refused before anything is written or
// marked.
TEST_F(MainFormExportTest, TooLongFileNameMarksNothing)
{
    // 252 characters plus ".xml" make a 256-character file name.
    const QString path = ExportFolder() + QString(252, u'z') + QStringLiteral(".xml");
    AcceptExportDialog([path](TOffeneBuchungenForm& pDialog) { pDialog.SetPathText(path); });
    Window().ActionSEPAFileExecute();

    EXPECT_EQ(501, TExitCode::Get());
    ASSERT_FALSE(fDialogs->Calls().isEmpty());
    EXPECT_TRUE(fDialogs->Calls().last().Text.contains(QStringLiteral("ist zu lang")))
        << fDialogs->Calls().last().Text.toStdString();
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1")));
    // Not even a hidden temporary file may remain in the export folder.
    EXPECT_EQ(QStringList(), QDir(ExportFolder()).entryList(QDir::Files | QDir::Hidden));
}

TEST_F(MainFormExportTest, PathWhoseFolderCannotBeCreatedEndsWith501)
{
    // An empty plain file that takes the place of a folder on the target path.
    QFile blocker(Folder() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder below a plain file can never be created.
    const QString path = Folder() + QStringLiteral("/blocker/sub/sepa.xml");
    AcceptExportDialog([path](TOffeneBuchungenForm& pDialog) { pDialog.SetPathText(path); });
    Window().ActionSEPAFileExecute();

    EXPECT_EQ(501, TExitCode::Get());
    ASSERT_FALSE(fDialogs->Calls().isEmpty());
    EXPECT_TRUE(fDialogs->Calls().last().Text.contains(
        QStringLiteral("Das Zielverzeichnis \"%1\" konnte nicht erstellt werden.").arg(path)));
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1")));
}

TEST_F(MainFormExportTest, InvalidCharactersInTheFileNameBecomeUnderscores)
{
    const QString path = ExportFolder() + QStringLiteral("Lauf?1*.xml");
    AcceptExportDialog([path](TOffeneBuchungenForm& pDialog) { pDialog.SetPathText(path); });
    Window().ActionSEPAFileExecute();

    // "?" and "*" are each replaced by "_", so "Lauf?1*.xml" is written as "Lauf_1_.xml".
    EXPECT_TRUE(QFile::exists(ExportFolder() + QStringLiteral("Lauf_1_.xml")));
    // No open transfer remains, so the file under the repaired name was actually written and its
    // bookings closed.
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND Lastschrift = 0")));
}
} // namespace
