#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <utility>

// What a run of the real program left behind.
struct TProgramRun
{
    int exitCode = -1;
    QString standardError;
    QString standardOutput;
};

// A seeded application database for runs of the real program: three own accounts ("Verein", a
// SEPA account with debits; "Kasse/2", a SEPA account without debits; "National", an account that
// works with account numbers), open bookings and mandates, and the program options pointing at
// it. The options file lies in the test's HOME, which the program shares.
class TSeededDatabase
{
public:
    // Creates the database in pFolder/db and the export folder pFolder/out; pFolder must not
    // hold a database yet.
    explicit TSeededDatabase(const QString& pFolder);

    QString Folder() const { return fFolder; }
    QString DatabaseFolder() const;
    // The database file in DatabaseFolder().
    QString DatabaseFile() const;
    QString OutputFolder() const;

    // Open bookings of the current account "Verein": three transfers and two debits (a one-off and
    // a recurrent mandate); one transfer of "Kasse/2".
    void AddStandardBookings();
    // pCount valid transfers of "Verein", inserted in one transaction.
    void AddTransfers(int pCount);
    // pCount valid debits of "Verein", each with a mandate of its own, inserted in one
    // transaction: a third each one-off ("O-<n>"), first use of a recurrent mandate ("E-<n>") and
    // recurrent ("R-<n>", used before).
    void AddDebits(int pCount);
    void AddBooking(const QString& pAccount, bool pDebit, qint64 pCents, const QString& pIBAN,
                    const QString& pName, const QString& pMandate = {});
    // An open booking with account number and bank code, as an account that works with account
    // numbers keeps them.
    void AddNationalBooking(const QString& pAccount, bool pDebit, qint64 pCents,
                            const QString& pAccountNo, const QString& pBankCode,
                            const QString& pName);
    // Open bookings of "National": three transfers and one debit, each to a payee whose account
    // number and bank code are valid (Kuhn, Schmidt, Weber; Lang).
    void AddNationalBookings();
    void AddMandate(const QString& pReference, const QString& pIBAN, bool pMulti);
    // Recurrent mandates (reference, debtor's IBAN) used before, inserted in one transaction.
    void AddUsedMandates(const QList<std::pair<QString, QString>>& pMandates);
    // Marks all bookings of the account as processed: the history of the account.
    void ProcessAll(const QString& pAccount);

    // Counts in the database, read without the program's singletons.
    int OpenCount(const QString& pAccount) const;
    int HistoryCount(const QString& pAccount) const;
    QString Value(const QString& pStatement) const;
    void Execute(const QString& pStatement) const;

    // Writes the program options: the database folder and the current account.
    void WriteOptions(const QString& pCurrentAccount = QStringLiteral("Verein")) const;

private:
    QString fFolder;
};

// The environment of a run of the program: the offscreen platform, no bug report server, and
// the process's HOME, or pHome (whose private "tmp" is made here) as HOME, XDG folders and
// temporary folder.
QProcessEnvironment ProgramEnvironment(const QString& pHome = {});
// Runs the program with the process's HOME and the offscreen platform.
TProgramRun RunProgram(const QStringList& pArguments);
// Runs the program as RunProgram does, started in pWorkingFolder (in this process's current
// folder when it is empty).
TProgramRun RunProgramIn(const QString& pWorkingFolder, const QStringList& pArguments);
// The process's environment under pLocale alone: every LANG, LANGUAGE and LC_ variable removed,
// and LANG set to pLocale unless it is empty (no LANG at all, as under cron).
QProcessEnvironment LocaleEnvironment(const QString& pLocale);
// Runs the program as RunProgram does, in LocaleEnvironment(pLocale).
TProgramRun RunProgram(const QStringList& pArguments, const QString& pLocale);
// Runs the program as RunProgram does, in pEnvironment (with the offscreen platform added).
TProgramRun RunProgram(const QStringList& pArguments, const QProcessEnvironment& pEnvironment);
// Every locale a run of the program may meet: none, C, en_US.UTF-8 and de_DE.UTF-8.
const QStringList& ProgramLocales();
// Copies the program and what it loads when it runs (the program library beside it, the data
// files below ../share/remitra) into pFolder, readable and runnable by every user, and returns the
// copied executable. A run as another user starts the copy: that user may not pass through the
// folders above the build (a clone in root's home, below a folder of mode 0700).
QString CopyProgramForEveryone(const QString& pFolder);
