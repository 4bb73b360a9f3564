/*
 * Tests the DTA export manager against a test database. Each test adds open bookings with Add,
 * builds a manager with Manager or through a TDTAExportRun, and calls SaveFile. It then reads the
 * written file back with TQuorDTA and checks the exit code, the dialogs shown and which bookings
 * are still open. SetUp installs a double for each service the export asks (dialogs, medium,
 * clipboard, note printer, account store, banking bridge), and TearDown removes them, so every
 * test starts from the same state. Each parameterised suite varies one input and checks the file
 * bytes, the marking and the messages.
 */
#include "files/export/TExportDTAManager.h"

#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/utils/IQuorProgressControl.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/dta/EPrinter.h"
#include "files/dta/IDTANotePrinter.h"
#include "files/dta/TDTAAccompanyingNote.h"
#include "files/export/EExportException.h"
#include "files/export/IExportClipboard.h"
#include "files/export/IExportMedium.h"
#include "files/export/TDTAExportRun.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "tests/files/export/OtherExport.h"
#include "tests/payments/records/RecordsTestSupport.h"
#include "tests/payments/storage/BookingsTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace
{
// A medium whose kind and size the test decides, in place of the system's answer.
class TFakeMedium : public IExportMedium
{
public:
    bool IsRemovable(const QString&) override { return Removable; }
    qint64 TotalSize(const QString&) override { return Size; }
    // By default the medium is fixed and 500 GiB large. The medium cases show that such a medium
    // never leads to the question about deleting files, so the other tests see no dialog from it.
    bool Removable = false;
    qint64 Size = 500LL * 1024 * 1024 * 1024;
};

// Keeps every text the export copies, in order, so a test can check how often the note was copied
// and what it said.
class TRecordingClipboard : public IExportClipboard
{
public:
    void SetText(const QString& pText) override
    {
        Texts << pText;
        // OnCopy is empty unless a test sets it. The check skips calling an empty std::function,
        // which would throw std::bad_function_call.
        if (OnCopy)
            OnCopy();
    }
    QStringList Texts;
    // Runs as the note is copied: after the file is written, before its bookings are marked.
    std::function<void()> OnCopy;
};

// With Refuse set, Print throws before counting anything, so a refused print leaves Copies and
// Notes unchanged.
class TRecordingNotePrinter : public IDTANotePrinter
{
public:
    void Print(const TDTAAccompanyingNote& pNote, quint32 pCopies) override
    {
        if (Refuse)
            throw EPrinter(QStringLiteral("Kein Drucker gefunden"));
        // Copies adds up over all calls, so NoteIsPrintedOrElseCopied compares the total. For
        // example, one note printed in two copies gives 2.
        Copies += pCopies;
        Notes << pNote;
    }
    bool Refuse = false;
    quint32 Copies = 0;
    QList<TDTAAccompanyingNote> Notes;
};

// A progress display on which the user cancels after the given number of steps.
class TCancellingProgress : public IQuorProgressControl
{
public:
    // With pCancelAfter 2, IsCancelled turns true once two steps are taken. The export then sees a
    // cancelled progress partway through five bookings.
    explicit TCancellingProgress(int pCancelAfter) : fCancelAfter(pCancelAfter) {}
    int GetMax() const override { return fMax; }
    QString GetCaption() const override { return {}; }
    void SetMax(int pMax) override { fMax = pMax; }
    void SetCaption(const QString&) override {}
    void StepIt() override { ++fSteps; }
    void StepIt(int pDelta, const QString&, const QString&) override { fSteps += pDelta; }
    void StepBy(int pDelta) override { fSteps += pDelta; }
    void Show() override {}
    void Close() override {}
    // Setting the limit to the steps taken so far makes IsCancelled true at once.
    void Cancel() override { fCancelAfter = fSteps; }
    // This compares with >=, so a count of 0 reads as cancelled before any step.
    bool IsCancelled() const override { return fSteps >= fCancelAfter; }

private:
    int fCancelAfter;
    int fMax = 0;
    int fSteps = 0;
};

// One payment as the reader's extended-import callback hands it over. The callback's third string
// is dropped in ReadBack.
struct TReadPayment
{
    QString Name;
    QStringList Zwecke;
    QString Schluessel;
    Currency Betrag;
    qint64 BLZ = 0;
    qint64 Konto = 0;
};

// One open booking as the dialog stores it.
struct TRow
{
    // The defaults make one booking the export accepts: 1250 cents to account 202051 at bank code
    // 12030000, key 51000, one purpose line. Add({}) uses them as they stand, and tests change a
    // single field to make a row invalid, European or different.
    QString Name = QStringLiteral("Max Mustermann");
    qint64 Cents = 1250;
    QString Kto = QStringLiteral("202051");
    QString BLZ = QStringLiteral("12030000");
    QString Key = QStringLiteral("51000");
    QStringList Zwecke = {QStringLiteral("Rechnung 1")};
};

// The message expected when a booking carries an IBAN and BIC instead of an account number and
// bank code. A DTA file cannot pay such a booking.
const QString cEuropeanText = QStringLiteral(
    "Es liegen europäische Überweisungen vor. Um europäische Überweisungen durchzuführen, "
    "verwenden Sie bitte \"Im SEPA-Format senden\" oder \"SEPA Datei erstellen\".");

// A database with the own account "Testkonto" (bank code 37040044, account 532013000) and the
// world of an export around it: the bank directory behind the banking bridge, the dialogs, the
// medium, the clipboard and the note printer, each replaced by a double.
class ExportDTAManagerTest : public TBookingsDatabaseTest
{
public:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        // TearDown resets these process parameters, so they hold only for the test.
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        SetBankingBridge(std::make_shared<TDirectoryBankingBridge>());
        TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Testkonto"));
        // Fourteen purpose lines are allowed, so multi-line purposes pass unchanged.
        // ExportDTAPurposes sets other values.
        TGlobalOptions::GetInstance()->SetAnzVwz(14);
        // Own account row Nr 2 gets the ordering party and bank data. fOwner reads this row, and
        // AccountNoSum and BankCodeSum do not include it.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Kontos SET Auftraggeber = 'Muster "
                                                   "GmbH', BLZ = '37040044', KontoNr = "
                                                   "'532013000' WHERE Nr = 2"));
        fAccount = std::make_shared<TDullSettingsaccountData>();
        fAccount->SetAccountName(QStringLiteral("Testkonto"));
        fAccount->SetDebitType(0);
        // Up to 14 days no weekend is stepped back, so today stays today on every day.
        fAccount->SetMaximumExecutionDateMeasuredInDays(14);
        fStore = std::make_shared<TMemoryAccountStore>();
        fStore->Add(fAccount);
        SetAccountStore(fStore);
        // Any current-account instance left from an earlier test is dropped, so none is kept past
        // the new account store.
        TCurrentAccount::DestroyInstance();
        fDialogs = std::make_shared<TScriptedDialogService>();
        TDialog::SetService(fDialogs);
        fMedium = std::make_shared<TFakeMedium>();
        IExportMedium::SetService(fMedium);
        fClipboard = std::make_shared<TRecordingClipboard>();
        IExportClipboard::SetService(fClipboard);
        fPrinter = std::make_shared<TRecordingNotePrinter>();
        IDTANotePrinter::SetService(fPrinter);
        // It selects the row updated above. OwnAccountWithoutBankCode changes that row later and
        // must requery it.
        fOwner = std::make_unique<TRecordSet>(fDb);
        fOwner->SetCommandText(QStringLiteral("SELECT * FROM Kontos WHERE Nr = 2"));
        fOwner->Open();
        // Only the command text is set here. The manager opens the query itself, so it reads the
        // open bookings as they are at save time, in ID order.
        fBookings = std::make_unique<TRecordSet>(fDb);
        fBookings->SetCommandText(
            QStringLiteral("SELECT * FROM Buchungen WHERE Offen = 1 ORDER BY ID"));
        fDatamod = std::make_unique<TDatamodBookings>(fDb);
        // The out folder is not created here. FailedWriteMarksNothing blocks its creation by
        // putting a file at this path.
        fFolder = FolderPath() + QStringLiteral("/out");
        TExitCode::Set(0);
    }

    // The record sets and the datamod, all built on fDb, are released first. The services are then
    // removed in roughly the reverse order of SetUp, before the base fixture's TearDown.
    void TearDown() override
    {
        fBookings.reset();
        fOwner.reset();
        fDatamod.reset();
        IDTANotePrinter::SetService(nullptr);
        IExportClipboard::SetService(nullptr);
        IExportMedium::SetService(nullptr);
        TDialog::SetService(nullptr);
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TGlobalOptions::DestroyInstance();
        SetBankingBridge(nullptr);
        TProcessParameters::Reset();
        TExitCode::Set(0);
        TBookingsDatabaseTest::TearDown();
    }

    qint64 Add(const TRow& pRow)
    {
        QString columns = QStringLiteral("KontoID, EmpfaengerName, Betrag, Datum, Offen, Vorlage, "
                                         "EmpfaengerKtoNr, EmpfaengerBLZ, Zahlungsschluessel");
        QString values = QStringLiteral(":konto, :name, :betrag, :datum, 1, 0, :kto, :blz, :key");
        // Offen = 1 and Vorlage = 0 are fixed, so every row added is an open booking rather than a
        // template. Betrag is stored as Cents times 100 (1250 becomes 125000), and the read-back
        // test shows the file still carries 99 cents for Cents 99.
        QList<QPair<QString, QVariant>> bindings{
            {QStringLiteral("konto"), QStringLiteral("Testkonto")},
            {QStringLiteral("name"), pRow.Name},
            {QStringLiteral("betrag"), pRow.Cents * 100},
            {QStringLiteral("datum"), QDate::currentDate().toString(Qt::ISODate)},
            {QStringLiteral("kto"), pRow.Kto},
            {QStringLiteral("blz"), pRow.BLZ},
            {QStringLiteral("key"), pRow.Key}};
        // Each purpose line adds a column Vwz1, Vwz2, and so on. The index is 1-based, hence
        // at(line - 1), and a row without purposes adds none.
        for (int line = 1; line <= pRow.Zwecke.size(); ++line)
        {
            columns += QStringLiteral(", Vwz%1").arg(line);
            values += QStringLiteral(", :vwz%1").arg(line);
            bindings.append({QStringLiteral("vwz%1").arg(line), pRow.Zwecke.at(line - 1)});
        }
        TQuorSqlQuery query(fDb);
        query.Prepare(
            QStringLiteral("INSERT INTO Buchungen (%1) VALUES (%2)").arg(columns, values));
        for (const auto& binding : bindings)
            query.Bind(binding.first, binding.second);
        query.Exec();
        // The new ID is what the tests compare with InvalidIDList and hand to TOtherExport or the
        // meanwhile changes.
        return query.LastInsertId().toLongLong();
    }

    // A booking as Add makes it, to pName.
    qint64 AddPayee(const QString& pName)
    {
        TRow row;
        row.Name = pName;
        return Add(row);
    }

    // A manager set up as the main window sets it up, writing DTAUS0.TXT into the folder.
    std::unique_ptr<TExportDTAManager> Manager(bool pDebit = false)
    {
        // No progress control is given, so the only way to cancel is the hand-built manager in
        // CancelLeavesNoFileAndMarksNothing.
        auto manager = std::make_unique<TExportDTAManager>(nullptr, QStringLiteral("DTA"));
        manager->SetAccount(fAccount);
        manager->SetDatamod(fDatamod.get());
        manager->SetADOOwnerDataset(fOwner.get());
        manager->SetADODataset(fBookings.get());
        manager->SetAsDebit(pDebit);
        manager->SetPath(FilePath());
        manager->SetExecutionDate(QDateTime::currentDateTime());
        // With no notes to print, the note cases show that the note is copied to the clipboard
        // instead.
        manager->SetAccompanyingNotes(0);
        return manager;
    }

    QString FilePath() const { return fFolder + QStringLiteral("/DTAUS0.TXT"); }

    // A file that is missing or cannot be opened reads as empty, so tests can compare bytes
    // without first checking that it exists.
    QByteArray Written() const
    {
        QFile file(FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // ImportDTA calls the callback once per C record, in the file's order. The reader is the
    // caller's own, so sums such as SummeBetrag can be read from it afterwards.
    static QList<TReadPayment> ReadBack(const QString& pPath, TQuorDTA& pReader)
    {
        QList<TReadPayment> payments;
        pReader.SetOnExtendedDTAImport([&payments](const QString& pName, const QStringList& pZwecke,
                                                   const QString&, const QString& pKey,
                                                   Currency pBetrag, qint64 pBLZ, qint64 pKonto) {
            payments.append({pName, pZwecke, pKey, pBetrag, pBLZ, pKonto});
        });
        pReader.ImportDTA(pPath);
        return payments;
    }

    void Execute(const QString& pStatement) { TQuorSqlQuery::Execute(fDb, pStatement); }

    // The payees of the file at FilePath, in the file's order.
    QStringList Payees() const
    {
        // Names come back upper-cased, as the writer stores them, so callers compare against
        // upper-case lists.
        TQuorDTA reader;
        QStringList names;
        for (const TReadPayment& payment : ReadBack(FilePath(), reader))
            names << payment.Name;
        return names;
    }

    // The payees of the open bookings, in id order.
    QStringList OpenNames() const
    {
        // This reads the database directly, not fBookings, so it sees changes made by other code
        // while the export ran.
        TQuorSqlQuery query(fDb);
        query.Exec(
            QStringLiteral("SELECT EmpfaengerName FROM Buchungen WHERE Offen = 1 ORDER BY ID"));
        QStringList names;
        while (query.Next())
            names << query.Value(0).toString();
        return names;
    }

    // Count runs a query and returns its single value. It comes from the base fixture.
    int OpenCount() const
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1"));
    }

    std::shared_ptr<TDullSettingsaccountData> fAccount;
    std::shared_ptr<TMemoryAccountStore> fStore;
    std::shared_ptr<TScriptedDialogService> fDialogs;
    std::shared_ptr<TFakeMedium> fMedium;
    std::shared_ptr<TRecordingClipboard> fClipboard;
    std::shared_ptr<TRecordingNotePrinter> fPrinter;
    std::unique_ptr<TDatamodBookings> fDatamod;
    std::unique_ptr<TRecordSet> fOwner;
    std::unique_ptr<TRecordSet> fBookings;
    QString fFolder;
};

