/*
 * Builds enumerators over folders of the shell namespace from item-id lists, plain paths, "shell:"
 * names and http or ftp URLs. Every item query is answered from one TNodewalk cursor that the
 * enumerator owns: Next moves the cursor, and each getter reads the item the cursor currently
 * stands on. Child enumerators come from the current item's absolute id list, and content streams
 * come from its full path.
 */
#include "system/enum/TShellEnumerator.h"

#include "core/paths/TMountTable.h"
#include "core/utils/TURL.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"

#include <QCoreApplication>
#include <QThread>

// Error messages are shown only when the enumerator is built on the application's main thread;
// without an application object they stay off.
TShellEnumerator::TShellEnumerator(const IItemIdListPtr& pItemIdList,
                                   const THierarchicalEnumeratorOptions& pOptions)
    : TShellEnumerator(pItemIdList,
                       QCoreApplication::instance() &&
                           QThread::currentThread() == QCoreApplication::instance()->thread(),
                       pOptions)
{}

TShellEnumerator::TShellEnumerator(const IItemIdListPtr& pItemIdList, bool pShowErrorMessages,
                                   const THierarchicalEnumeratorOptions& pOptions)
    : TBaseHierarchicalEnumerator(pOptions), fNodewalk(std::make_unique<TNodewalk>())
{
    fNodewalk->ShowErrorMessages = pShowErrorMessages;
    fNodewalk->SetFolderIdList(pItemIdList);
}

TShellEnumerator::~TShellEnumerator() = default;

IHierarchicalEnumeratorPtr
TShellEnumerator::CreateForPath(const QString& pPath,
                                const THierarchicalEnumeratorOptions& pOptions)
{
    if (pPath.startsWith(u'/') && pPath != QLatin1String("//*"))
        return nullptr;
    const IItemIdListPtr list = TQuorItemIdList::Parse(pPath, false);
    if (!list || list->IsInvalid())
        return nullptr;
    return std::make_shared<TShellEnumerator>(list, true, pOptions);
}

IHierarchicalEnumeratorPtr
TShellEnumerator::CreateFor(const QString& pSourceIdentifier,
                            const THierarchicalEnumeratorOptions& pOptions)
{
    if (!TURL::IsURL(pSourceIdentifier))
    {
        QString path = pSourceIdentifier;
        // Trailing slashes are trimmed, so "/a/b//" becomes "/a/b", but a lone "/" and "//" are
        // kept, and "///" stops at "//".
        while (path.size() > 1 && path.endsWith(u'/') && path != QLatin1String("//"))
            path.chop(1);
        return CreateForPath(path, pOptions);
    }
    // A "shell:" name loses its protocol and is treated as a plain path.
    if (pSourceIdentifier.startsWith(ProtocolPrefix() + u':'))
        return CreateForPath(TURL::StripProtocol(pSourceIdentifier), pOptions);
    const TURL url(pSourceIdentifier);
    const QString protocol = url.Protocol.toLower();
    if (protocol.startsWith(QLatin1String("http")))
    {
        // A WebDAV place is browsable while it is mounted: through its network path, or through
        // the local folder the mount gives it.
        const QString unc = url.AsUnc().replace(u'\\', u'/');
        const QString local = TMountTable::NetworkToLocal(unc);
        // When the network path has a local mount, it is parsed directly, bypassing
        // CreateForPath's refusal of rooted paths; otherwise the same network path goes through
        // CreateForPath's rules.
        if (!local.isEmpty())
        {
            const IItemIdListPtr list = TQuorItemIdList::Parse(unc, false);
            if (list && !list->IsInvalid())
                return std::make_shared<TShellEnumerator>(list, true, pOptions);
        }
        return CreateForPath(unc, pOptions);
    }
    if (protocol.startsWith(QLatin1String("ftp")))
        return CreateForPath(url.AsUrl(), pOptions);
    return nullptr;
}

bool TShellEnumerator::Next()
{
    return fNodewalk->Next();
}

void TShellEnumerator::Reset()
{
    // Setting the same folder list again restarts the walk over that folder.
    fNodewalk->SetFolderIdList(fNodewalk->FolderIdList());
}

