#include "payments/storage/TTransactionGuard.h"

#include "core/log/TCommonMessageManager.h"
#include "payments/storage/EDatabaseError.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace
{
// Connection name -> savepoints begun so far inside its outer guard that allows nesting. The
// connection is used on the user-interface thread only.
QHash<QString, int>& NestingConnections()
{
    static QHash<QString, int> connections;
    return connections;
}

bool Execute(const QSqlDatabase& pDatabase, const QString& pStatement, QString& pError,
             QString* pCode = nullptr)
{
    QSqlQuery query(pDatabase);
    if (query.exec(pStatement))
        return true;
    pError = query.lastError().text();
    if (pCode)
        *pCode = query.lastError().nativeErrorCode();
    return false;
}

// Whether pCode is SQLite's result code for a database that another connection holds locked
// (SQLITE_BUSY, or one of its extended codes).
bool IsBusy(const QString& pCode)
{
    bool numeric = false;
    const int code = pCode.toInt(&numeric);
    return numeric && (code & 0xff) == 5;
}
} // namespace

TTransactionGuard::TTransactionGuard(const QSqlDatabase& pDatabase, const QString& pContext,
                                     bool pAllowNested)
    : fDatabase(pDatabase),
      fContext(pContext.isEmpty() ? QStringLiteral("TTransactionGuard") : pContext)
{
    const QString name = fDatabase.connectionName();
    auto nesting = NestingConnections().find(name);
    if (nesting != NestingConnections().end())
    {
        fSavepoint = QStringLiteral("remitra_savepoint_%1").arg(++nesting.value());
        QString error;
        if (!Execute(fDatabase, QStringLiteral("SAVEPOINT ") + fSavepoint, error))
            throw EDatabaseError(fContext + QStringLiteral(": begin savepoint"),
                                 QStringLiteral("SAVEPOINT"), error);
        fActive = true;
        return;
    }
    if (!fDatabase.transaction())
        throw EDatabaseError(fContext + QStringLiteral(": begin transaction"),
                             QStringLiteral("BEGIN"), fDatabase.lastError().text());
    fActive = true;
    if (pAllowNested)
    {
        fOuter = true;
        NestingConnections().insert(name, 0);
    }
}

TTransactionGuard TTransactionGuard::ForWrite(const QSqlDatabase& pDatabase,
                                              const QString& pContext, int pWaitMilliseconds)
{
    if (NestingConnections().contains(pDatabase.connectionName()))
        return TTransactionGuard(pDatabase, pContext);
    TTransactionGuard guard;
    guard.fDatabase = pDatabase;
    guard.fContext = pContext.isEmpty() ? QStringLiteral("TTransactionGuard") : pContext;
    QSqlQuery previous(pDatabase);
    const int wait = previous.exec(QStringLiteral("PRAGMA busy_timeout")) && previous.next()
                         ? previous.value(0).toInt()
                         : 0;
    previous.finish();
    QString error;
    QString code;
    // Tried once without waiting, so that a wait is logged when it begins: a run that stands
    // still for a minute says in its log what it waits for.
    Execute(pDatabase, QStringLiteral("PRAGMA busy_timeout = 0"), error);
    bool begun = Execute(pDatabase, QStringLiteral("BEGIN IMMEDIATE"), error, &code);
    if (!begun && IsBusy(code) && pWaitMilliseconds > 0)
    {
        TCommonMessageManager::WriteInformation(
            QStringLiteral("%1: another connection is writing to the database; waiting up to %2 ms "
                           "for its write lock")
                .arg(guard.fContext)
                .arg(pWaitMilliseconds));
        Execute(pDatabase, QStringLiteral("PRAGMA busy_timeout = %1").arg(pWaitMilliseconds),
                error);
        begun = Execute(pDatabase, QStringLiteral("BEGIN IMMEDIATE"), error);
    }
    QString ignored;
    Execute(pDatabase, QStringLiteral("PRAGMA busy_timeout = %1").arg(wait), ignored);
    if (!begun)
        throw EDatabaseError(guard.fContext + QStringLiteral(": begin transaction"),
                             QStringLiteral("BEGIN IMMEDIATE"), error);
    guard.fActive = true;
    return guard;
}

TTransactionGuard::~TTransactionGuard()
{
    if (fActive)
        Rollback();
}

TTransactionGuard::TTransactionGuard(TTransactionGuard&& pOther) noexcept
    : fDatabase(std::move(pOther.fDatabase)), fContext(std::move(pOther.fContext)),
      fActive(std::exchange(pOther.fActive, false)), fSavepoint(std::move(pOther.fSavepoint)),
      fOuter(std::exchange(pOther.fOuter, false))
{}

TTransactionGuard& TTransactionGuard::operator=(TTransactionGuard&& pOther) noexcept
{
    if (this != &pOther)
    {
        if (fActive)
            Rollback();
        fDatabase = std::move(pOther.fDatabase);
        fContext = std::move(pOther.fContext);
        fActive = std::exchange(pOther.fActive, false);
        fSavepoint = std::move(pOther.fSavepoint);
        fOuter = std::exchange(pOther.fOuter, false);
    }
    return *this;
}

void TTransactionGuard::Commit()
{
    Q_ASSERT(fActive);
    if (!fActive)
        return;
    if (!fSavepoint.isEmpty())
    {
        QString error;
        if (!Execute(fDatabase, QStringLiteral("RELEASE SAVEPOINT ") + fSavepoint, error))
        {
            Rollback();
            throw EDatabaseError(fContext + QStringLiteral(": release savepoint"),
                                 QStringLiteral("RELEASE"), error);
        }
        fActive = false;
        return;
    }
    if (fOuter)
    {
        NestingConnections().remove(fDatabase.connectionName());
        fOuter = false;
    }
    if (!fDatabase.commit())
    {
        const QString driverText = fDatabase.lastError().text();
        Rollback();
        throw EDatabaseError(fContext + QStringLiteral(": commit"), QStringLiteral("COMMIT"),
                             driverText);
    }
    fActive = false;
}

void TTransactionGuard::Rollback()
{
    if (!fActive)
        return;
    fActive = false;
    if (!fSavepoint.isEmpty())
    {
        QString error;
        if (!Execute(fDatabase, QStringLiteral("ROLLBACK TO SAVEPOINT ") + fSavepoint, error) ||
            !Execute(fDatabase, QStringLiteral("RELEASE SAVEPOINT ") + fSavepoint, error))
            TCommonMessageManager::WriteError(fContext +
                                              QStringLiteral(": savepoint rollback failed: ") +
                                              error);
        return;
    }
    if (fOuter)
    {
        NestingConnections().remove(fDatabase.connectionName());
        fOuter = false;
    }
    // Runs from the destructor while an exception unwinds: a failed rollback is logged, never
    // raised; SQLite undoes an unfinished transaction from its journal at the next open anyway.
    if (fDatabase.rollback())
        return;
    // A full disk or an I/O error makes SQLite roll the transaction back itself; nothing is left
    // to undo then, and the failure that caused it was reported where it happened.
    const QString driverText = fDatabase.lastError().text();
    if (driverText.contains(QLatin1String("no transaction is active")))
        TCommonMessageManager::WriteDebug(fContext +
                                          QStringLiteral(": rolled back by the database already"));
    else
        TCommonMessageManager::WriteError(fContext + QStringLiteral(": rollback failed: ") +
                                          driverText);
}
