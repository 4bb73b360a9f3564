/*
 * Seeds an application database for tests that run the real program, and starts that program as a
 * child process, capturing what it leaves behind. TSeededDatabase keeps only its folder: each
 * method opens its own TDatabaseConnection on DatabaseFile(), so the constructor must run first to
 * create the folders, run TUpdateDB and replace the account rows. Bookings and mandates refer to
 * an account by its name ("Verein", "Kasse/2", "National") in KontoID. WriteOptions points the
 * program options at the database folder, so that a later run finds the database. Every run helper
 * goes through RunIn, which adds the isolating variables, blocks until the program exits and
 * returns its exit code and both output streams.
 */
#include "tests/app/commands/ProgramTestSupport.h"

#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"
#include "tests/payments/rules/WorkingDaysAhead.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace
{
// Inserts one row into Kontos. Only number, name, IBAN, BIC, the ConvertToIBAN flag (pSEPA),
// DebitType and export path vary; the holder, account number, bank code, creditor ID and export
// file names are the same for every seeded account.
void InsertAccount(const QSqlDatabase& pDatabase, int pNr, const QString& pName,
                   const QString& pIBAN, const QString& pBIC, bool pSEPA, int pDebitType,
                   const QString& pExportPath)
{
    TQuorSqlQuery::Execute(
        pDatabase,
        QStringLiteral("INSERT INTO Kontos (Nr, Konto, Auftraggeber, IBAN, BIC, KontoNr, BLZ, "
                       "ConvertToIBAN, DebitType, DefaultType, SEPACreditorID, ExportPath, "
                       "ExportFileName, ExportFileNameDTA, PAINVersionTransaction, ZentralBank) "
                       "VALUES (:nr, :konto, :holder, :iban, :bic, :kto, :blz, :sepa, :debit, 0, "
                       ":creditor, :path, :file, :dta, 13, 0)"),
        {{QStringLiteral(":nr"), pNr},
         {QStringLiteral(":konto"), pName},
         {QStringLiteral(":holder"), QStringLiteral("Verein Lindenhof e.V.")},
         {QStringLiteral(":iban"), pIBAN},
         {QStringLiteral(":bic"), pBIC},
         {QStringLiteral(":kto"), QStringLiteral("532013000")},
         {QStringLiteral(":blz"), QStringLiteral("37040044")},
         {QStringLiteral(":sepa"), pSEPA ? 1 : 0},
         {QStringLiteral(":debit"), pDebitType},
         {QStringLiteral(":creditor"), QStringLiteral("DE98ZZZ09999999999")},
         {QStringLiteral(":path"), pExportPath},
         {QStringLiteral(":file"), QStringLiteral("Export.xml")},
         {QStringLiteral(":dta"), QStringLiteral("DTAUS0.txt")}});
}
} // namespace

TSeededDatabase::TSeededDatabase(const QString& pFolder) : fFolder(pFolder)
{
    // Both folders are created before the connection below opens a file inside DatabaseFolder();
    // mkpath also creates any missing parents of pFolder.
    QDir().mkpath(DatabaseFolder());
    QDir().mkpath(OutputFolder());
    TDatabaseConnection connection(DatabaseFile());
    // TUpdateDB runs on the new file before any table is touched; the DELETE and the INSERTs below
    // rely on the tables it leaves behind.
    TUpdateDB().Execute(connection.Database());
    const QSqlDatabase database = connection.Database();
    // Removes whatever account rows exist after the update, so the three accounts below, numbered
    // 1 to 3, are the only ones.
    TQuorSqlQuery::Execute(database, QStringLiteral("DELETE FROM Kontos"));
    InsertAccount(database, 1, QStringLiteral("Verein"), QStringLiteral("DE89370400440532013000"),
                  QStringLiteral("COBADEFFXXX"), true, 2, OutputFolder());
    InsertAccount(database, 2, QStringLiteral("Kasse/2"), QStringLiteral("DE02120300000000202051"),
                  QStringLiteral("BYLADEM1001"), true, -1, OutputFolder());
    // "National" gets no IBAN or BIC and a false SEPA flag; its bookings carry account number and
    // bank code instead (see AddNationalBooking).
    InsertAccount(database, 3, QStringLiteral("National"), QString(), QString(), false, -1,
                  OutputFolder());
}

