#pragma once

#include "core/enum/TBaseHierarchicalEnumerator.h"
#include "core/utils/IImageProvider.h"
#include "core/utils/ISingleThreaded.h"
#include "system/enum/TRetryIfBusyStream.h"
#include "system/shell/IItemIdList.h"

#include <memory>

class TNodewalk;

// Walks a folder of the shell namespace (the virtual folders, mounted network places, anything
// the cursor can browse) as an enumerator, answering from a shell cursor and its columns. It
// belongs to the thread that created it.
class TShellEnumerator : public TBaseHierarchicalEnumerator,
                         public IImageProvider,
                         public ISingleThreaded
{
public:
    TShellEnumerator(const IItemIdListPtr& pItemIdList,
                     const THierarchicalEnumeratorOptions& pOptions);
    TShellEnumerator(const IItemIdListPtr& pItemIdList, bool pShowErrorMessages,
                     const THierarchicalEnumeratorOptions& pOptions);
    ~TShellEnumerator() override;

    static QString ProtocolPrefix() { return QStringLiteral("shell"); }
    // Null for rooted paths other than "//*" (the file system's and network's enumerators take
    // those) and for names the namespace does not know.
    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);
    // "shell:" names, WebDAV URLs as their network paths and plain paths; null for others.
    static IHierarchicalEnumeratorPtr CreateFor(const QString& pSourceIdentifier,
                                                const THierarchicalEnumeratorOptions& pOptions);

    bool Next() override;
    void Reset() override;
    QString GetObjectName() override;
    QString GetDisplayName() override;
    QString GetFullPath() override;
    QString GetEnumeratedPath() override;
    TAttributes GetAttributes() override;
    bool IsFolder() override;
    qint64 GetPlainSize() override;
    qint64 GetSizeOnStorage() override;
    TQuorFileTime GetCreationDate() override;
    TQuorFileTime GetLastChangeDate() override;
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override;
    void GetImage(TImageKind pImageKind, int pLongestEdge, TImageIndex& pImageIndex,
                  TCustomImageList*& pImageList) override;

    // The absolute list of the current item.
    IItemIdListPtr ItemIdList();
    // The current item's content, retried while busy; null without a readable item.
    IContentStreamPtr ContentStream();

private:
    std::unique_ptr<TNodewalk> fNodewalk;
};
