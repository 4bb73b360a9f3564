#include "payments/storage/TTransactionGuard.h"

#include "core/log/TCommonMessageManager.h"
#include "payments/storage/EDatabaseError.h"

#include <QSqlError>

#include <utility>

TTransactionGuard::TTransactionGuard(const QSqlDatabase& pDatabase, const QString& pContext)
    : fDatabase(pDatabase),
      fContext(pContext.isEmpty() ? QStringLiteral("TTransactionGuard") : pContext)
{
    if (!fDatabase.transaction())
        throw EDatabaseError(fContext + QStringLiteral(": begin transaction"),
                             QStringLiteral("BEGIN"), fDatabase.lastError().text());
    fActive = true;
}

TTransactionGuard::~TTransactionGuard()
{
    if (fActive)
        Rollback();
}

TTransactionGuard::TTransactionGuard(TTransactionGuard&& pOther) noexcept
    : fDatabase(std::move(pOther.fDatabase)), fContext(std::move(pOther.fContext)),
      fActive(std::exchange(pOther.fActive, false))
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
    }
    return *this;
}

void TTransactionGuard::Commit()
{
    Q_ASSERT(fActive);
    if (!fActive)
        return;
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
    // Runs from the destructor while an exception unwinds: a failed rollback is logged, never
    // raised; SQLite undoes an unfinished transaction from its journal at the next open anyway.
    if (!fDatabase.rollback())
        TCommonMessageManager::WriteError(fContext + QStringLiteral(": rollback failed: ") +
                                          fDatabase.lastError().text());
}
