#include "app/mainform/TMainForm.h"

#include "app/dialogs/TExportWaitDialog.h"
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/grid/TXDBGrid.h"
#include "app/printing/TListeDruckAuswahlDlg.h"
#include "app/printing/TMainFormPrinting.h"
#include "app/printing/TTemplateSettings.h"
#include "core/cmdline/TExitCode.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/dta/TQuorDTA.h"
#include "files/export/IExportClaimWait.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportObject.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/support/HeldExportLock.h"
#include "tests/support/MailProgramStandIn.h"
#include "tests/support/SecondExport.h"
#include "tests/support/TestShare.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <optional>

namespace
{
struct TReadPayment
{
    QString Name;
    QString Key;
    Currency Amount;
    qint64 BLZ = 0;
    qint64 Konto = 0;
};

QList<TReadPayment> ReadBack(const QString& pPath)
{
    QList<TReadPayment> payments;
    TQuorDTA reader;
    reader.SetOnExtendedDTAImport([&payments](const QString& pName, const QStringList&,
                                              const QString&, const QString& pKey, Currency pAmount,
                                              qint64 pBLZ, qint64 pKonto) {
        payments.append({pName, pKey, pAmount, pBLZ, pKonto});
    });
    reader.ImportDTA(pPath);
    return payments;
}

// What the prepared report shows in the object of that name.
QString PreparedText(const TReport& pReport, const QString& pName)
{
    for (const TPreparedPage& page : pReport.Pages())
        for (const TPreparedItem& item : page.Items)
            if (item.Object && item.Object->Name == pName)
                return item.Text;
    return QString();
}

// The window's DTAUS and mail roads on the seeded database: two transfers and a debit of the
// current account, one transfer of the other account.
class MainFormFileRoadTest : public TAppDatabaseTest
{
protected:
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        TExitCode::Set(0);
        InsertOpenBookings();
        TTemplateSettings::ResetPaths();
        // The notes are made from their template; the test keeps the memos each one showed.
        TMainFormPrinting::OnPrintReport = [this](const TReport& pReport, const QString&,
                                                  QString&) {
            fNotes.append({PreparedText(pReport, QStringLiteral("MemoTransactionCount")),
                           PreparedText(pReport, QStringLiteral("MemoFullPath")),
                           PreparedText(pReport, QStringLiteral("MemoExecDateData"))});
            return true;
        };
    }
    void TearDown() override
    {
        fWindow.reset();
        TMainFormPrinting::OnPrintReport = nullptr;
        TTemplateSettings::ResetPaths();
        TAppDatabaseTest::TearDown();
    }

    TMainForm& Window()
    {
        if (!fWindow)
        {
            fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
            fWindow->OnShowExportDialog = [](TOffeneBuchungenForm& pDialog) {
                pDialog.show();
                pDialog.accept();
                return int(QDialog::Accepted);
            };
        }
        return *fWindow;
    }

    int OpenCount(const QString& pNames)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                    "Offen = 1 AND EmpfaengerName IN (%1)")
                         .arg(pNames));
    }
    QString DTAPath() const { return ExportFolder() + QStringLiteral("DTAUS0.txt"); }
    bool AnyCallContains(const QString& pText) const
    {
        for (const TScriptedDialogService::TCall& call : fDialogs->Calls())
            if (call.Text.contains(pText))
                return true;
        return false;
    }

    struct TPrintedNote
    {
        QString Count;
        QString FullPath;
        QString Execution;
    };
    QList<TPrintedNote> fNotes;
    std::unique_ptr<TMainForm> fWindow;
};