QString TSeededDatabase::DatabaseFolder() const
{
    return fFolder + QStringLiteral("/db");
}

QString TSeededDatabase::DatabaseFile() const
{
    return DatabaseFolder() + QStringLiteral("/legaro.db");
}

QString TSeededDatabase::OutputFolder() const
{
    return fFolder + QStringLiteral("/out");
}

// Inserts one open booking (Offen 1, Vorlage 0) dated WorkingDaysAhead(5). Betrag receives pCents
// * 100, so 12550 is stored as 1255000. With an empty pMandate the mandate date is bound as a null
// QDate; otherwise it is bound as 2025-03-01. Zahlungsschluessel is "05000" for a debit and
// "51000" for a transfer, and the payee's BIC is always left empty.
void TSeededDatabase::AddBooking(const QString& pAccount, bool pDebit, qint64 pCents,
                                 const QString& pIBAN, const QString& pName,
                                 const QString& pMandate)
{
    // Each call opens its own connection and runs without a transaction, so every booking is
    // committed on its own.
    TDatabaseConnection connection(DatabaseFile());
    TQuorSqlQuery::Execute(
        connection.Database(),
        QStringLiteral("INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, "
                       "EmpfaengerName, EmpfaengerKtoNr, EmpfaengerBLZ, Vwz1, Vwz2, Offen, "
                       "Vorlage, SEPAMandateReference, SEPAMandateDate, Zahlungsschluessel, "
                       "EndToEndId) VALUES (:konto, :betrag, :datum, :debit, :name, :iban, :bic, "
                       ":vwz1, :vwz2, 1, 0, :ref, :refdate, :key, :e2e)"),
        {{QStringLiteral(":konto"), pAccount},
         {QStringLiteral(":betrag"), pCents * 100},
         {QStringLiteral(":datum"), WorkingDaysAhead(5)},
         {QStringLiteral(":debit"), pDebit ? 1 : 0},
         {QStringLiteral(":name"), pName},
         {QStringLiteral(":iban"), pIBAN},
         {QStringLiteral(":bic"), QString()},
         {QStringLiteral(":vwz1"), QStringLiteral("Beitrag 2027")},
         {QStringLiteral(":vwz2"), QStringLiteral("Mitglied ") + pName},
         {QStringLiteral(":ref"), pMandate},
         {QStringLiteral(":refdate"),
          pMandate.isEmpty() ? QVariant(QMetaType::fromType<QDate>()) : QDate(2025, 3, 1)},
         {QStringLiteral(":key"), pDebit ? QStringLiteral("05000") : QStringLiteral("51000")},
         {QStringLiteral(":e2e"), QString()}});
}

// Adds four open bookings of "National" through AddNationalBooking: three transfers and then one
// debit to Lang.
void TSeededDatabase::AddNationalBookings()
{
    const QString national = QStringLiteral("National");
    AddNationalBooking(national, false, 1250, QStringLiteral("202051"), QStringLiteral("12030000"),
                       QStringLiteral("Kuhn"));
    AddNationalBooking(national, false, 4000, QStringLiteral("137075030"),
                       QStringLiteral("50010517"), QStringLiteral("Schmidt"));
    AddNationalBooking(national, false, 999, QStringLiteral("648489890"),
                       QStringLiteral("50010517"), QStringLiteral("Weber"));
    AddNationalBooking(national, true, 3000, QStringLiteral("202051"), QStringLiteral("12030000"),
                       QStringLiteral("Lang"));
}

// Unlike AddBooking, it fills EmpfaengerKtoNr and EmpfaengerBLZ with a plain account number and
// bank code, leaves the mandate columns out and dates the booking today rather than working days
// ahead.
void TSeededDatabase::AddNationalBooking(const QString& pAccount, bool pDebit, qint64 pCents,
                                         const QString& pAccountNo, const QString& pBankCode,
                                         const QString& pName)
{
    TDatabaseConnection connection(DatabaseFile());
    TQuorSqlQuery::Execute(
        connection.Database(),
        QStringLiteral("INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, "
                       "EmpfaengerName, EmpfaengerKtoNr, EmpfaengerBLZ, Vwz1, Offen, Vorlage, "
                       "Zahlungsschluessel) VALUES (:konto, :betrag, :datum, :debit, :name, :kto, "
                       ":blz, :vwz1, 1, 0, :key)"),
        {{QStringLiteral(":konto"), pAccount},
         {QStringLiteral(":betrag"), pCents * 100},
         {QStringLiteral(":datum"), QDate::currentDate()},
         {QStringLiteral(":debit"), pDebit ? 1 : 0},
         {QStringLiteral(":name"), pName},
         {QStringLiteral(":kto"), pAccountNo},
         {QStringLiteral(":blz"), pBankCode},
         {QStringLiteral(":vwz1"), QStringLiteral("Rechnung ") + pName},
         {QStringLiteral(":key"), pDebit ? QStringLiteral("05000") : QStringLiteral("51000")}});
}

