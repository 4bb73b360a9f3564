#pragma once

#include "system/pool/TBasicWorkItem.h"

#include <QList>
#include <QString>

#include <sys/types.h>

// Adds up the size, files and folders below a path on a worker. Symbolic links are followed only
// when asked (or inside a folder that was itself reached through a link), and never into the
// scanned tree or one of the folders that lead to it, so a link loop is not entered.
class TQuorFolderSizeWorkItem : public TBasicWorkItem
{
public:
    TQuorFolderSizeWorkItem(const QString& pRootPath, bool pRecursive, bool pFollowReparsePoints);

    void DoWork() override;

    // +1 or -1: whether the result is added to or taken from a selection's total.
    int Factor() const { return fFactor; }
    void SetFactor(int pValue) { fFactor = pValue; }
    const QString& Path() const { return fRootPath; }
    // Bytes.
    qint64 Size() const { return fSize; }
    int FileCount() const { return fFileCount; }
    void SetFileCount(int pValue) { fFileCount = pValue; }
    int FolderCount() const { return fFolderCount; }
    void SetFolderCount(int pValue) { fFolderCount = pValue; }

private:
    struct TFolderId
    {
        dev_t Device;
        ino_t Inode;
        bool operator==(const TFolderId&) const = default;
    };

    void ScanFolder(const QString& pPath, bool pIsParentFolderReparsePoint,
                    QList<TFolderId>& pChain);

    int fFactor = 1;
    QString fRootPath;
    qint64 fSize = 0;
    int fFileCount = 0;
    int fFolderCount = 0;
    bool fRecursive;
    bool fFollowReparsePoints;
};