TEST_F(MainFormFileRoadTest, DTAFileReadsBackAndItsBookingsMoveToTheHistory)
{
    TBooking broken(QStringLiteral("Fritz Fehler"), 2000);
    broken.IBAN = QStringLiteral("DE48100205002345678902");
    InsertBooking(broken);
    TGlobalOptions::GetInstance()->SetAnzZettel(2);
    Window().ASaveDTAExecute();

    const QList<TReadPayment> payments = ReadBack(DTAPath());
    ASSERT_EQ(2, payments.size());
    EXPECT_EQ(QStringLiteral("ANNA ABEL"), payments[0].Name);
    EXPECT_EQ(Currency::FromRaw(1234500), payments[0].Amount);
    EXPECT_EQ(10020500, payments[0].BLZ);
    EXPECT_EQ(2345678901, payments[0].Konto);
    EXPECT_EQ(QStringLiteral("51000"), payments[1].Key);
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 0 AND Ausfuehrungsart = 'DTA-Datei'")));
    // The refused booking stays open, and so does the debit that was not chosen.
    EXPECT_EQ(1, OpenCount(QStringLiteral("'Fritz Fehler'")));
    EXPECT_EQ(0, OpenCount(QStringLiteral("'Anna Abel', 'Bernd Bauer'")));
    EXPECT_TRUE(AnyCallContains(
        QStringLiteral("Eine oder mehrere Buchungen sind ungültig und werden nicht verarbeitet.")));
    EXPECT_EQ(QStringLiteral("Buchungen erfolgreich als DTAUS-Datei gespeichert"),
              Window().StatusText(0));
    // The window prints its note from the template, as often as the options say.
    ASSERT_EQ(2, fNotes.size());
    for (const TPrintedNote& note : std::as_const(fNotes))
    {
        EXPECT_EQ(QStringLiteral("2"), note.Count);
        EXPECT_EQ(DTAPath(), note.FullPath);
    }
    EXPECT_EQ(2, Window().Grid().model()->rowCount());
    EXPECT_FALSE(Window().Exporting());
}

