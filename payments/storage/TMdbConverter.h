#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class TUpdateDB;

// Turns an Access file (the Windows program's "legaro.mdb", or the former product's database)
// into a new SQLite database through mdbtools' library. The Access file is only read. Tables
// that the application schema knows get the schema's column types, keys and indexes, so an
// up-to-date Windows database arrives in the shape of a new one; other tables and columns keep
// their own, mapped onto SQLite types. Values follow the file's conventions: money as INTEGER
// ten-thousandths, dates as ISO text, Yes/No as 0/1. Objects without counterpart (saved queries,
// relations other than the bookings' link) are not carried; the updater recreates the queries.
class TMdbConverter
{
public:
    // Converts pMdbFile into pTargetFile, which must not exist. The work happens in a scratch
    // file beside the target that only becomes pTargetFile, by a rename, once the conversion
    // (and with pUpdater the schema update) succeeded; on failure no target appears. Raises
    // EQuorException (unreadable Access file, existing target) or EDatabaseError.
    static void Convert(const QString& pMdbFile, const QString& pTargetFile,
                        TUpdateDB* pUpdater = nullptr);
    // Runs on the converted tables inside the conversion's transaction, before the result
    // appears. No Access writer exists on this system, so tests give a real Access file the
    // tables of the former product through it; an empty function removes it.
    using TAfterConversion = std::function<void(const QSqlDatabase& pDatabase)>;
    static void SetAfterConversion(TAfterConversion pHook);

    // Whether the file is an Access database (Jet or ACE), by its header.
    static bool IsAccessFile(const QString& pPath);
    // A decimal text of the Access money type ("-12.5", "1234.5600") as ten-thousandths; false
    // for anything else or more than four decimals, so no amount is ever rounded.
    static bool ParseMoney(const QString& pText, qint64& pTenThousandths);
};
