/*
 * Opens an Access file through mdbtools and sets the bind size, date format and numeric Yes/No
 * format that the converter parses. It then reads the table catalog and lists the user tables. The
 * handle lives until the destructor closes it.
 */
#include "payments/storage/TMdbFile.h"

#include "core/errors/Exceptions.h"

TMdbFile::TMdbFile(const QString& pPath, const QString& pContext)
{
    fHandle = mdb_open(pPath.toLocal8Bit().constData(), MDB_NOFLAGS);
    if (!fHandle)
        throw EQuorException(pContext + QStringLiteral(": cannot read the Access file ") + pPath);
    mdb_set_bind_size(fHandle, BindSize);
    mdb_set_date_fmt(fHandle, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(fHandle);
    if (!mdb_read_catalog(fHandle, MDB_TABLE))
    {
        // A constructor that throws runs no destructor, so the handle must be closed here.
        mdb_close(fHandle);
        throw EQuorException(pContext + QStringLiteral(": no table catalog in ") + pPath);
    }
}

TMdbFile::~TMdbFile()
{
    mdb_close(fHandle);
}

QList<MdbCatalogEntry*> TMdbFile::UserTables() const
{
    QList<MdbCatalogEntry*> tables;
    for (guint i = 0; i < fHandle->num_catalog; ++i)
    {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(fHandle->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            tables << entry;
    }
    return tables;
}