TEST_F(MainFormFileRoadTest, RefusedOverwriteKeepsTheOldDTAFileAndTheOpenBookings)
{
    {
        QFile old(DTAPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    fDialogs->Answer(mrNo);
    Window().ASaveDTAExecute();

    QFile file(DTAPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("alt"), file.readAll());
    EXPECT_EQ(2, OpenCount(QStringLiteral("'Anna Abel', 'Bernd Bauer'")));
    EXPECT_TRUE(AnyCallContains(
        QStringLiteral("Eine Datei mit dem Namen \"DTAUS0.txt\" existiert bereits unter")));
    // "Nein" ends the export with a word, not in silence.
    EXPECT_TRUE(AnyCallContains(QStringLiteral(
        "Es wurde keine Datei geschrieben und keine Buchung als getätigt markiert")));
    EXPECT_EQ(QStringLiteral("Die DTAUS-Datei wurde nicht geschrieben"), Window().StatusText(0));
    EXPECT_TRUE(fNotes.isEmpty());
}

// The accompanying note names the execution date the file carries, and says "sofort" for a file
// that carries none (due today or before), instead of leaving the line empty. The DTAUS writer
// checks its date against the system's day, so the test runs on that day too.
struct TNoteDateCase
{
    const char* Name;
    int DaysAhead;
    bool Dated;
};

class NoteDate : public MainFormFileRoadTest, public ::testing::WithParamInterface<TNoteDateCase>
{
};

TEST_P(NoteDate, ShowsTheDateTheFileCarries)
{
    const TNoteDateCase& row = GetParam();
    TRecordClock::SetNow({});
    TQuorSqlQuery::Execute(
        Connection(), QStringLiteral("UPDATE Buchungen SET Datum = :datum WHERE Lastschrift = 0"),
        {{QStringLiteral("datum"), QDate::currentDate().addDays(row.DaysAhead)}});
    TGlobalOptions::GetInstance()->SetAnzZettel(1);
    Window().ASaveDTAExecute();

    // The A record's execution date (bytes 96 to 103), blank when the file carries none.
    QFile file(DTAPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QDate carried = QDate::fromString(QString::fromLatin1(file.read(128).mid(95, 8)),
                                            QStringLiteral("ddMMyyyy"));
    EXPECT_EQ(row.Dated, carried.isValid());
    ASSERT_EQ(1, fNotes.size());
    EXPECT_EQ(row.Dated ? carried.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("sofort"),
              fNotes.constFirst().Execution);
}

INSTANTIATE_TEST_SUITE_P(Dates, NoteDate,
                         ::testing::Values(TNoteDateCase{"Ahead", 12, true},
                                           TNoteDateCase{"Today", 0, false},
                                           TNoteDateCase{"Past", -3, false}),
                         [](const ::testing::TestParamInfo<TNoteDateCase>& pInfo) {
                             return pInfo.param.Name;
                         });

TEST_F(MainFormFileRoadTest, DTADebitsOfASEPAAccountAreRefusedWith404)
{
    Window().BookingTypeBox().setCurrentIndex(1);
    Window().ASaveDTAExecute();

    EXPECT_EQ(404, TExitCode::Get());
    EXPECT_FALSE(QFile::exists(DTAPath()));
    EXPECT_TRUE(AnyCallContains(QStringLiteral(
        "Sie möchten Lastschriften im DTA-Format exportieren, aber Ihr Konto ist für SEPA "
        "konfiguriert.")));
    EXPECT_EQ(1, OpenCount(QStringLiteral("'Carl Clemens'")));
}

// --- writing an executed DTAUS batch again ---

struct TReSaveCase
{
    const char* Name;
    QString Batch; // the names of the batch's bookings
    bool DebitAccount;
    int Payments;
    bool Debits;
};

class MainFormReSaveTest : public MainFormFileRoadTest,
                           public ::testing::WithParamInterface<TReSaveCase>
{
protected:
    void MarkDTABatch(const QString& pNames)
    {
        TQuorSqlQuery::Execute(
            Connection(),
            QStringLiteral("UPDATE Buchungen SET Offen = 0, Ausfuehrungsart = 'DTA-Datei', "
                           "Erstelldatum = '2030-01-06 09:00:00' WHERE EmpfaengerName IN (%1)")
                .arg(pNames));
    }
    void ChooseFirstBatch()
    {
        Window().OnShowListDialog = [](TListeDruckAuswahlDlg& pDialog) {
            pDialog.show();
            pDialog.OkButton().click();
            return int(QDialog::Accepted);
        };
    }
};

TEST_P(MainFormReSaveTest, ChosenBatchIsWrittenAgainAsItWas)
{
    const TReSaveCase& tc = GetParam();
    if (tc.DebitAccount)
    {
        // An account for DTAUS debits: national account data, debits by direct-debit order.
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("ConvertToIBAN"), 0);
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("DebitType"), 0);
    }
    MarkDTABatch(tc.Batch);
    Window().ReSaveUpdate();
    ASSERT_TRUE(Window().FindAction(QStringLiteral("ReSave"))->isEnabled());
    ChooseFirstBatch();
    Window().FindAction(QStringLiteral("ReSave"))->trigger();

    const QList<TReadPayment> payments = ReadBack(DTAPath());
    ASSERT_EQ(tc.Payments, payments.size()) << fDialogs->Calls().value(0).Text.toStdString();
    for (const TReadPayment& payment : payments)
        EXPECT_EQ(tc.Debits, payment.Key.startsWith(QLatin1String("05")))
            << payment.Key.toStdString();
    // The batch stays in the history; the open bookings are untouched and shown again.
    EXPECT_EQ(tc.Payments, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = "
                                                ":konto AND Offen = 0 AND Ausfuehrungsart = "
                                                "'DTA-Datei'")));
    EXPECT_EQ(3 - tc.Payments, Window().Grid().model()->rowCount());
    EXPECT_FALSE(Window().Exporting());
}

INSTANTIATE_TEST_SUITE_P(
    Batches, MainFormReSaveTest,
    ::testing::Values(TReSaveCase{"Transfers", QStringLiteral("'Anna Abel', 'Bernd Bauer'"), false,
                                  2, false},
                      TReSaveCase{"Debits", QStringLiteral("'Carl Clemens'"), true, 1, true}),
    [](const ::testing::TestParamInfo<TReSaveCase>& pInfo) { return pInfo.param.Name; });