TEST_F(ExportDTAManagerTest, FileReadsBackWithThePaymentsAndTheSumsHandedBack)
{
    Add({});
    // The fields follow TRow's order: name, cents, account, bank code, key, purposes. The umlaut
    // checks that a non-ASCII name survives.
    Add({QStringLiteral("Erika Müller"),
         99,
         QStringLiteral("648489890"),
         QStringLiteral("50010517"),
         QStringLiteral("53000"),
         {QStringLiteral("Lohn Dezember"), QStringLiteral("Personal-Nr. 17")}});
    auto manager = Manager();
    ASSERT_TRUE(manager->SaveFile());

    TQuorDTA reader;
    const QList<TReadPayment> payments = ReadBack(FilePath(), reader);
    ASSERT_EQ(2, payments.size());
    // The writer upper-cases names and purposes, so the read-back values differ from what Add
    // stored.
    EXPECT_EQ(QStringLiteral("MAX MUSTERMANN"), payments[0].Name);
    EXPECT_EQ(QStringList{QStringLiteral("RECHNUNG 1")}, payments[0].Zwecke);
    EXPECT_EQ(QStringLiteral("51000"), payments[0].Schluessel);
    EXPECT_EQ(12030000, payments[0].BLZ);
    EXPECT_EQ(202051, payments[0].Konto);
    EXPECT_EQ(QStringLiteral("ERIKA MÜLLER"), payments[1].Name);
    EXPECT_EQ((QStringList{QStringLiteral("LOHN DEZEMBER"), QStringLiteral("PERSONAL-NR. 17")}),
              payments[1].Zwecke);
    EXPECT_EQ(QStringLiteral("53000"), payments[1].Schluessel);
    EXPECT_EQ(Currency::FromCents(99), payments[1].Betrag);

    // 1250 + 99 cents from the two rows.
    EXPECT_EQ(Currency::FromCents(1349), manager->ControlSum());
    EXPECT_EQ(reader.SummeBetrag(), manager->ControlSum());
    EXPECT_EQ(2, manager->TransactionCount());
    // These sums are taken over the payees only: 202051 + 648489890 = 648691941 and 12030000 +
    // 50010517 = 62040517.
    EXPECT_EQ(202051u + 648489890u, manager->AccountNoSum());
    EXPECT_EQ(12030000u + 50010517u, manager->BankCodeSum());
    EXPECT_TRUE(manager->InvalidIDList().isEmpty());
    // Both bookings are marked, and both now carry the execution kind 'DTA-Datei'.
    EXPECT_EQ(0, OpenCount());
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Ausfuehrungsart = "
                                      "'DTA-Datei'")));
    // A clean export with valid rows on a fixed medium raises no dialog at all.
    EXPECT_EQ(0, fDialogs->CallCount());
}

