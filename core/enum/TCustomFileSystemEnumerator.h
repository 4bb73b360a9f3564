#pragma once

#include "core/enum/ICompressable.h"
#include "core/enum/TBaseVisualHierarchicalEnumerator.h"

#include <QList>

#include <optional>
#include <sys/stat.h>

// Walks one folder level of the file system and describes each entry (name, attributes, dates,
// sizes, owner), opens child enumerators for sub-folders and computes an entry's size data.
//
// The path decides what is walked: "dir/" the folder's content, "dir/*.csv" the matching entries
// of the folder, an existing folder without "/" its content, anything else the single object. A
// missing folder raises EOSError (3) on the first Next; a missing single object or a pattern
// without matches is an empty level.
//
// Links (symbolic links) are entered only with heoFollowLinks, or inside a folder that was reached
// through a link or holds only links; never when the target is the folder where the walk began,
// lies inside it or holds it, and never into a folder that leads to the current one, so a link
// loop is not entered.
class TCustomFileSystemEnumerator : public TBaseVisualHierarchicalEnumerator, public ICompressable
{
public:
    explicit TCustomFileSystemEnumerator(
        const QString& pPath,
        const THierarchicalEnumeratorOptions& pOptions = THierarchicalEnumeratorOptions::Empty());
    ~TCustomFileSystemEnumerator() override;

    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);
    // "file:" URLs.
    static IHierarchicalEnumeratorPtr CreateFor(const QString& pSourceIdentifier,
                                                const THierarchicalEnumeratorOptions& pOptions);
    // Positioned on the object already; a missing object raises EOSError (2).
    static std::shared_ptr<TCustomFileSystemEnumerator> CreateForObject(
        const QString& pPathToObject,
        const THierarchicalEnumeratorOptions& pOptions = THierarchicalEnumeratorOptions::Empty());

    bool Next() override;
    void Reset() override;
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override;
    QString GetObjectName() override;
    QString GetDisplayName() override { return GetObjectName(); }
    QString GetFullPath() override;
    QString GetEnumeratedPath() override;
    TAttributes GetAttributes() override;
    bool IsLink() override;
    bool IsCompressed() override;
    qint64 GetPlainSize() override;
    qint64 GetSize() override;
    qint64 GetSizeOnStorage() override;
    TQuorFileTime GetLastAccessDate() override;
    TQuorFileTime GetLastChangeDate() override;
    TQuorFileTime GetCreationDate() override;
    QString GetOwner() override;
    QString GetFormattedString(TViewType pViewType) override;
    // Size, allocated size rounded to clusters, wasted end of the last cluster, one file, CD
    // clusters; a file with several hard links counts its share of the allocation.
    void CalculateObjectSize(ISizeData& pSizeData) override;
    TCustomImageList* GetImageList() override { return nullptr; }

    bool ChangeCompression(bool pDecompress) override;
    bool IsCompressable(bool pDecompress) override;
    TCompressionStates GetCompression() override
    {
        return TBaseHierarchicalEnumerator::GetCompression();
    }

    bool FollowLinks() const { return fOptions.Flags.Contains(heoFollowLinks); }
    const QString& EnumeratedPath() const { return fPath; }
    quint32 GetLastErrorCode() const { return fLastErrorCode; }
    bool IsSystemObject();
    QString GetFileExtension();

protected:
    virtual bool MayEnterLink();

private:
    struct TFolderId
    {
        dev_t Device;
        ino_t Inode;
        bool operator==(const TFolderId&) const = default;
    };

    void PrepareSearch();
    void StartSearch();
    bool ReadEntry(const QString& pName);
    QString ComputeRootPath();

    QString fPath;
    QString fPattern;
    bool fSearchOpen = false;
    void* fDir = nullptr;
    quint32 fLastErrorCode = 0;
    // This thread took on the supplied account's identity to open a level it was refused.
    bool fLogOffUser = false;
    QString fFullPath;
    bool fSingleObjectOnly = false;
    bool fSingleDelivered = false;
    QString fSingleObjectPath;
    int fNumberOfHardLinks = 1;
    QString fRootPath;
    std::optional<bool> fParentWasSymLink;
    // The folders that lead to this level, by device and inode.
    QList<TFolderId> fChain;

    bool fHasCurrent = false;
    QString fName;
    struct stat fLinkInfo = {};
    struct stat fTargetInfo = {};
    bool fTargetKnown = false;
    TAttributes fAttributes = 0;
};
