#pragma once

#include <QSqlDatabase>
#include <QString>

// One database transaction as an object: begun on construction, rolled back on destruction
// unless Commit ran, so an exception between the two never leaves half a change in the file.
// Move-only; a moved-from guard does nothing.
//
// A guard begun with pAllowNested lets guards begun on the same connection while it lives run as
// savepoints inside it: their commit keeps their work for the outer decision, their rollback
// undoes only their own part, and the outer rollback undoes everything.
class TTransactionGuard
{
public:
    // Begins the transaction; raises EDatabaseError when the database refuses (for example
    // because a transaction is already open on the connection and was not begun to allow nested
    // ones). pContext names the caller in that error.
    explicit TTransactionGuard(const QSqlDatabase& pDatabase, const QString& pContext = {},
                               bool pAllowNested = false);
    // Begins with the write lock taken at once (BEGIN IMMEDIATE), waiting up to pWaitMilliseconds
    // for another connection's write (an import) to end. A deferred transaction that has read
    // cannot wait when it then writes: SQLite refuses it at once to avoid a deadlock. Inside an
    // outer guard that allows nesting it is a savepoint like any other.
    static TTransactionGuard ForWrite(const QSqlDatabase& pDatabase, const QString& pContext,
                                      int pWaitMilliseconds);
    ~TTransactionGuard();

    TTransactionGuard(TTransactionGuard&& pOther) noexcept;
    TTransactionGuard& operator=(TTransactionGuard&& pOther) noexcept;
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;

    // Raises EDatabaseError when the commit fails; the transaction is then rolled back.
    void Commit();
    // Rolls back at once; nothing happens on destruction afterwards.
    void Rollback();
    bool IsActive() const { return fActive; }

private:
    TTransactionGuard() = default;

    QSqlDatabase fDatabase;
    QString fContext;
    bool fActive = false;
    // Set for a guard inside an outer guard that allows nesting.
    QString fSavepoint;
    // This guard allows nested guards on its connection.
    bool fOuter = false;
};