TEST_F(MainFormFileRoadTest, ReSaveWaitsForAWrittenDTAFileAndSaysWhenThereIsNone)
{
    EXPECT_FALSE(Window().FindAction(QStringLiteral("ReSave"))->isEnabled());
    Window().ReSaveExecute();
    EXPECT_TRUE(AnyCallContains(QStringLiteral("Es sind keine Buchungen vorhanden, die von diesem "
                                               "Konto aus als Datei exportiert wurden.")));
    EXPECT_FALSE(QFile::exists(DTAPath()));

    Window().ASaveDTAExecute();
    EXPECT_TRUE(Window().FindAction(QStringLiteral("ReSave"))->isEnabled());
}

// --- the mail hand-over after an export ---

struct TMailCase
{
    const char* Name;
    bool DTA;
    QString Archive;
    QString Subject;
};

class MainFormMailTest : public MainFormFileRoadTest,
                         public ::testing::WithParamInterface<TMailCase>
{
protected:
    void Export()
    {
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("EMailSend"), 1);
        if (GetParam().DTA)
            Window().ASaveDTAExecute();
        else
            Window().ActionSEPAFileExecute();
    }

    // The payees of the account's two open transfers, as OpenCount takes them.
    static QString Payees() { return QStringLiteral("'Anna Abel', 'Bernd Bauer'"); }
    QList<qint64> OpenTransferIds()
    {
        return Ids(QStringLiteral(
            "SELECT ID FROM Buchungen WHERE KontoID = :konto AND Offen = 1 AND Lastschrift = 0"));
    }
};

TEST_P(MainFormMailTest, WrittenFileIsZippedAndHandedToTheMailProgram)
{
    const TMailProgramStandIn program(Folder() + QStringLiteral("/bin"));
    Export();

    const QString archive = ExportFolder() + GetParam().Archive;
    ASSERT_TRUE(QFile::exists(archive));
    const QStringList arguments = program.Arguments();
    EXPECT_TRUE(arguments.contains(GetParam().Subject)) << arguments.join(u' ').toStdString();
    const qsizetype attach = arguments.indexOf(QStringLiteral("--attach"));
    ASSERT_GE(attach, 0);
    EXPECT_EQ(archive, arguments.value(attach + 1));
    EXPECT_EQ(0, OpenCount(QStringLiteral("'Anna Abel', 'Bernd Bauer'")));
}

TEST_P(MainFormMailTest, FailedMailProgramNamesTheArchiveAndTheBookingsCountAsExported)
{
    const TMailProgramStandIn program(Folder() + QStringLiteral("/bin"), 4);
    Export();

    EXPECT_TRUE(program.WasRun());
    EXPECT_TRUE(AnyCallContains(
        QStringLiteral("Der E-Mail Versand ist fehlgeschlagen, da kein E-Mail Programm gefunden "
                       "wurde. Bitte versenden Sie die ZIP-Datei manuell.\r\nDie exportierten "
                       "Buchungen befinden sich in der Datei %1")
            .arg(ExportFolder() + GetParam().Archive)));
    EXPECT_EQ(0, OpenCount(QStringLiteral("'Anna Abel', 'Bernd Bauer'")));
}

// Files that go by mail are marked once the mail program has them. Until then the run holds the
// database's export lock: an export of another process started while the mail program is open
// waits, and then finds the mailed bookings marked, never open for a file of its own.
TEST_P(MainFormMailTest, AnExportStartedWhileTheMailProgramIsOpenWaitsAndFindsTheBookingsMarked)
{
    const QString names = Payees();
    const QList<qint64> ids = OpenTransferIds();
    ASSERT_EQ(2, ids.size());
    TMailProgramStandIn program(Folder() + QStringLiteral("/bin"));
    std::unique_ptr<TSecondExport> second;
    int openAtMail = -1;
    program.SetOnRun([&] {
        if (second)
            return;
        openAtMail = OpenCount(names);
        second = std::make_unique<TSecondExport>(Connection().databaseName(), ids);
    });
    Export();

    ASSERT_TRUE(second);
    EXPECT_EQ(2, openAtMail);
    EXPECT_TRUE(second->Waited());
    EXPECT_EQ(QStringLiteral("open:"), second->OpenWhenLocked());
    EXPECT_EQ(0, OpenCount(names));
    EXPECT_EQ(0, TExitCode::Get());
}