// DateWritten says whether bytes 96 to 103 of the A record hold the date or stay blank.
struct TDateCase
{
    const char* Name;
    bool Debit;
    TDebitType DebitType;
    int DaysAhead;
    bool DateWritten;
};

class ExportDTAExecutionDate : public ExportDTAManagerTest,
                               public ::testing::WithParamInterface<TDateCase>
{
};

// The A record holds the execution date at bytes 96 to 103, blank when there is none.
TEST_P(ExportDTAExecutionDate, TodayIsLeftOutExceptForPreAuthorisedDebits)
{
    const TDateCase& date = GetParam();
    fAccount->SetDebitType(date.DebitType);
    Add({});
    auto manager = Manager(date.Debit);
    // Noon on the chosen day keeps the date clear of midnight, whatever the time zone.
    manager->SetExecutionDate(
        QDateTime(QDate::currentDate().addDays(date.DaysAhead), QTime(12, 0)));
    // The file holds the date the account's rules give.
    const QDate day = manager->ExecutionDate().date();
    ASSERT_TRUE(manager->SaveFile());
    // Saving does not move the date that was read before it.
    EXPECT_EQ(day, manager->ExecutionDate().date());
    // mid(95, 8) is bytes 96 to 103 counted from 1. Today is written only for the pre-authorised
    // debit (debit type 1). A transfer dated three days ahead always gets its date.
    EXPECT_EQ(date.DateWritten ? day.toString(QStringLiteral("ddMMyyyy")).toLatin1()
                               : QByteArray(8, ' '),
              Written().mid(95, 8));
}

