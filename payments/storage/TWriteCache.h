#pragma once

#include <QSqlDatabase>
#include <QVariant>

// A connection's page cache made large while one transaction writes many rows, and set back
// afterwards. SQLite keeps the pages a transaction changes, and those it reads beside them (the
// indexes a row goes into), in the connection's cache; once nine tenths of the cache hold changed
// pages it writes some of them to the database file within the transaction, syncing the journal
// first, and reads them from the file again when the next rows touch them. The connection's own
// cache of some five hundred pages meant every page of a hundred thousand bookings written to the
// file several times, and read back as often. While the object lives the cache holds this many
// KiB of pages (about 26 MB with SQLite's share, whatever size the file's pages have), taken only
// as the transaction needs them; the commit syncs the journal and the file as before, so the
// transaction is exactly as durable. The spill threshold stays SQLite's own: "PRAGMA
// cache_spill" reads a count whose lowest byte is zero (8192, say) as "off", and the changed pages
// then stay in memory, as many as the rows make.
class TWriteCache
{
public:
    // pContext names the caller in the log when the old size cannot be set back.
    TWriteCache(const QSqlDatabase& pConnection, const QString& pContext);
    ~TWriteCache();
    TWriteCache(const TWriteCache&) = delete;
    TWriteCache& operator=(const TWriteCache&) = delete;

private:
    static constexpr int cKibibytes = 24000;
    QSqlDatabase fConnection;
    QString fContext;
    QVariant fPrevious;
};