// Inserts pCount transfers of "Verein" through one prepared statement, rebinding it for each row.
// Amounts come from qint64(100 + i % 5000) * 100: i = 0 gives 10000, i = 4999 gives 509900, and i
// = 5000 wraps back to 10000. The cast comes before the multiplication.
void TSeededDatabase::AddTransfers(int pCount)
{
    TDatabaseConnection connection(DatabaseFile());
    const QSqlDatabase database = connection.Database();
    // All the rows of the loop are committed together by the Commit at the end; pCount 0 commits
    // an empty transaction.
    TTransactionGuard transaction(database, QStringLiteral("TSeededDatabase.AddTransfers"));
    TQuorSqlQuery query(database);
    query.Prepare(QStringLiteral(
        "INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, EmpfaengerName, "
        "EmpfaengerKtoNr, EmpfaengerBLZ, Vwz1, Offen, Vorlage, Zahlungsschluessel) VALUES "
        "(:konto, :betrag, :datum, 0, :name, :iban, :bic, :vwz1, 1, 0, '51000')"));
    for (int i = 0; i < pCount; ++i)
    {
        query.Bind({{QStringLiteral(":konto"), QStringLiteral("Verein")},
                    {QStringLiteral(":betrag"), qint64(100 + i % 5000) * 100},
                    {QStringLiteral(":datum"), WorkingDaysAhead(5)},
                    {QStringLiteral(":name"), QStringLiteral("Mitglied %1").arg(i)},
                    {QStringLiteral(":iban"), QStringLiteral("DE02120300000000202051")},
                    {QStringLiteral(":bic"), QStringLiteral("BYLADEM1001")},
                    {QStringLiteral(":vwz1"), QStringLiteral("Beitrag %1").arg(i)}});
        query.Exec();
    }
    transaction.Commit();
}

// Each iteration inserts a mandate and then a debit booking that names the same reference and the
// same grant date, all in one transaction. The mandate statement and the booking statement are
// prepared once and rebound for each row.
void TSeededDatabase::AddDebits(int pCount)
{
    TDatabaseConnection connection(DatabaseFile());
    const QSqlDatabase database = connection.Database();
    TTransactionGuard transaction(database, QStringLiteral("TSeededDatabase.AddDebits"));
    TQuorSqlQuery booking(database);
    booking.Prepare(QStringLiteral(
        "INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, EmpfaengerName, "
        "EmpfaengerKtoNr, EmpfaengerBLZ, Vwz1, Offen, Vorlage, SEPAMandateReference, "
        "SEPAMandateDate, Zahlungsschluessel) VALUES (:konto, :betrag, :datum, 1, :name, :iban, "
        ":bic, :vwz1, 1, 0, :ref, :refdate, '05000')"));
    TQuorSqlQuery mandate(database);
    mandate.Prepare(QStringLiteral(
        "INSERT INTO Mandates (creditor_id, grant_date, frst_date, iban, mandate_ref, multi) "
        "VALUES (:creditor, :grant, :first, :iban, :ref, :multi)"));
    const QDate granted(2025, 3, 1);
    for (int i = 0; i < pCount; ++i)
    {
        // i % 3 indexes the three letters and never the terminator: i = 0, 1, 2, 3 give 'O', 'E',
        // 'R', 'O', which make the references "O-0", "E-1", "R-2" and "O-3".
        const char kind = "OER"[i % 3];
        const QString reference = QStringLiteral("%1-%2").arg(QLatin1Char(kind)).arg(i);
        // Only 'R' mandates get a first-use date (2025-04-01); 'O' and 'E' get a null one. multi
        // is 0 only for 'O', so 'E' and 'R' are both multi-use and differ only in that first date.
        mandate.Bind(
            {{QStringLiteral(":creditor"), QStringLiteral("DE98ZZZ09999999999")},
             {QStringLiteral(":grant"), granted},
             {QStringLiteral(":first"), kind == 'R' ? QVariant(QDate(2025, 4, 1)) : QVariant()},
             {QStringLiteral(":iban"), QStringLiteral("DE02120300000000202051")},
             {QStringLiteral(":ref"), reference},
             {QStringLiteral(":multi"), kind == 'O' ? 0 : 1}});
        mandate.Exec();
        booking.Bind({{QStringLiteral(":konto"), QStringLiteral("Verein")},
                      {QStringLiteral(":betrag"), qint64(100 + i % 5000) * 100},
                      {QStringLiteral(":datum"), WorkingDaysAhead(5)},
                      {QStringLiteral(":name"), QStringLiteral("Mitglied %1").arg(i)},
                      {QStringLiteral(":iban"), QStringLiteral("DE02120300000000202051")},
                      {QStringLiteral(":bic"), QStringLiteral("BYLADEM1001")},
                      {QStringLiteral(":vwz1"), QStringLiteral("Beitrag %1").arg(i)},
                      {QStringLiteral(":ref"), reference},
                      {QStringLiteral(":refdate"), granted}});
        booking.Exec();
    }
    transaction.Commit();
}

