#pragma once

#include "core/rtl/Currency.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// One bank file an export produced, as the database records it.
struct TExportedFile
{
    qint64 Id = 0;
    // Where the file belongs, and the hidden name it was written under until it is put there.
    QString FileName;
    QString StagingName;
    QString Account;
    QDateTime Created;
    int BookingCount = 0;
    Currency ControlSum;
};

// The table ExportedFiles: a file is added in the transaction that marks its bookings, as
// staged, and becomes placed once it was renamed into place. A staged row seen by a later run
// therefore names a file whose bookings are marked but which may not be where it belongs.
class TExportedFilesStore
{
public:
    enum TState : quint8
    {
        efsStaged = 0,
        efsPlaced = 1,
        // Reported to the user as missing; not reported again.
        efsLost = 2
    };

    explicit TExportedFilesStore(const QSqlDatabase& pConnection) : fConnection(pConnection) {}

    // A database older than the table gets it here; an export must be able to record its files.
    void EnsureTable() const;
    // Records pFile as staged and returns its id; runs in the caller's transaction.
    qint64 Add(const TExportedFile& pFile) const;
    void SetState(qint64 pId, TState pState) const;
    // Every file still staged, oldest first.
    QList<TExportedFile> Staged() const;

private:
    QSqlDatabase fConnection;
};