// The cases cross kind, debit type and day: only today with debit type 0 or as a transfer stays
// blank.
INSTANTIATE_TEST_SUITE_P(Cases, ExportDTAExecutionDate,
                         ::testing::Values(TDateCase{"TransferToday", false, 1, 0, false},
                                           TDateCase{"PreAuthorisedDebitToday", true, 1, 0, true},
                                           TDateCase{"CollectionDebitToday", true, 0, 0, false},
                                           TDateCase{"TransferInThreeDays", false, 0, 3, true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TKeyCase
{
    const char* Name;
    bool Debit;
    TDebitType DebitType;
    const char* RecordType;
    const char* Key;
};

class ExportDTAKeys : public ExportDTAManagerTest, public ::testing::WithParamInterface<TKeyCase>
{
};

// The three rows carry different keys, including none. For debits every C record still gets the
// key of the account's debit type: 04000 for type 1 and 05000 for type 0.
TEST_P(ExportDTAKeys, DebitsTakeTheAccountsKeyInEveryCRecord)
{
    const TKeyCase& keys = GetParam();
    fAccount->SetDebitType(keys.DebitType);
    TRow row;
    for (const char* key : {"51000", "05000", ""})
    {
        row.Key = QString::fromLatin1(key);
        Add(row);
    }
    ASSERT_TRUE(Manager(keys.Debit)->SaveFile());
    const QByteArray file = Written();
    // Bytes 6 and 7 of the file hold the record type of the A record, LK for both debit kinds.
    EXPECT_EQ(QByteArray(keys.RecordType), file.mid(5, 2));
    TQuorDTA reader;
    const QList<TReadPayment> payments = ReadBack(FilePath(), reader);
    ASSERT_EQ(3, payments.size());
    for (const TReadPayment& payment : payments)
        EXPECT_EQ(QString::fromLatin1(keys.Key), payment.Schluessel);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportDTAKeys,
                         ::testing::Values(TKeyCase{"PreAuthorisedDebit", true, 1, "LK", "04000"},
                                           TKeyCase{"CollectionDebit", true, 0, "LK", "05000"}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TPurposeCase
{
    const char* Name;
    int AnzVwz;
    int Read;
};

class ExportDTAPurposes : public ExportDTAManagerTest,
                          public ::testing::WithParamInterface<TPurposeCase>
{
};

// The row has fourteen purpose lines. The option limits what is written, but never to more than
// fourteen: 20 still gives 14, and 2 gives 2.
TEST_P(ExportDTAPurposes, OptionLimitsThePurposeLinesToFourteen)
{
    TGlobalOptions::GetInstance()->SetAnzVwz(GetParam().AnzVwz);
    TRow row;
    row.Zwecke.clear();
    for (int line = 1; line <= 14; ++line)
        row.Zwecke << QStringLiteral("Zeile %1").arg(line);
    Add(row);
    ASSERT_TRUE(Manager()->SaveFile());
    TQuorDTA reader;
    const QList<TReadPayment> payments = ReadBack(FilePath(), reader);
    ASSERT_EQ(1, payments.size());
    ASSERT_EQ(GetParam().Read, payments[0].Zwecke.size());
    // The last line read shows the cut falls at the end of the list, for example ZEILE 2 when two
    // are allowed.
    EXPECT_EQ(QStringLiteral("ZEILE %1").arg(GetParam().Read), payments[0].Zwecke.last());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportDTAPurposes,
                         ::testing::Values(TPurposeCase{"Twenty", 20, 14},
                                           TPurposeCase{"Fourteen", 14, 14},
                                           TPurposeCase{"Two", 2, 2}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The export still writes and marks the valid booking, then throws. The European booking stays
// open and is listed as invalid, and the exit code is 404.
TEST_F(ExportDTAManagerTest, SEPAOnlyCounterPartyFailsWith404AfterFileAndMarking)
{
    const qint64 valid = Add({});
    TRow european;
    // The values take the form of an IBAN and a BIC, which a DTA account number and bank code
    // cannot hold.
    european.Kto = QStringLiteral("AT611904300234573201");
    european.BLZ = QStringLiteral("BKAUATWW");
    const qint64 sepaOnly = Add(european);
    auto manager = Manager();
    try
    {
        manager->SaveFile();
        FAIL() << "no exception";
    }
    catch (const EExportPredictableException& e)
    {
        EXPECT_EQ(cEuropeanText, e.Message());
    }
    EXPECT_EQ(404, TExitCode::Get());
    TQuorDTA reader;
    EXPECT_EQ(1, ReadBack(FilePath(), reader).size());
    EXPECT_EQ(TDatasetIDList{sepaOnly}, manager->InvalidIDList());
    EXPECT_EQ(1, OpenCount());
    // Count returns the Offen value of the valid booking, 0 once it is marked.
    EXPECT_EQ(0, Count(QStringLiteral("SELECT Offen FROM Buchungen WHERE ID = %1").arg(valid)));
}

// A zero amount and a four-digit bank code each make a row invalid. Such rows are listed in ID
// order and left open, and a single dialog says so while the valid row is exported.
TEST_F(ExportDTAManagerTest, InvalidRowsAreListedShownAndLeftOpen)
{
    Add({});
    TRow zero;
    zero.Cents = 0;
    const qint64 zeroId = Add(zero);
    TRow noBank;
    noBank.BLZ = QStringLiteral("1234");
    const qint64 noBankId = Add(noBank);
    auto manager = Manager();
    ASSERT_TRUE(manager->SaveFile());
    EXPECT_EQ((TDatasetIDList{zeroId, noBankId}), manager->InvalidIDList());
    EXPECT_EQ(1, manager->TransactionCount());
    EXPECT_EQ(2, OpenCount());
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Eine oder mehrere Buchungen sind ungültig und werden nicht "
                             "verarbeitet."),
              fDialogs->Calls()[0].Text);
}

// Arrange prepares the database before the manager is built. ExitCode and Message are what the
// failed SaveFile must leave.
struct TFailureCase
{
    const char* Name;
    std::function<void(ExportDTAManagerTest&)> Arrange;
    int ExitCode;
    const char* Message;
};

class ExportDTAFailures : public ExportDTAManagerTest,
                          public ::testing::WithParamInterface<TFailureCase>
{
};

// Each case throws before anything is written: no file exists afterwards and no booking is marked.
TEST_P(ExportDTAFailures, NothingIsWrittenNorMarked)
{
    const TFailureCase& failure = GetParam();
    failure.Arrange(*this);
    auto manager = Manager();
    try
    {
        manager->SaveFile();
        FAIL() << "no exception";
    }
    catch (const EExportPredictableException& e)
    {
        EXPECT_EQ(QString::fromUtf8(failure.Message), e.Message());
    }
    EXPECT_EQ(failure.ExitCode, TExitCode::Get());
    EXPECT_FALSE(QFile::exists(FilePath()));
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 0")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportDTAFailures,
    ::testing::Values(
        TFailureCase{"NoOpenBookings", [](ExportDTAManagerTest&) {}, 401,
                     "Keine offenen Buchungen. Bitte neue Buchungssätze eingeben oder bestehende "
                     "auswählen."},
        TFailureCase{"NoValidRow",
                     [](ExportDTAManagerTest& pTest) {
                         TRow zero;
                         zero.Cents = 0;
                         pTest.Add(zero);
                     },
                     403, "Es sind keine gültigen Buchungen vorhanden."},
        TFailureCase{"OwnAccountWithoutBankCode",
                     [](ExportDTAManagerTest& pTest) {
                         pTest.Add({});
                         pTest.Execute(QStringLiteral("UPDATE Kontos SET BLZ = ''"));
                         // fOwner was opened in SetUp, before the update. Requery reads the row
                         // again, so the manager sees the blank bank code.
                         pTest.fOwner->Requery();
                     },
                     0, "Das ausgewählte Konto beinhaltet ungültige Bankdaten."}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A bare file name with no folder is refused before writing, and the booking stays open.
TEST_F(ExportDTAManagerTest, PathWithoutDrivePartIsRefused)
{
    Add({});
    auto manager = Manager();
    manager->SetPath(QStringLiteral("DTAUS0.TXT"));
    try
    {
        manager->SaveFile();
        FAIL() << "no exception";
    }
    catch (const EExportPredictableException& e)
    {
        EXPECT_EQ(
            QStringLiteral("Fehler beim Erstellen der DTA-Datei.\r\nKein gültiger Dateipfad."),
            e.Message());
    }
    EXPECT_EQ(1, OpenCount());
}

// Files that cannot be written in their place: the export ends with an error, no file and no
// partial file is left, and no booking is marked. Both blocks hold for the superuser too.
struct TWriteFailureCase
{
    const char* Name;
    bool FileSizeLimit; // else a file stands where the folder should be
    // Predictable says which exception type the case must throw: EExportPredictableException, or
    // the plain EExportException.
    bool Predictable;
    const char* MessageStart;
};

class ExportDTAWriteFailures : public ExportDTAManagerTest,
                               public ::testing::WithParamInterface<TWriteFailureCase>
{
};

TEST_P(ExportDTAWriteFailures, FailedWriteMarksNothing)
{
    const TWriteFailureCase& failure = GetParam();
    for (int i = 0; i < 20; ++i)
        Add({});
    auto manager = Manager();
    // Only the parent is created. In the blocker case a plain file then takes the name the out
    // folder needs.
    ASSERT_TRUE(QDir().mkpath(FolderPath()));
    if (!failure.FileSizeLimit)
    {
        QFile blocker(fFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The old size limit is saved here and restored after SaveFile, so later tests can write
    // freely.
    rlimit previous = {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Writing past RLIMIT_FSIZE sends SIGXFSZ, which ends the process by default. Ignored, the
    // write fails with an error instead, which the export has to report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (failure.FileSizeLimit)
    {
        rlimit limit = previous;
        // Only the soft limit drops, to 1024 bytes. The 20-booking file must pass it for the case
        // to fail as expected.
        limit.rlim_cur = 1024;
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
    }
    QString message;
    bool predictable = false;
    try
    {
        manager->SaveFile();
    }
    catch (const EExportPredictableException& e)
    {
        message = e.Message();
        predictable = true;
    }
    catch (const EExportException& e)
    {
        message = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // The limit and the handler are put back before the expectations, so a failed check leaves
    // them restored.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(message.startsWith(QString::fromUtf8(failure.MessageStart)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("DTAUS0.TXT"))) << message.toStdString();
    EXPECT_EQ(failure.Predictable, predictable);
    EXPECT_EQ(20, OpenCount());
    // Only in the size-limit case does the out folder exist. There it must be empty, with no
    // partial or staging file left.
    if (failure.FileSizeLimit)
    {
        EXPECT_EQ(QStringList(), QDir(fFolder).entryList(QDir::Files | QDir::NoDotAndDotDot));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportDTAWriteFailures,
    ::testing::Values(TWriteFailureCase{"FolderCannotBeCreated", false, true,
                                        "Die Datei \"DTAUS0.TXT\" konnte nicht erstellt werden."},
                      TWriteFailureCase{"DiskFull", true, false,
                                        "Die DTAUS-Datei \"DTAUS0.TXT\" konnte nicht "
                                        "geschrieben werden."}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Asked says whether the deletion question comes up, and Kept whether alt.txt survives the export.
struct TMediumCase
{
    const char* Name;
    bool Removable;
    qint64 Size;
    TModalResult Answer;
    bool Asked;
    bool Kept;
};

class ExportDTAMedium : public ExportDTAManagerTest,
                        public ::testing::WithParamInterface<TMediumCase>
{
};

TEST_P(ExportDTAMedium, SmallRemovableMediumWithFilesAsksBeforeDeleting)
{
    const TMediumCase& medium = GetParam();
    fMedium->Removable = medium.Removable;
    fMedium->Size = medium.Size;
    // A subfolder and an empty file make the folder non-empty. Only the file is ever deleted, so
    // the subfolder must remain.
    ASSERT_TRUE(QDir().mkpath(fFolder + QStringLiteral("/Unterordner")));
    QFile old(fFolder + QStringLiteral("/alt.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // The scripted service gives this answer to the next question, if one is asked.
    fDialogs->Answer(medium.Answer);
    Add({});
    ASSERT_TRUE(Manager()->SaveFile());

    ASSERT_EQ(medium.Asked ? 1 : 0, fDialogs->CallCount());
    if (medium.Asked)
    {
        EXPECT_EQ(QStringLiteral("Datei(en) löschen?"), fDialogs->Calls()[0].Caption);
        EXPECT_EQ(QStringLiteral("Das angegebene Verzeichnis enthält bereits Dateien und/oder "
                                 "Ordner.\r\nSollen diese Dateien gelöscht werden?"),
                  fDialogs->Calls()[0].Text);
    }
    EXPECT_EQ(medium.Kept, QFile::exists(old.fileName()));
    EXPECT_TRUE(QFile::exists(fFolder + QStringLiteral("/Unterordner")));
    EXPECT_FALSE(Written().isEmpty());
}

// The question comes up only on a removable medium of at most 3520000 bytes, or of unreadable size
// (-1), as 1457664 and 3520000 show. At 3520001 bytes, or on a fixed disk, files stay and nothing
// is asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportDTAMedium,
    ::testing::Values(TMediumCase{"DisketteAnsweredNo", true, 1457664, mrNo, true, true},
                      TMediumCase{"DisketteAnsweredYes", true, 1457664, mrYes, true, false},
                      TMediumCase{"UnreadableSize", true, -1, mrYes, true, false},
                      TMediumCase{"LargestDiskette", true, 3520000, mrNo, true, true},
                      TMediumCase{"LargerStick", true, 3520001, mrYes, false, true},
                      TMediumCase{"FixedDisk", false, 1457664, mrYes, false, true}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A removable diskette-sized medium alone does not bring the question. The folder must also hold
// something.
TEST_F(ExportDTAManagerTest, EmptyDisketteFolderIsNotQuestioned)
{
    fMedium->Removable = true;
    fMedium->Size = 1457664;
    Add({});
    ASSERT_TRUE(Manager()->SaveFile());
    EXPECT_EQ(0, fDialogs->CallCount());
}

struct TNoteCase
{
    const char* Name;
    bool Custom;
    quint32 Notes;
    quint32 Printed;
    bool Copied;
};

class ExportDTANote : public ExportDTAManagerTest, public ::testing::WithParamInterface<TNoteCase>
{
};

// With notes requested and no custom note, the printer gets that many copies and nothing is
// copied. With zero notes, or with a custom note, the note text goes to the clipboard once and
// nothing is printed.
TEST_P(ExportDTANote, NoteIsPrintedOrElseCopied)
{
    const TNoteCase& note = GetParam();
    Add({});
    auto manager = Manager();
    manager->SetAccompanyingNotes(note.Notes);
    if (note.Custom)
        manager->SetCustomAccompanyingNote(true);
    ASSERT_TRUE(manager->SaveFile());
    EXPECT_EQ(note.Printed, fPrinter->Copies);
    ASSERT_EQ(note.Copied ? 1 : 0, fClipboard->Texts.size());
    if (note.Copied)
    {
        // The copied note starts with the file name line and carries the number of C records, here
        // 1.
        EXPECT_TRUE(fClipboard->Texts[0].startsWith(QStringLiteral("Dateiname: DTAUS0.TXT\r\n")));
        EXPECT_TRUE(fClipboard->Texts[0].contains(QStringLiteral("Anzahl Datensätze C: 1\r\n")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportDTANote,
                         ::testing::Values(TNoteCase{"TwoPrinted", false, 2, 2, false},
                                           TNoteCase{"NonePrinted", false, 0, 0, true},
                                           TNoteCase{"CustomNote", true, 3, 0, true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The printer's own message follows the fixed text after a blank line, and the booking stays open.
TEST_F(ExportDTAManagerTest, RefusedPrinterIsReportedAndMarksNothing)
{
    fPrinter->Refuse = true;
    Add({});
    auto manager = Manager();
    manager->SetAccompanyingNotes(1);
    try
    {
        manager->SaveFile();
        FAIL() << "no exception";
    }
    catch (const EExportPredictableException& e)
    {
        EXPECT_EQ(QStringLiteral("Es kann nicht gedruckt werden. Vermutlich ist kein "
                                 "Standarddrucker im System eingerichtet.\r\n\r\nKein Drucker "
                                 "gefunden"),
                  e.Message());
    }
    EXPECT_EQ(1, OpenCount());
}
TEST_F(ExportDTAManagerTest, CancelLeavesNoFileAndMarksNothing)
{
    for (int i = 0; i < 5; ++i)
        Add({});
    // It cancels after two steps, while five bookings are still being processed.
    TCancellingProgress progress(2);
    // This is built by hand because Manager() passes no progress control. No note count is set
    // here.
    TExportDTAManager manager(&progress, QStringLiteral("DTA-Datei erstellen..."));
    manager.SetAccount(fAccount);
    manager.SetDatamod(fDatamod.get());
    manager.SetADOOwnerDataset(fOwner.get());
    manager.SetADODataset(fBookings.get());
    manager.SetPath(FilePath());
    // A cancel returns false rather than throwing. The out folder then holds no file, not even a
    // partial one.
    EXPECT_FALSE(manager.SaveFile());
    EXPECT_TRUE(manager.Cancelled());
    EXPECT_EQ(QStringList(), QDir(fFolder).entryList(QDir::Files | QDir::NoDotAndDotDot));
    EXPECT_EQ(5, OpenCount());
    // Visible, so the note is neither printed (none asked) nor copied.
    EXPECT_TRUE(fClipboard->Texts.isEmpty());
}

// On the command line's road, a few open bookings among a long history of written ones are read
// through the index of the open bookings, which holds them by name: the file holds exactly them,
// in the order they were entered, and they are marked.
TEST_F(ExportDTAManagerTest, FewOpenAmongALongHistoryAreWrittenInTheirOrder)
{
    // This first booking is the template the recursive insert copies, so it keeps the highest
    // name, Zahler 2000.
    AddPayee(QStringLiteral("Zahler 2000"));
    // Names that sort against the order of entry.
    Execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1399) "
        "INSERT INTO Buchungen (KontoID, EmpfaengerName, Betrag, Datum, Offen, Vorlage, "
        "EmpfaengerKtoNr, EmpfaengerBLZ, Zahlungsschluessel) SELECT b.KontoID, 'Zahler ' || "
        "(2000 - n.i), b.Betrag, b.Datum, 1, 0, b.EmpfaengerKtoNr, b.EmpfaengerBLZ, "
        "b.Zahlungsschluessel FROM n, Buchungen AS b ORDER BY n.i"));
    // The 1399 copies are named Zahler 1999 down to Zahler 601 in order of entry, so IDs and names
    // run in opposite directions. Only every tenth ID stays open, 140 of the 1400 rows, and none
    // is a debit. The file must follow ID order, not name order.
    Execute(QStringLiteral("UPDATE Buchungen SET Lastschrift = 0, Offen = (ID % 10 = 0)"));
    QStringList open = OpenNames();
    ASSERT_EQ(140, open.size());
    // The file stores names upper-cased, so the expected list is converted to match.
    for (QString& name : open)
        name = name.toUpper();

    TDTAExportRun run(fDb, *fDatamod, fAccount, false, FilePath(), QStringLiteral("DTA"), nullptr,
                      true);
    // A custom note is copied, not printed, so no printer is needed.
    run.Manager().SetCustomAccompanyingNote(true);
    // The run must open its bookings and settle the date before SaveFile.
    run.OpenAndDate();
    EXPECT_TRUE(run.Manager().SaveFile());
    EXPECT_EQ(open, Payees());
    EXPECT_EQ(0, OpenCount());
}

// A DTA export may be handed its bookings unread. While it waits for another export of the
// database, that one marks some of them: read only once the lock is held, the bookings are the
// ones still open, and are written and marked.
class ExportDTAWaitingForAnother : public ExportDTAManagerTest,
                                   public ::testing::WithParamInterface<bool>
{
};

TEST_P(ExportDTAWaitingForAnother, WritesTheBookingsTheOtherLeftOpen)
{
    QList<qint64> ids;
    for (const char* name : {"Anna", "Bert", "Carl", "Dora"})
        ids << AddPayee(QString::fromLatin1(name));
    // The parameter switches between reading the bookings row by row (true) and reading them at
    // once.
    fBookings->SetForwardOnly(GetParam());
    auto manager = Manager();
    bool saved = false;
    {
        // Per the suite's comment, TOtherExport holds the database's export lock and marks Anna
        // and Bert. SaveFile then waits, and once it has the lock it must read only Carl and Dora.
        TOtherExport other(fDb.databaseName(), ids.mid(0, 2));
        try
        {
            saved = manager->SaveFile();
        }
        catch (const EExportPredictableException& e)
        {
            ADD_FAILURE() << e.Message().toStdString();
        }
        // Failure is empty when the other export ran through without trouble.
        EXPECT_EQ(QString(), other.Failure());
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ((QStringList{QStringLiteral("CARL"), QStringLiteral("DORA")}), Payees());
    EXPECT_EQ(0, OpenCount());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportDTAWaitingForAnother, ::testing::Values(false, true),
                         [](const auto& pInfo) {
                             return std::string(pInfo.param ? "RowByRow" : "ReadAtOnce");
                         });

// What another program changes between the walk that wrote the file and the marking, on the
// road of the command line (the open bookings read row by row, the note copied). Exactly the
// bookings of the file are marked, or none and no file.
struct TMeanwhileCase
{
    // Kept says whether the file stays and its bookings are marked. OpenAfter lists the payees
    // left open in ID order.
    const char* Name;
    // Given the id of the second booking written.
    std::function<void(ExportDTAManagerTest&, qint64)> Change;
    bool Kept;
    QStringList OpenAfter;
};

class ExportDTAChangedMeanwhile : public ExportDTAManagerTest,
                                  public ::testing::WithParamInterface<TMeanwhileCase>
{
};

TEST_P(ExportDTAChangedMeanwhile, MarksExactlyTheBookingsOfTheFile)
{
    const TMeanwhileCase& meanwhile = GetParam();
    AddPayee(QStringLiteral("Anna"));
    const qint64 second = AddPayee(QStringLiteral("Bert"));
    // Both bookings must read as open transfers for the export to write them.
    Execute(QStringLiteral("UPDATE Buchungen SET Lastschrift = 0"));
    // The change runs while the note is copied. By then the file is written, and the bookings are
    // not yet marked.
    fClipboard->OnCopy = [&] { meanwhile.Change(*this, second); };

    TDTAExportRun run(fDb, *fDatamod, fAccount, false, FilePath(), QStringLiteral("DTA"), nullptr,
                      true);
    TExportDTAManager& manager = run.Manager();
    manager.SetCustomAccompanyingNote(true);
    bool saved = false;
    try
    {
        run.OpenAndDate();
        saved = manager.SaveFile();
        EXPECT_TRUE(meanwhile.Kept);
    }
    catch (const EExportPredictableException& e)
    {
        EXPECT_FALSE(meanwhile.Kept) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
            "Es ist ein Fehler beim Markieren der Buchungen als getätigt aufgetreten")))
            << e.Message().toStdString();
        // When marking fails because a written booking was already marked, the exit code is 1.
        EXPECT_EQ(1, TExitCode::Get());
    }
    // The note is copied exactly once in every case, so the change always ran.
    ASSERT_EQ(1, fClipboard->Texts.size());
    EXPECT_EQ(meanwhile.Kept, saved);
    EXPECT_EQ(meanwhile.Kept, QFile::exists(FilePath()));
    if (meanwhile.Kept)
    {
        EXPECT_EQ((QStringList{QStringLiteral("ANNA"), QStringLiteral("BERT")}), Payees());
    }
    EXPECT_EQ(meanwhile.OpenAfter, OpenNames());
    // Neither outcome leaves a staging file with this mark in the folder.
    EXPECT_EQ(QStringList(), QDir(fFolder)
                                 .entryList(QDir::Files | QDir::Hidden)
                                 .filter(QStringLiteral(".remitra-part-")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportDTAChangedMeanwhile,
    ::testing::Values(
        // A new booking is not in the file: it stays open for the next export.
        TMeanwhileCase{"BookingAdded",
                       [](ExportDTAManagerTest& pTest, qint64) {
                           // Carl arrives after the walk and is not in the file, so he must stay
                           // open.
                           pTest.AddPayee(QStringLiteral("Carl"));
                           pTest.Execute(QStringLiteral("UPDATE Buchungen SET Lastschrift = 0"));
                       },
                       true,
                       {QStringLiteral("Carl")}},
        // A booking of the file no longer read as an open transfer is paid by the file all the
        // same: left open, it would be paid again.
        TMeanwhileCase{"WrittenBookingTurnedDebit",
                       [](ExportDTAManagerTest& pTest, qint64 pSecond) {
                           // Bert is in the file, so he is marked although he now reads as a
                           // debit. Nothing stays open.
                           pTest.Execute(
                               QStringLiteral("UPDATE Buchungen SET Lastschrift = 1 WHERE ID = %1")
                                   .arg(pSecond));
                       },
                       true,
                       {}},
        // Another run took a booking of the file: this file would pay it a second time.
        TMeanwhileCase{
            "WrittenBookingMarked",
            [](ExportDTAManagerTest& pTest, qint64 pSecond) {
                // Bert was taken by another run. The whole marking then fails, the file is
                // removed, and Anna stays open.
                pTest.Execute(
                    QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE ID = %1").arg(pSecond));
            },
            false,
            {QStringLiteral("Anna")}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