// Every pair becomes a multi-use mandate of the fixed creditor, with grant date 2025-03-01 and
// first-use date 2025-04-01. Each pair is taken as (reference, IBAN). An empty list commits an
// empty transaction.
void TSeededDatabase::AddUsedMandates(const QList<std::pair<QString, QString>>& pMandates)
{
    TDatabaseConnection connection(DatabaseFile());
    const QSqlDatabase database = connection.Database();
    TTransactionGuard transaction(database, QStringLiteral("TSeededDatabase.AddUsedMandates"));
    TQuorSqlQuery mandate(database);
    mandate.Prepare(QStringLiteral(
        "INSERT INTO Mandates (creditor_id, grant_date, frst_date, iban, mandate_ref, multi) "
        "VALUES ('DE98ZZZ09999999999', :grant, :first, :iban, :ref, 1)"));
    for (const auto& [reference, iban] : pMandates)
    {
        mandate.Bind({{QStringLiteral(":grant"), QDate(2025, 3, 1)},
                      {QStringLiteral(":first"), QDate(2025, 4, 1)},
                      {QStringLiteral(":iban"), iban},
                      {QStringLiteral(":ref"), reference}});
        mandate.Exec();
    }
    transaction.Commit();
}

// frst_date is not in the column list, so the new mandate gets the column's default; grant date
// and creditor are fixed.
void TSeededDatabase::AddMandate(const QString& pReference, const QString& pIBAN, bool pMulti)
{
    TDatabaseConnection connection(DatabaseFile());
    TQuorSqlQuery::Execute(
        connection.Database(),
        QStringLiteral("INSERT INTO Mandates (creditor_id, grant_date, iban, mandate_ref, multi) "
                       "VALUES (:creditor, :grant, :iban, :ref, :multi)"),
        {{QStringLiteral(":creditor"), QStringLiteral("DE98ZZZ09999999999")},
         {QStringLiteral(":grant"), QDate(2025, 3, 1)},
         {QStringLiteral(":iban"), pIBAN},
         {QStringLiteral(":ref"), pReference},
         {QStringLiteral(":multi"), pMulti ? 1 : 0}});
}

// The two mandates are inserted before the debits that name them. Each debit uses the IBAN of its
// mandate: M-ONE is one-off and M-SERIES is multi-use. The last booking is the single transfer of
// "Kasse/2".
void TSeededDatabase::AddStandardBookings()
{
    AddBooking(QStringLiteral("Verein"), false, 12550, QStringLiteral("DE02120300000000202051"),
               QStringLiteral("Müller"));
    AddBooking(QStringLiteral("Verein"), false, 4000, QStringLiteral("DE02500105170137075030"),
               QStringLiteral("Schmidt"));
    AddBooking(QStringLiteral("Verein"), false, 999, QStringLiteral("DE12500105170648489890"),
               QStringLiteral("Weber"));
    AddMandate(QStringLiteral("M-ONE"), QStringLiteral("DE02120300000000202051"), false);
    AddMandate(QStringLiteral("M-SERIES"), QStringLiteral("DE02500105170137075030"), true);
    AddBooking(QStringLiteral("Verein"), true, 2500, QStringLiteral("DE02120300000000202051"),
               QStringLiteral("Müller"), QStringLiteral("M-ONE"));
    AddBooking(QStringLiteral("Verein"), true, 3000, QStringLiteral("DE02500105170137075030"),
               QStringLiteral("Schmidt"), QStringLiteral("M-SERIES"));
    AddBooking(QStringLiteral("Kasse/2"), false, 700, QStringLiteral("DE02120300000000202051"),
               QStringLiteral("Kiosk"));
}