// A booking changed behind the program's back while the mail program has the file: the marking
// fails as a whole, and the user is told not to write the bookings, which stay open, again.
TEST_P(MainFormMailTest, AMarkingThatFailsAfterTheMailProgramHasTheFileWarnsNotToWriteThemAgain)
{
    const QString names = Payees();
    const QList<qint64> ids = OpenTransferIds();
    ASSERT_EQ(2, ids.size());
    TMailProgramStandIn program(Folder() + QStringLiteral("/bin"));
    program.SetOnRun([&] {
        TQuorSqlQuery::Execute(Connection(),
                               QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE ID = :id"),
                               {{QStringLiteral("id"), ids.at(0)}});
    });
    Export();

    EXPECT_TRUE(program.WasRun());
    EXPECT_EQ(1, OpenCount(names));
    EXPECT_TRUE(AnyCallContains(
        QStringLiteral("Schreiben Sie diese Buchungen nicht noch einmal in eine Datei")));
}

// A folder on a network share "//server/share" (one of the test's own) is written below the
// share's mount point: the archive lies there with nothing else, and the mail program gets that
// place, which it can open. The unmapped path leads into the test folder, where nothing may come.
TEST_P(MainFormMailTest, AnArchiveOnAShareIsHandedOverWhereItLies)
{
    const TTestShare share(Folder());
    ASSERT_TRUE(share.Error().isEmpty()) << qPrintable(share.Error());
    const QString local = share.Local(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(local));
    TMountTable::SetSourceFile(share.TableFile());
    TPath::ResetCaches();
    const auto unmount = qScopeGuard([] {
        TMountTable::SetSourceFile(QString());
        TPath::ResetCaches();
    });
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("ExportPath"),
                    share.Network(QStringLiteral("out/")));
    const TMailProgramStandIn program(Folder() + QStringLiteral("/bin"));
    Export();

    EXPECT_EQ(QDir(local).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{GetParam().Archive});
    EXPECT_FALSE(QDir(Folder() + QStringLiteral("/out")).exists());
    const QStringList arguments = program.Arguments();
    const qsizetype attach = arguments.indexOf(QStringLiteral("--attach"));
    ASSERT_GE(attach, 0) << arguments.join(u' ').toStdString();
    EXPECT_EQ(local + u'/' + GetParam().Archive, arguments.value(attach + 1));
    EXPECT_EQ(0, OpenCount(QStringLiteral("'Anna Abel', 'Bernd Bauer'")));
    // The account keeps the folder as the user chose it.
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Konto = :konto AND "
                                      "ExportPath LIKE '%1%'")
                           .arg(share.Network(QStringLiteral("out")))));
}

INSTANTIATE_TEST_SUITE_P(Roads, MainFormMailTest,
                         ::testing::Values(TMailCase{"SEPA", false, QStringLiteral("sepa.zip"),
                                                     QStringLiteral("SEPA-XML-Datei im Anhang")},
                                           TMailCase{"DTA", true, QStringLiteral("DTAUS0.zip"),
                                                     QStringLiteral("DTA-Datei im Anhang")}),
                         [](const ::testing::TestParamInfo<TMailCase>& pInfo) {
                             return pInfo.param.Name;
                         });
// --- the wait for another export ---

struct TWaitCase
{
    const char* Name;
    bool DTA;
    bool Mail;
    // The user gives up waiting; otherwise the other export ends.
    bool Cancel;
    // Where the road puts what it wrote, below the export folder.
    QString Written;
};

