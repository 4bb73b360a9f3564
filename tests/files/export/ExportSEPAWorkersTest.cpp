#include "core/cmdline/TExitCode.h"
#include "core/log/TMessageManager.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/export/EExportException.h"
#include "files/export/TExportSEPAManager.h"
#include "files/import/TImportErrors.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTransactionGuard.h"
#include "tests/files/export/ExportDatabaseTest.h"
#include "tests/payments/rules/WorkingDaysAhead.h"
#include "tests/support/TRecordingMessageHandler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <limits>
#include <numeric>
#include <optional>
#include <thread>

namespace
{
// What an export run leaves, with the run's own folder, ids and times masked.
struct TOutcome
{
    QStringList Files;
    QList<QByteArray> Contents;
    QList<QList<qint64>> Written;
    QList<qint64> Invalid;
    QStringList Faults;
    QString Failure;
    QStringList Dialogs;
    int ExitCode = 0;
    bool Cancelled = false;
    QStringList Log;
};

QString Masked(QString pText, const QString& pFolder)
{
    static const QRegularExpression runFacts(
        QStringLiteral("<(MsgId|PmtInfId|CreDtTm)>[^<]*</\\1>"));
    return pText.replace(pFolder, QStringLiteral("<out>"))
        .replace(runFacts, QStringLiteral("<\\1/>"));
}

struct TWorkersCase
{
    const char* Name;
    bool Debit;
    // The debit files are joined into one.
    bool Joined;
    // The row at which the user cancels; 0: never.
    int CancelAtStep;
    // Only the bookings no file takes.
    bool OnlyInvalid;
    // Bookings of another account between the account's own, some deleted and some processed.
    bool Mixed = false;
    // Some bookings stored in a transaction of the connection's own that is not committed yet.
    bool Uncommitted = false;
    // A few open bookings among many written before.
    bool History = false;
};

class ExportSEPAWorkersTest : public TExportDatabaseTest,
                              public ::testing::WithParamInterface<TWorkersCase>
{
protected:
    // Rows of every kind the walk tells apart, doubled until there are more than the walk reads
    // ahead: valid transfers and debits of each sequence, a one-off mandate that comes again
    // (used once per file), an IBAN with wrong check digits, a counter-party without BIC, a
    // reference no mandate has and one two mandates share (both asked of the mandate store).
    void InsertBookings(bool pOnlyInvalid, bool pMixed, bool pHistory = false)
    {
        const QSqlDatabase db = TDatamod::GetInstance().Connection();
        if (pMixed)
            TQuorSqlQuery::Execute(db, QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES "
                                                      "(98, 'Anderes Konto')"));
        InsertMandate(QStringLiteral("EINZEL-1"), false);
        InsertMandate(QStringLiteral("ERST-1"), true);
        InsertMandate(QStringLiteral("FOLGE-1"), true, QDate(2025, 3, 1));
        InsertMandate(QStringLiteral("GETEILT"), true, QDate(2025, 3, 1));
        InsertMandate(QStringLiteral("GETEILT"), true, QDate(2025, 3, 1),
                      QStringLiteral("DE89370400440532013000"));
        TBookingRow wrongIBAN(QStringLiteral("Prüfziffer falsch"), 990);
        wrongIBAN.IBAN = QStringLiteral("DE00120300000000202051");
        TBookingRow wrongDebit(QStringLiteral("Lastschrift falsch"), 880, true,
                               QStringLiteral("FOLGE-1"));
        wrongDebit.IBAN = QStringLiteral("DE00120300000000202051");
        InsertBooking(wrongIBAN);
        InsertBooking(wrongDebit);
        InsertBooking({QStringLiteral("Ohne Mandat"), 770, true, QStringLiteral("FEHLT")});
        if (!pOnlyInvalid)
        {
            InsertBooking({QStringLiteral("Müller & Söhne"), 1250});
            InsertBooking({QStringLiteral("Ohne BIC"), 75, false, QString(), QString()});
            TBookingRow abroad(QStringLiteral("Österreich GmbH"), 2500, false, QString(),
                               QString());
            abroad.IBAN = QStringLiteral("AT611904300234573201");
            InsertBooking(abroad);
            InsertBooking({QStringLiteral("Zweite Überweisung"), 1});
            InsertBooking({QStringLiteral("Einzel"), 100, true, QStringLiteral("EINZEL-1")});
            InsertBooking({QStringLiteral("Erst"), 300, true, QStringLiteral("ERST-1")});
            InsertBooking({QStringLiteral("Folge"), 500, true, QStringLiteral("FOLGE-1")});
            InsertBooking({QStringLiteral("Folge ohne BIC"), 650, true, QStringLiteral("FOLGE-1"),
                           QString()});
            InsertBooking({QStringLiteral("Geteilt"), 420, true, QStringLiteral("GETEILT")});
        }
        // With the other account's, the account's own bookings stay as many as without; with
        // the history, the open ones.
        for (int i = 0; i < (pMixed ? 7 : pHistory ? 9 : 6); ++i)
        {
            TQuorSqlQuery::Execute(
                db, QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, "
                                   "EmpfaengerKtoNr, EmpfaengerBLZ, Betrag, Datum, Offen, "
                                   "Lastschrift, SEPAMandateReference, Vwz1, Ausfuehrungsart) "
                                   "SELECT KontoID, EmpfaengerName, EmpfaengerKtoNr, "
                                   "EmpfaengerBLZ, Betrag + 1, Datum, Offen, Lastschrift, "
                                   "SEPAMandateReference, Vwz1 || ID, Ausfuehrungsart FROM "
                                   "Buchungen ORDER BY ID"));
            if (pMixed)
                TQuorSqlQuery::Execute(
                    db, QStringLiteral("UPDATE Buchungen SET KontoID = 'Anderes Konto' WHERE "
                                       "ID % 3 = 0"));
        }
        if (pMixed)
        {
            TQuorSqlQuery::Execute(db, QStringLiteral("DELETE FROM Buchungen WHERE ID % 7 = 0"));
            TQuorSqlQuery::Execute(
                db, QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE ID % 5 = 0"));
        }
        if (pHistory)
            TQuorSqlQuery::Execute(
                db, QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE ID % 7 <> 0"));
    }

    TOutcome Export(int pWorkers, const QString& pName, bool pMark)
    {
        const TWorkersCase& c = GetParam();
        const QString folder = Folder() + u'/' + pName;
        QDir().mkpath(folder);
        TExportSEPAManager::SetWorkerCount(pWorkers);
        // The fixture's hundreds of bookings are read in parts as a long list would be.
        TExportSEPAManager::SetPartsFrom(100);
        TExitCode::Set(0);
        const int dialogsBefore = fDialogs->CallCount();
        const auto log = std::make_shared<TRecordingMessageHandler>();
        TMessageManager::Enregister(log);
        // As the command line reads them: once, row by row, only the columns a file needs.
        TRecordSet bookings(TDatamod::GetInstance().Connection());
        bookings.SetForwardOnly(true);
        TExportSEPAManager::SelectOpenBookings(bookings, fAccount->GetAccountName(), c.Debit, true);
        TCancellingProgress progress(c.CancelAtStep > 0 ? c.CancelAtStep
                                                        : std::numeric_limits<int>::max());
        TExportSEPAManager manager(TCurrentAccount::GetInstance(), &progress);
        manager.SetADODataset(&bookings);
        manager.SetDatamod(fBookings.get());
        manager.SetAsDebit(c.Debit);
        manager.SetUseTempFileNames(c.Joined);
        manager.SetMarkAsProcessed(pMark);
        manager.SetExecutionDate(QDateTime(WorkingDaysAhead(10), QTime(0, 0)));
        manager.SetPath(folder + QStringLiteral("/sepa.xml"));
        TOutcome outcome;
        try
        {
            manager.SaveFiles();
        }
        catch (const EExportPredictableException& e)
        {
            outcome.Failure = Masked(e.Message(), folder);
        }
        TMessageManager::Deregister(log);
        TExportSEPAManager::SetWorkerCount(-1);
        TExportSEPAManager::SetPartsFrom(-1);
        outcome.ExitCode = TExitCode::Get();
        outcome.Cancelled = manager.Cancelled();
        for (const QString& path : manager.ExportPathList())
            outcome.Files << Masked(path, folder);
        for (const QString& file : QDir(folder).entryList(QDir::Files, QDir::Name))
        {
            QFile content(folder + u'/' + file);
            content.open(QIODevice::ReadOnly);
            outcome.Contents << Masked(QString::fromUtf8(content.readAll()), folder).toUtf8();
        }
        outcome.Written = manager.ExportIDLists();
        outcome.Invalid = manager.InvalidIDList();
        for (const TImportErrors::TEntry& entry : manager.InvalidFaults())
        {
            QString faults = QString::number(entry.Row) + u':';
            for (std::size_t error = 0; error < cErrorCount; ++error)
                if (entry.Errors.Contains(TError(error)))
                    faults += QString::number(error) + u',';
            outcome.Faults << faults;
        }
        const QList<TScriptedDialogService::TCall> calls = fDialogs->Calls();
        for (qsizetype i = dialogsBefore; i < calls.size(); ++i)
        {
            EXPECT_EQ(std::this_thread::get_id(), calls[i].Thread) << "a window from a worker";
            outcome.Dialogs << Masked(calls[i].Text, folder);
        }
        for (qsizetype i = 0; i < log->lines.size(); ++i)
        {
            EXPECT_EQ(std::this_thread::get_id(), log->threads[i]) << log->lines[i].toStdString();
            outcome.Log << Masked(log->lines[i], folder);
        }
        return outcome;
    }
};

QList<qint64> OpenIds()
{
    QList<qint64> ids;
    TQuorSqlQuery query(TDatamod::GetInstance().Connection());
    query.Exec(QStringLiteral("SELECT ID FROM Buchungen WHERE Offen = 1 ORDER BY ID"));
    while (query.Next())
        ids << query.Value(0).toLongLong();
    return ids;
}
} // namespace