// Sets Offen to 0 for every booking of the account, whatever its state. The bookings then count in
// HistoryCount instead of OpenCount.
void TSeededDatabase::ProcessAll(const QString& pAccount)
{
    TDatabaseConnection connection(DatabaseFile());
    TQuorSqlQuery::Execute(connection.Database(),
                           QStringLiteral("UPDATE Buchungen SET Offen = 0, Ausfuehrungsart = "
                                          "'SEPA-Datei' WHERE KontoID = :konto"),
                           {{QStringLiteral(":konto"), pAccount}});
}

// Counts only rows with Offen exactly 1; a row with any other Offen value is counted by neither
// this nor HistoryCount.
int TSeededDatabase::OpenCount(const QString& pAccount) const
{
    TDatabaseConnection connection(DatabaseFile());
    return TQuorSqlQuery::SelectValue(
               connection.Database(),
               QStringLiteral(
                   "SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND Offen = 1"),
               {{QStringLiteral(":konto"), pAccount}})
        .toInt();
}

int TSeededDatabase::HistoryCount(const QString& pAccount) const
{
    TDatabaseConnection connection(DatabaseFile());
    return TQuorSqlQuery::SelectValue(
               connection.Database(),
               QStringLiteral(
                   "SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND Offen = 0"),
               {{QStringLiteral(":konto"), pAccount}})
        .toInt();
}

// Returns the first value that the statement selects, converted to a string.
QString TSeededDatabase::Value(const QString& pStatement) const
{
    TDatabaseConnection connection(DatabaseFile());
    return TQuorSqlQuery::SelectValue(connection.Database(), pStatement).toString();
}

void TSeededDatabase::Execute(const QString& pStatement) const
{
    TDatabaseConnection connection(DatabaseFile());
    TQuorSqlQuery::Execute(connection.Database(), pStatement);
}

// Writes through the options singleton, so any option set on it before the call (as SetAnzVwz is
// in the tests) goes into the same write as the database folder and the current account.
void TSeededDatabase::WriteOptions(const QString& pCurrentAccount) const
{
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    options->SetDBPath(DatabaseFolder());
    options->SetKontoAktuell(pCurrentAccount);
    options->WriteOptions();
    TGlobalOptions::DestroyInstance();
}

namespace
{
// The offscreen platform and no bug report server, whatever else pEnvironment holds.
QProcessEnvironment Isolated(QProcessEnvironment pEnvironment)
{
    pEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pEnvironment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"), QStringLiteral("127.0.0.1:9"));
    return pEnvironment;
}

// Starts the executable under REMITRA_BINARY_DIR, which is fixed at build time.
// waitForFinished(-1) waits with no timeout, so a program that hangs blocks the test.
TProgramRun RunIn(const QProcessEnvironment& pEnvironment, const QStringList& pArguments,
                  const QString& pWorkingFolder = {})
{
    QProcess process;
    process.setProcessEnvironment(Isolated(pEnvironment));
    // An empty folder leaves the working directory at QProcess's default, the current folder of
    // this process.
    if (!pWorkingFolder.isEmpty())
        process.setWorkingDirectory(pWorkingFolder);
    process.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), pArguments);
    process.waitForFinished(-1);
    TProgramRun run;
    // A crash yields -1, the same value TProgramRun holds by default; on a normal exit the
    // program's own code is kept.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the exit and decoded as UTF-8, which keeps the umlauts of
    // the program's messages intact.
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    run.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}
} // namespace