class MainFormExportWaitTest : public MainFormFileRoadTest,
                               public ::testing::WithParamInterface<TWaitCase>
{
protected:
    void TearDown() override
    {
        IExportClaimWait::SetService(nullptr);
        MainFormFileRoadTest::TearDown();
    }
};

// An export started while another export of the database holds its lock waits in a modal window
// that keeps the program painted: it closes by itself once the other export ends, and the export
// goes on; "Abbrechen" ends it with nothing written, marked or called successful.
TEST_P(MainFormExportWaitTest, WaitsInAWindowThatClosesWhenTheOtherExportEndsOrIsCancelled)
{
    const TWaitCase& tc = GetParam();
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("EMailSend"), tc.Mail ? 1 : 0);
    std::optional<TMailProgramStandIn> program;
    if (tc.Mail)
        program.emplace(Folder() + QStringLiteral("/bin"));
    const QString names = QStringLiteral("'Anna Abel', 'Bernd Bauer'");
    IExportClaimWait::SetService(std::make_shared<TExportWaitDialog>());
    // Far longer than the wait lasts on a loaded machine: the other export ends when the window
    // shows, never by the clock.
    qputenv("REMITRA_EXPORT_WAIT_SECONDS", "600");
    const auto unset = qScopeGuard([] { qunsetenv("REMITRA_EXPORT_WAIT_SECONDS"); });
    THeldExportLock other(Connection().databaseName());
    // Acts as the user, or the other export, once the wait shows.
    QString shownText;
    Qt::WindowModality modality = Qt::NonModal;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* wait = QApplication::activeModalWidget();
        if (!shownText.isEmpty() || !wait || wait->objectName() != u"ExportWaitDialog" ||
            !wait->isVisible())
            return;
        modality = wait->windowModality();
        for (const QLabel* label : wait->findChildren<QLabel*>())
            shownText += label->text();
        if (!tc.Cancel)
            return other.Release();
        for (QPushButton* button : wait->findChildren<QPushButton*>())
            if (button->text() == u"Abbrechen")
                button->click();
    });
    poll.start();
    if (tc.DTA)
        Window().ASaveDTAExecute();
    else
        Window().ActionSEPAFileExecute();
    poll.stop();

    EXPECT_TRUE(shownText.startsWith(QStringLiteral("Ein anderer Export aus dieser Datenbank läuft "
                                                    "gerade. Der Export beginnt, sobald er "
                                                    "beendet ist.")))
        << shownText.toStdString();
    EXPECT_EQ(Qt::ApplicationModal, modality);
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), u"ExportWaitDialog");
    EXPECT_EQ(!tc.Cancel, QFile::exists(ExportFolder() + tc.Written));
    EXPECT_EQ(tc.Cancel ? 2 : 0, OpenCount(names));
    if (tc.Mail)
    {
        EXPECT_EQ(!tc.Cancel, program->WasRun());
    }
    if (!tc.Cancel)
        return;
    EXPECT_EQ(QStringList(),
              QDir(ExportFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System));
    EXPECT_FALSE(Window().StatusText(0).contains(QStringLiteral("erfolgreich")))
        << Window().StatusText(0).toStdString();
    EXPECT_FALSE(AnyCallContains(QStringLiteral("erfolgreich")));
    EXPECT_EQ(1, TExitCode::Get());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, MainFormExportWaitTest,
    ::testing::Values(
        TWaitCase{"SEPAFile", false, false, false, QStringLiteral("sepa.xml")},
        TWaitCase{"SEPAFileCancelled", false, false, true, QStringLiteral("sepa.xml")},
        TWaitCase{"DTAByMail", true, true, false, QStringLiteral("DTAUS0.zip")},
        TWaitCase{"DTAByMailCancelled", true, true, true, QStringLiteral("DTAUS0.zip")}),
    [](const ::testing::TestParamInfo<TWaitCase>& pInfo) { return pInfo.param.Name; });
} // namespace
