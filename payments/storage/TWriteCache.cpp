/*
 * Enlarges a connection's page cache while the object lives, remembering the former size and
 * setting it back on destruction.
 */
#include "payments/storage/TWriteCache.h"

#include "core/log/TMessageManager.h"
#include "payments/storage/TQuorSqlQuery.h"

TWriteCache::TWriteCache(const QSqlDatabase& pConnection, const QString& pContext)
    : fConnection(pConnection), fContext(pContext)
{
    fPrevious = TQuorSqlQuery::SelectValue(fConnection, QStringLiteral("PRAGMA cache_size"));
    // SQLite reads a negative count as KiB rather than pages.
    TQuorSqlQuery::Execute(fConnection, QStringLiteral("PRAGMA cache_size = -%1").arg(cKibibytes));
}

TWriteCache::~TWriteCache()
{
    // Failures are logged, not thrown, because this is a destructor.
    try
    {
        TQuorSqlQuery::Execute(
            fConnection, QStringLiteral("PRAGMA cache_size = %1").arg(fPrevious.toLongLong()));
    }
    catch (const std::exception& e)
    {
        TMessageManager::Write(fContext + QStringLiteral(": cache_size"), e);
    }
}