// With an empty pHome this is just the system environment plus the isolating variables. Otherwise
// only pHome/tmp is created here; the .config, .local/share and .cache folders are only named, not
// made.
QProcessEnvironment ProgramEnvironment(const QString& pHome)
{
    QProcessEnvironment environment = Isolated(QProcessEnvironment::systemEnvironment());
    if (pHome.isEmpty())
        return environment;
    QDir().mkpath(pHome + QStringLiteral("/tmp"));
    // Owner-only access (0700), which the XDG base directory specification requires of
    // XDG_RUNTIME_DIR; TMPDIR points at the same folder.
    QFile::setPermissions(pHome + QStringLiteral("/tmp"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), pHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), pHome + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), pHome + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), pHome + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), pHome + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("TMPDIR"), pHome + QStringLiteral("/tmp"));
    return environment;
}

TProgramRun RunProgram(const QStringList& pArguments)
{
    return RunIn(QProcessEnvironment::systemEnvironment(), pArguments);
}

TProgramRun RunProgramIn(const QString& pWorkingFolder, const QStringList& pArguments)
{
    return RunIn(QProcessEnvironment::systemEnvironment(), pArguments, pWorkingFolder);
}

// pEnvironment passes through Isolated again in RunIn, so a ProgramEnvironment result gets the
// same two values set a second time, with no change.
TProgramRun RunProgram(const QStringList& pArguments, const QProcessEnvironment& pEnvironment)
{
    return RunIn(pEnvironment, pArguments);
}

// Built once on first call. The empty first entry means "no LANG" to LocaleEnvironment.
const QStringList& ProgramLocales()
{
    static const QStringList locales{QString(), QStringLiteral("C"), QStringLiteral("en_US.UTF-8"),
                                     QStringLiteral("de_DE.UTF-8")};
    return locales;
}

QProcessEnvironment LocaleEnvironment(const QString& pLocale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a copy, so removing entries while looping over it is fine. LC_ALL is removed
    // too, since it starts with "LC_".
    for (const QString& key : environment.keys())
        if (key == QLatin1String("LANG") || key == QLatin1String("LANGUAGE") ||
            key.startsWith(QLatin1String("LC_")))
            environment.remove(key);
    // The environment is not isolated here; RunIn adds the offscreen platform when it runs the
    // program.
    if (!pLocale.isEmpty())
        environment.insert(QStringLiteral("LANG"), pLocale);
    return environment;
}

TProgramRun RunProgram(const QStringList& pArguments, const QString& pLocale)
{
    return RunIn(LocaleEnvironment(pLocale), pArguments);
}

// Collects the executable, every .so in bin and every file below share/remitra, all as paths
// relative to the build folder. Each one is then copied to the same relative path below pFolder.
// Returns an empty string as soon as one copy fails.
QString CopyProgramForEveryone(const QString& pFolder)
{
    const QString build = QStringLiteral(REMITRA_BINARY_DIR);
    QStringList files{QStringLiteral("bin/remitra")};
    for (const QString& library :
         QDir(build + QStringLiteral("/bin")).entryList({QStringLiteral("*.so")}, QDir::Files))
        files << QStringLiteral("bin/") + library;
    QDirIterator data(build + QStringLiteral("/share/remitra"), QDir::Files,
                      QDirIterator::Subdirectories);
    while (data.hasNext())
        files << QDir(build).relativeFilePath(data.next());

    // readable is mode 0644 and runnable is mode 0755.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto runnable =
        readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (const QString& file : files)
    {
        const QString target = pFolder + u'/' + file;
        // Every folder from pFolder down, so that the other user may pass.
        QDir().mkpath(QFileInfo(target).path());
        // Walks up one path component at a time while the path is at least as long as pFolder. For
        // pFolder "/x/p" and target "/x/p/bin/remitra" it sets "/x/p/bin" and "/x/p", then stops
        // at "/x" (2 characters against 4).
        for (QString folder = QFileInfo(target).path(); folder.size() >= pFolder.size();
             folder = QFileInfo(folder).path())
            QFile::setPermissions(folder, runnable);
        // QFile::copy fails when the target already exists, so any copy left by an earlier run is
        // removed first.
        QFile::remove(target);
        if (!QFile::copy(build + u'/' + file, target))
            return {};
        // Each copy takes the executable bit from its source in the build: executables get 0755,
        // all other files get 0644.
        QFile::setPermissions(target,
                              QFileInfo(build + u'/' + file).isExecutable() ? runnable : readable);
    }
    return pFolder + QStringLiteral("/bin/remitra");
}