QString TShellEnumerator::GetObjectName()
{
    return fNodewalk->GetShellObjectName(true);
}

QString TShellEnumerator::GetDisplayName()
{
    return fNodewalk->GetShellObjectName(true);
}

QString TShellEnumerator::GetFullPath()
{
    const IItemIdListPtr list = fNodewalk->AbsoluteItemIdList();
    return list ? list->DisplayPath() : QString();
}

QString TShellEnumerator::GetEnumeratedPath()
{
    const IItemIdListPtr list = fNodewalk->FolderIdList();
    return list ? list->DisplayPath() : QString();
}

TAttributes TShellEnumerator::GetAttributes()
{
    TAttributes attributes = fNodewalk->GetColumnValue(TShellColumns::Attributes()).toUInt();
    // The directory bit is added for folders even when the attributes column does not carry it.
    if (fNodewalk->IsFolder())
        attributes |= FileAttribute::cDirectory;
    return attributes;
}

bool TShellEnumerator::IsFolder()
{
    return fNodewalk->IsFolder();
}

qint64 TShellEnumerator::GetPlainSize()
{
    return fNodewalk->GetColumnValue(TShellColumns::Size()).toLongLong();
}

qint64 TShellEnumerator::GetSizeOnStorage()
{
    // The namespace gives no allocated size of its own.
    return GetPlainSize();
}

TQuorFileTime TShellEnumerator::GetCreationDate()
{
    const QVariant value = fNodewalk->GetColumnValue(TShellColumns::CreateTime());
    // An item without a creation-time value yields a default TQuorFileTime rather than an error.
    return value.isValid() ? TQuorFileTime::FromDateTime(value.toDateTime()) : TQuorFileTime();
}

TQuorFileTime TShellEnumerator::GetLastChangeDate()
{
    const QDateTime value = fNodewalk->GetLastChangeDate();
    return value.isValid() ? TQuorFileTime::FromDateTime(value) : TQuorFileTime();
}

IHierarchicalEnumeratorPtr TShellEnumerator::GetChildHierachicalEnumerator()
{
    if (!fNodewalk->IsFolder())
        return nullptr;
    // Children inherit this enumerator's options but never show error messages, and a non-folder
    // has no child enumerator.
    return std::make_shared<TShellEnumerator>(fNodewalk->AbsoluteItemIdList(), false, fOptions);
}

void TShellEnumerator::GetImage(TImageKind pImageKind, int pLongestEdge, TImageIndex& pImageIndex,
                                TCustomImageList*& pImageList)
{
    Q_UNUSED(pLongestEdge);
    switch (pImageKind)
    {
    case ikNormal:
        pImageIndex = fNodewalk->IconNumber();
        break;
    case ikSelected:
        pImageIndex = fNodewalk->SelectedIconNumber();
        break;
    case ikOverlay:
        pImageIndex = fNodewalk->GetOverlayIndex();
        break;
    case ikState:
        // The state image gets no index, and only this kind leaves pImageList as the caller passed
        // it.
        pImageIndex = -1;
        return; // the image list stays as it is
    }
    // The indexes are those of the process-wide icon index; the views map them to pictures.
    pImageList = nullptr;
}

IItemIdListPtr TShellEnumerator::ItemIdList()
{
    return fNodewalk->AbsoluteItemIdList();
}

IContentStreamPtr TShellEnumerator::ContentStream()
{
    // Folders, and items the cursor cannot validate, have no content stream.
    if (!fNodewalk->CheckIfValid(false) || fNodewalk->IsFolder())
        return nullptr;
    QString path = fNodewalk->FullPath();
    // A network path is read through the local folder of its mount; if no local folder is found,
    // the path is empty and the result is null.
    if (path.startsWith(QLatin1String("//")))
        path = TMountTable::NetworkToLocal(path);
    const IContentStreamPtr file = path.isEmpty() ? nullptr : TFileContentStream::Open(path);
    // The file is opened read-only; with 100 repeats, a busy source is retried over up to 50.5
    // seconds of pauses (0 + 10 + ... + 1000 ms) before the busy result is returned.
    return file ? std::make_shared<TRetryIfBusyStreamAdapter>(file, 100) : nullptr;
}