// Bookings made on several workers give the run a single thread gives: the same files byte for
// byte, the same invalid bookings with the same faults, messages, log lines, exit code and
// marked bookings, also when the user cancels midway and when no booking is valid.
TEST_P(ExportSEPAWorkersTest, GiveTheOutcomeOfOneThread)
{
    const TWorkersCase& c = GetParam();
    InsertBookings(c.OnlyInvalid, c.Mixed, c.History);
    std::optional<TTransactionGuard> pending;
    if (c.Uncommitted)
    {
        pending.emplace(TDatamod::GetInstance().Connection(), QStringLiteral("pending"), true);
        for (int i = 0; i < 40; ++i)
            InsertBooking({QStringLiteral("Noch nicht gespeichert %1").arg(i), 4700 + i});
    }
    const QList<qint64> open = OpenIds();
    // Logged once per account, by the first run that asks.
    TCurrentAccount::GetInstance()->GetSupportedPAINVersions();
    const TOutcome serial = Export(0, QStringLiteral("serial"), false);
    const TOutcome parallel = Export(3, QStringLiteral("workers"), false);
    ASSERT_EQ(open, OpenIds());

    EXPECT_EQ(serial.Files, parallel.Files);
    ASSERT_EQ(serial.Contents.size(), parallel.Contents.size());
    for (qsizetype i = 0; i < serial.Contents.size(); ++i)
        EXPECT_EQ(serial.Contents[i], parallel.Contents[i]) << "file " << i;
    EXPECT_EQ(serial.Written, parallel.Written);
    EXPECT_EQ(serial.Invalid, parallel.Invalid);
    EXPECT_EQ(serial.Faults, parallel.Faults);
    EXPECT_EQ(serial.Failure, parallel.Failure);
    EXPECT_EQ(serial.Dialogs, parallel.Dialogs);
    EXPECT_EQ(serial.ExitCode, parallel.ExitCode);
    EXPECT_EQ(serial.Cancelled, parallel.Cancelled);
    EXPECT_EQ(serial.Log.size(), parallel.Log.size());
    for (qsizetype i = 0; i < std::min(serial.Log.size(), parallel.Log.size()); ++i)
        if (serial.Log[i] != parallel.Log[i])
        {
            ADD_FAILURE() << "log line " << i << ": " << serial.Log[i].toStdString()
                          << "\n  with workers: " << parallel.Log[i].toStdString();
            break;
        }

    // A few open bookings among many written are read through the index of the open bookings:
    // they give the files they give read along the account's index, as in a file without the
    // other index.
    if (c.History)
    {
        TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                               QStringLiteral("DROP INDEX Buchungen_OpenByName"));
        const TOutcome alongTheAccount = Export(3, QStringLiteral("along"), false);
        EXPECT_EQ(serial.Contents, alongTheAccount.Contents);
        EXPECT_EQ(serial.Written, alongTheAccount.Written);
        EXPECT_EQ(serial.Invalid, alongTheAccount.Invalid);
    }

    // The marking takes exactly the written bookings out of the open ones.
    const TOutcome marked = Export(3, QStringLiteral("marked"), true);
    EXPECT_EQ(serial.Written, marked.Written);
    QList<qint64> expectedOpen = open;
    for (const QList<qint64>& file : serial.Written)
        for (qint64 id : file)
            expectedOpen.removeOne(id);
    EXPECT_EQ(expectedOpen, OpenIds());

    // The fixture reaches what it is for: more rows than the walk reads ahead, of every kind.
    EXPECT_TRUE(c.CancelAtStep > 0 || !serial.Invalid.isEmpty());
    EXPECT_TRUE(c.OnlyInvalid || c.CancelAtStep > 0 ||
                serial.Invalid.size() + std::accumulate(serial.Written.cbegin(),
                                                        serial.Written.cend(), qsizetype(0),
                                                        [](qsizetype pSum, const auto& pFile) {
                                                            return pSum + pFile.size();
                                                        }) >
                    256);
    EXPECT_EQ(c.CancelAtStep > 0, serial.Cancelled);
    if (!c.OnlyInvalid && c.CancelAtStep == 0)
    {
        EXPECT_FALSE(serial.Contents.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Export, ExportSEPAWorkersTest,
    ::testing::Values(TWorkersCase{"Transfers", false, false, 0, false},
                      TWorkersCase{"DebitsSplit", true, false, 0, false},
                      TWorkersCase{"DebitsJoined", true, true, 0, false},
                      TWorkersCase{"CancelledMidway", true, false, 290, false},
                      TWorkersCase{"NoneValid", true, false, 0, true},
                      TWorkersCase{"TransfersMixed", false, false, 0, false, true},
                      TWorkersCase{"DebitsMixed", true, false, 0, false, true},
                      TWorkersCase{"Uncommitted", false, false, 0, false, false, true},
                      TWorkersCase{"TransfersAfterLongHistory", false, false, 0, false, false,
                                   false, true}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
