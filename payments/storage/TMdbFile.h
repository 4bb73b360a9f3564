#pragma once

#include <QList>
#include <QString>

#include <mdbtools.h>

#include <cstddef>

// An Access file opened for reading through mdbtools, with its table catalog read: dates come as
// "yyyy-mm-dd hh:nn:ss", Yes/No as 1/0, and bound values hold up to BindSize bytes.
class TMdbFile
{
public:
    // Large enough for long memo texts (import settings kept as XML).
    static constexpr size_t BindSize = 256 * 1024;

    // Raises EQuorException, prefixed with pContext, when the file cannot be read or has no
    // table catalog.
    TMdbFile(const QString& pPath, const QString& pContext);
    ~TMdbFile();
    TMdbFile(const TMdbFile&) = delete;
    TMdbFile& operator=(const TMdbFile&) = delete;

    MdbHandle* Handle() const { return fHandle; }
    bool IsJet4() const { return fHandle->f->jet_version != MDB_VER_JET3; }
    // The catalog entries of the user tables, in catalog order.
    QList<MdbCatalogEntry*> UserTables() const;

private:
    MdbHandle* fHandle = nullptr;
};
