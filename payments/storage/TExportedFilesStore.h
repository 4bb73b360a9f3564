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
    // A TExportedFilesStore::TState.
    quint8 State = 0;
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
        efsLost = 2,
        // Could not be put in place; the user was told where it lies. Its hidden file is kept,
        // and a later export still puts it in place when it can, but says nothing more.
        efsReported = 3
    };

    explicit TExportedFilesStore(const QSqlDatabase& pConnection) : fConnection(pConnection) {}

    // A database older than the table gets it here; an export must be able to record its files.
    void EnsureTable() const;
    // Whether the database has the table at all; reads only.
    bool TableExists() const;
    // Records pFile as staged and returns its id; runs in the caller's transaction.
    qint64 Add(const TExportedFile& pFile) const;
    void SetState(qint64 pId, TState pState) const;
    // The file was put in place as pFileName, which may be a free name beside the one asked for.
    void SetPlaced(qint64 pId, const QString& pFileName) const;
    // Every file not put in place yet (staged or reported), oldest first.
    QList<TExportedFile> Staged() const;
    // The latest file put in place under pFileName (an absolute path); Id 0 when none was.
    TExportedFile LatestPlaced(const QString& pFileName) const;

private:
    QSqlDatabase fConnection;
};
