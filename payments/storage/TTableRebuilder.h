#pragma once

#include "payments/storage/TTableSchema.h"

#include <QSqlDatabase>

// SQLite cannot change a column's type, drop a constraint or add a foreign key in place. The
// rebuilder does it the way SQLite documents: a new table of the wanted shape, the rows of the
// columns both shapes share copied over, the old table dropped, the new one renamed, its indexes
// and every saved query created again. It runs inside the caller's transaction and requires
// foreign keys to be off for it: with them on, dropping the old accounts table would cascade
// and delete every booking.
class TTableRebuilder
{
public:
    // pNewSchema names the existing table. Raises EDatabaseError (the caller's transaction then
    // rolls everything back).
    static void Rebuild(const QSqlDatabase& pDatabase, const TTableSchema& pNewSchema);
};
