/*
 * Implements the item-id list as a chain of namespace item ids that is either known on
 * construction or parsed from a path on first use. A failed parse stays failed. Each instance
 * caches its path and special folder under a recursive mutex, so the lazy steps may call back into
 * the same object. A process-wide cache holds one list per special folder and an upper-cased name
 * dictionary. Parse builds on both, trying a direct parse first, then a special folder's shown
 * name with names below it, then a name-by-name walk under Computer and the desktop.
 */
#include "system/shell/TQuorItemIdList.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/ShellApi.h"
#include "system/shell/TNamespaceProvider.h"

#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>

#include <array>

namespace
{
// The lists slots are indexed by the special-folder value. The names pointer is shared, so a
// reader keeps its snapshot even after a reset.
struct TSpecialFolderCache
{
    QMutex lock;
    std::array<IItemIdListPtr, QuorShellFolderCount> lists;
    // Upper-cased shown name to special folder; built on first use.
    std::shared_ptr<const QHash<QString, TQuorShellFolder>> names;
};

TSpecialFolderCache& Cache()
{
    static TSpecialFolderCache cache;
    return cache;
}

TQuorItemIdList* Impl(const IItemIdListPtr& pList)
{
    return dynamic_cast<TQuorItemIdList*>(pList.get());
}

// Gives an empty chain for a null or unresolvable list, so such a list counts as depth 0 in
// Concat, GetParent and similar methods.
TItemIdChain ChainOf(const IItemIdListPtr& pList)
{
    const TItemIdChain* chain = pList ? pList->WindowsPointer() : nullptr;
    return chain ? *chain : TItemIdChain();
}

// Orders element by element, by kind and then by case-sensitive name, and a prefix sorts first.
// [Computer] against [Computer, Root "/"] has one equal element, then the size 1 < 2 gives -1.
int CompareChains(const TItemIdChain& pA, const TItemIdChain& pB)
{
    const qsizetype common = std::min(pA.size(), pB.size());
    for (qsizetype i = 0; i < common; ++i)
    {
        if (pA[i].fKind != pB[i].fKind)
            return pA[i].fKind < pB[i].fKind ? -1 : 1;
        const int byName = pA[i].fName.compare(pB[i].fName);
        if (byName != 0)
            return byName < 0 ? -1 : 1;
    }
    if (pA.size() == pB.size())
        return 0;
    return pA.size() < pB.size() ? -1 : 1;
}

// "/home/a/" loses its slash and gives "a". A text without a slash comes back whole, since
// lastIndexOf's -1 plus 1 is 0.
QString LastSegment(const QString& pPath)
{
    QString path = pPath;
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}
} // namespace

// fPath is left unset, so Path() derives it from the chain on first call.
TQuorItemIdList::TQuorItemIdList(TItemIdChain pItemIdList)
    : fItemIdList(std::move(pItemIdList)), fState(TState::Resolved)
{}

IItemIdListPtr TQuorItemIdList::Create(const QString& pPath)
{
    // The special folder's chain is copied into a new, uncached list. If that folder has no chain,
    // the result is resolved with an empty chain.
    if (pPath.isEmpty())
        return std::make_shared<TQuorItemIdList>(ChainOf(CreateForSpecialFolder(SF_DRIVES)));
    if (pPath == QLatin1String("//*"))
        return std::make_shared<TQuorItemIdList>(ChainOf(CreateForSpecialFolder(SF_NETWORK)));
    // A search text is resolved now, so that it never stands in as the path of the virtual
    // results folder.
    if (IsSearchMsPath(pPath))
    {
        const std::optional<TItemIdChain> chain = ParsePathToPidl(nullptr, pPath);
        return chain ? std::make_shared<TQuorItemIdList>(*chain) : CreateInvalid(pPath);
    }
    // Parsing is postponed until WindowsPointer is first called. fPath already holds the text, so
    // Path() never parses.
    auto list = std::shared_ptr<TQuorItemIdList>(new TQuorItemIdList());
    list->fPath = pPath;
    return list;
}

IItemIdListPtr TQuorItemIdList::Create(const QString& pPath, const IItemIdListPtr& pShellFolder)
{
    if (!pShellFolder)
        return Create(pPath);
    const TItemIdChain* folder = pShellFolder->WindowsPointer();
    // A folder that does not resolve gives no chain. The result is then an invalid list that still
    // remembers pPath.
    const std::optional<TItemIdChain> chain =
        folder ? ParsePathToPidl(folder, pPath) : std::nullopt;
    if (!chain)
        return CreateInvalid(pPath);
    return std::make_shared<TQuorItemIdList>(*chain);
}

IItemIdListPtr TQuorItemIdList::CreateSearchFolder(const QString& pQuery,
                                                   const IItemIdListPtr& pSearchScope)
{
    const TItemIdChain* scope = pSearchScope ? pSearchScope->WindowsPointer() : nullptr;
    if (!scope)
        return nullptr;
    const std::optional<TItemIdChain> chain = TNamespaceProvider::SearchFolderChain(*scope, pQuery);
    return chain ? std::make_shared<TQuorItemIdList>(*chain) : nullptr;
}

IItemIdListPtr TQuorItemIdList::InvalidList()
{
    // Built once by static initialization and shared by every caller.
    static const IItemIdListPtr invalid = CreateInvalid(QString());
    return invalid;
}

IItemIdListPtr TQuorItemIdList::CreateInvalid(const QString& pPath)
{
    auto list = std::shared_ptr<TQuorItemIdList>(new TQuorItemIdList());
    // Marked Failed so that ResolveLocked never parses the remembered path.
    list->fState = TState::Failed;
    list->fPath = pPath;
    return list;
}

const TItemIdChain* TQuorItemIdList::ResolveLocked()
{
    if (fState == TState::Unresolved)
    {
        // Marked as failed first, so that a failing resolution is not tried again.
        fState = TState::Failed;
        if (fPath)
        {
            const std::optional<TItemIdChain> chain = ParsePathToPidl(nullptr, *fPath);
            if (chain)
            {
                fItemIdList = *chain;
                fState = TState::Resolved;
            }
        }
    }
    // The pointer refers to this object's member. Reload later overwrites the chain in place.
    return fState == TState::Resolved ? &fItemIdList : nullptr;
}

const TItemIdChain* TQuorItemIdList::WindowsPointer()
{
    QMutexLocker lock(&fLock);
    return ResolveLocked();
}

IItemIdListPtr TQuorItemIdList::Concat(const IItemIdListPtr& pItemIdList2)
{
    // A null argument returns this very object, not a copy.
    if (!pItemIdList2)
        return shared_from_this();
    return std::make_shared<TQuorItemIdList>(ChainOf(shared_from_this()) + ChainOf(pItemIdList2));
}

IItemIdListPtr TQuorItemIdList::GetStartItemIdList(int pFragments)
{
    if (pFragments < 0)
        throw EInvalidArgument(QStringLiteral(
            "TQuorItemIdList.GetStartItemIdList: The paramter pFragments must be greater or "
            "equal 0."));
    // Clamped to the depth: with depth 3, a value of 5 copies all 3 elements and 0 gives an empty
    // chain.
    return std::make_shared<TQuorItemIdList>(
        ChainOf(shared_from_this()).first(std::min<qsizetype>(pFragments, Depth())));
}

IItemIdListPtr TQuorItemIdList::GetParent()
{
    const TItemIdChain chain = ChainOf(shared_from_this());
    if (chain.isEmpty())
        throw ENodewalkError(QStringLiteral("Could not get the parent ItemIdList for: ") +
                             DisplayPath());
    // A depth-1 list has an empty chain as its parent. Only an empty or unresolvable chain throws.
    return std::make_shared<TQuorItemIdList>(chain.first(chain.size() - 1));
}

IItemIdListPtr TQuorItemIdList::GetLastPart()
{
    const TItemIdChain chain = ChainOf(shared_from_this());
    return std::make_shared<TQuorItemIdList>(chain.isEmpty() ? TItemIdChain()
                                                             : TItemIdChain{chain.last()});
}

bool TQuorItemIdList::Equals(const IItemIdListPtr& pItemIdList2, TItemIdListComparison pComparison)
{
    if (!pItemIdList2)
        return false;
    const int depth = Depth();
    const int otherDepth = pItemIdList2->Depth();
    // For comparisons other than display, paths are compared only when both lists already hold
    // their paths and have equal depth, which avoids working paths out. Display comparison
    // compares paths whenever both depths are nonzero.
    bool comparePaths = depth > 0 && otherDepth > 0;
    if (comparePaths && pComparison != ilcDisplay)
    {
        TQuorItemIdList* other = Impl(pItemIdList2);
        comparePaths =
            depth == otherDepth && PathIsDetermined() && other && other->PathIsDetermined();
    }
    if (comparePaths)
    {
        const QString path = Path();
        const QString otherPath = pItemIdList2->Path();
        if (!path.isEmpty() && !otherPath.isEmpty())
            return SamePath(path, otherPath);
    }
    // Falls back to the chains when a path is empty or paths were skipped.
    return depth == otherDepth && CompareTo(pItemIdList2, pComparison) == 0;
}

int TQuorItemIdList::CompareTo(const IItemIdListPtr& pItemIdList2, TItemIdListComparison)
{
    if (!pItemIdList2)
        return -1;
    const TItemIdChain* mine = WindowsPointer();
    const TItemIdChain* other = pItemIdList2->WindowsPointer();
    // The comparison kind is ignored. Two unresolvable lists are 0 only when they are the same
    // object, and otherwise 1. A resolved list sorts after an unresolvable one.
    if (!mine || !other)
        return mine == other ? (this == pItemIdList2.get() ? 0 : 1) : (mine ? 1 : -1);
    return CompareChains(*mine, *other);
}

bool TQuorItemIdList::PathIsDetermined() const
{
    QMutexLocker lock(&fLock);
    return fPath.has_value();
}

QString TQuorItemIdList::Path()
{
    QMutexLocker lock(&fLock);
    // A path given at creation is returned as typed. Otherwise the derived path is cached, even
    // when empty. A failed list without text returns "" without caching.
    if (fPath)
        return *fPath;
    const TItemIdChain* chain = ResolveLocked();
    if (!chain)
        return {};
    QString path = TNamespaceProvider::PathOf(*chain);
    // A bare server has no folder of its own, but its network name is still a usable path.
    if (path.isEmpty() && chain->size() == 2 && TNamespaceProvider::IsNetwork(*chain))
        path = TNamespaceProvider::EditingNameOf(*chain);
    fPath = path;
    return path;
}

int TQuorItemIdList::Depth()
{
    const TItemIdChain* chain = WindowsPointer();
    return chain ? static_cast<int>(chain->size()) : 0;
}

bool TQuorItemIdList::IsInvalid()
{
    return WindowsPointer() == nullptr;
}

// The lock is released while determining, because that step builds and compares other lists. Two
// threads may both determine and both store.
TQuorShellFolder TQuorItemIdList::SpecialFolder()
{
    {
        QMutexLocker lock(&fLock);
        if (fSpecialFolder != SF_INVALID)
            return fSpecialFolder;
    }
    const TQuorShellFolder folder = DetermineSpecialFolder(*this);
    QMutexLocker lock(&fLock);
    fSpecialFolder = folder;
    return folder;
}

TQuorShellFolder TQuorItemIdList::DetermineSpecialFolder(TQuorItemIdList& pList)
{
    if (pList.IsInvalid())
        return SF_INVALID;
    const IItemIdListPtr self = pList.shared_from_this();
    // Compares with every cached special folder in value order, and the first match wins. Order
    // matters when two values share a list, as quick access does with links. The identity test
    // spares comparing a list with itself.
    for (int value = 1; value < SF_INVALID; ++value)
    {
        const auto folder = static_cast<TQuorShellFolder>(value);
        const IItemIdListPtr candidate = CreateForSpecialFolder(folder, true);
        if (candidate.get() == &pList)
            return folder;
        if (candidate && !candidate->IsInvalid() && candidate->Equals(self, ilcDisplay))
            return folder;
    }
    // A list matching no special folder counts as a file-system folder if it has a path, and as
    // unknown otherwise.
    return pList.Path().isEmpty() ? SF_UNKNOWN : SF_FILESYSTEMFOLDER;
}

bool TQuorItemIdList::IsSpecialFolder(TQuorShellFolder pSpecialFolderToCheck)
{
    // A list deeper than 0 is never the desktop, so that case skips the costly lookup.
    if (pSpecialFolderToCheck == SF_DESKTOP && Depth() > 0)
        return false;
    return SpecialFolder() == pSpecialFolderToCheck;
}

QString TQuorItemIdList::DisplayName(TItemIdListDisplayNameFormat pDisplayFormat)
{
    const TItemIdChain* chain = WindowsPointer();
    if (!chain)
        return {};
    QString name;
    switch (pDisplayFormat)
    {
    case dnfNormal:
    case dnfInFolder:
        name = TNamespaceProvider::InFolderNameOf(*chain);
        break;
    case dnfPath:
        name = TNamespaceProvider::EditingNameOf(*chain);
        break;
    case dnfPhysicalPath:
        name = TNamespaceProvider::PathOf(*chain);
        break;
    }
    // When the provider gives no name, the path format falls back to Path() and the other formats
    // to Name().
    if (name.isEmpty())
        name = pDisplayFormat == dnfPath ? Path() : Name();
    return name;
}

QString TQuorItemIdList::Name()
{
    const QString path = Path();
    // A drive or share root is kept whole, not cut to its last segment.
    if (path.isEmpty() || IsDriveOrShareRoot(path))
        return path;
    return LastSegment(path);
}

QString TQuorItemIdList::DisplayPath()
{
    return DisplayName(dnfPath);
}

IItemIdListPtr TQuorItemIdList::LinkTarget()
{
    const TItemIdChain* chain = WindowsPointer();
    if (!chain || !TNamespaceProvider::IsLink(*chain))
        return shared_from_this();
    // Follows the symbolic link found at Path(). An unreadable target keeps this list. A target
    // Parse cannot place gives an invalid list holding that text.
    const QString target = QFileInfo(Path()).symLinkTarget();
    if (target.isEmpty())
        return shared_from_this();
    return Parse(target);
}

bool TQuorItemIdList::IsParentOf(const IItemIdListPtr& pChildItemIdList)
{
    if (!pChildItemIdList)
        return false;
    const TItemIdChain* mine = WindowsPointer();
    const TItemIdChain* child = pChildItemIdList->WindowsPointer();
    // Prefix test on whole elements, so a list counts as its own parent. An unresolvable list on
    // either side gives false.
    return mine && child && child->size() >= mine->size() && child->first(mine->size()) == *mine;
}

bool TQuorItemIdList::IsFolder()
{
    const TItemIdChain* chain = WindowsPointer();
    return chain && TNamespaceProvider::IsFolder(*chain);
}

bool TQuorItemIdList::IsAbsolute()
{
    // Any depth other than 1, 0 included, counts as absolute. A depth-1 list counts only if it is
    // a special folder.
    if (Depth() != 1)
        return true;
    const TQuorShellFolder folder = SpecialFolder();
    return folder != SF_FILESYSTEMFOLDER && folder != SF_UNKNOWN;
}

bool TQuorItemIdList::IsSlow()
{
    if (IsInvalid())
        return false;
    const TQuorShellFolder folder = SpecialFolder();
    // Network folders are listed by asking other machines.
    if (folder == SF_NETHOOD || folder == SF_NETWORK)
        return true;
    // A server's shares are asked from the server, which may not answer for a while.
    if (const TItemIdChain* chain = WindowsPointer();
        chain && chain->size() == 2 && TNamespaceProvider::IsNetwork(*chain))
        return true;
    // A folder on a mounted network file system may hang as long as its server does not answer;
    // the mount table tells so without touching the mount.
    const QString path = Path();
    return path.startsWith(u'/') && TMountTable::MountOf(path).IsNetwork();
}

bool TQuorItemIdList::HasAttributes(quint32 pAttributes)
{
    const TItemIdChain* chain = WindowsPointer();
    if (!chain)
        return false;
    // Worked out afresh from the file system on every call. The result is true when any requested
    // bit is present, not only when all are.
    quint32 attributes = 0;
    if (TNamespaceProvider::IsFolder(*chain))
        attributes |= iaFolder;
    if (TNamespaceProvider::IsLink(*chain))
        attributes |= iaLink;
    const QString path = TNamespaceProvider::PathOf(*chain);
    if (!path.isEmpty())
    {
        attributes |= iaFileSystem;
        const QFileInfo info(path);
        if (info.isFile())
            attributes |= iaStream;
        if (info.fileName().startsWith(u'.'))
            attributes |= iaHidden;
        if (info.exists() && !info.isWritable())
            attributes |= iaReadOnly;
    }
    return (attributes & pAttributes) != 0;
}

bool TQuorItemIdList::Reload()
{
    if (IsInvalid())
        return false;
    const QString path = Path();
    // Lists without a path and links are not re-parsed.
    if (path.isEmpty() || HasAttributes(iaLink))
        return false;
    const std::optional<TItemIdChain> chain = ParsePathToPidl(nullptr, path);
    if (!chain)
        return false;
    // Only the chain is replaced. The cached path and special folder stay as they were.
    QMutexLocker lock(&fLock);
    fItemIdList = *chain;
    fState = TState::Resolved;
    return true;
}

IItemIdListPtr TQuorItemIdList::CreateForSpecialFolder(TQuorShellFolder pSpecialFolder,
                                                       bool pFromCache)
{
    // Quick access has no counterpart; like older systems, it is served as the links folder.
    if (pSpecialFolder == SF_QUICKACCESS)
        pSpecialFolder = SF_LINKS;
    TSpecialFolderCache& cache = Cache();
    if (pFromCache)
    {
        QMutexLocker lock(&cache.lock);
        if (cache.lists[pSpecialFolder])
            return cache.lists[pSpecialFolder];
    }
    // Built outside the cache lock. When two threads race, the first stored list wins and the
    // later one is dropped.
    std::shared_ptr<TQuorItemIdList> list;
    if (pSpecialFolder == SF_FILESYSTEMFOLDER || pSpecialFolder == SF_INVALID)
        list = std::static_pointer_cast<TQuorItemIdList>(CreateInvalid(QString()));
    else if (const std::optional<TItemIdChain> chain =
                 TNamespaceProvider::SpecialFolderChain(pSpecialFolder))
        list = std::make_shared<TQuorItemIdList>(*chain);
    else
        list = std::static_pointer_cast<TQuorItemIdList>(CreateInvalid(QString()));
    // Setting the value here means SpecialFolder() never runs the comparison loop for these lists.
    list->fSpecialFolder = pSpecialFolder;
    if (pFromCache)
    {
        QMutexLocker lock(&cache.lock);
        if (!cache.lists[pSpecialFolder])
            cache.lists[pSpecialFolder] = list;
        return cache.lists[pSpecialFolder];
    }
    return list;
}

IItemIdListPtr TQuorItemIdList::CreateForSpecialFolder(const QString& pDisplayName)
{
    TSpecialFolderCache& cache = Cache();
    std::shared_ptr<const QHash<QString, TQuorShellFolder>> names;
    {
        QMutexLocker lock(&cache.lock);
        names = cache.names;
    }
    // The dictionary is built outside the lock from values 1 through SF_ONEDRIVE. When two folders
    // share a name, the lower value keeps it.
    if (!names)
    {
        auto built = std::make_shared<QHash<QString, TQuorShellFolder>>();
        for (int value = 1; value <= SF_ONEDRIVE; ++value)
        {
            const auto folder = static_cast<TQuorShellFolder>(value);
            const QString name = CreateForSpecialFolder(folder, true)->DisplayName(dnfInFolder);
            if (!name.isEmpty() && !built->contains(name.toUpper()))
                built->insert(name.toUpper(), folder);
        }
        QMutexLocker lock(&cache.lock);
        // A builder that finds another finished dictionary keeps that one.
        if (!cache.names)
            cache.names = built;
        names = cache.names;
    }
    const auto found = names->constFind(pDisplayName.toUpper());
    if (found == names->constEnd())
        return nullptr;
    return CreateForSpecialFolder(found.value(), true);
}

// Lists and dictionaries already handed out stay usable. Later calls build new ones.
void TQuorItemIdList::ResetSpecialFolderCache()
{
    TSpecialFolderCache& cache = Cache();
    QMutexLocker lock(&cache.lock);
    cache.lists.fill(nullptr);
    cache.names.reset();
}

TItemIdChain TQuorItemIdList::GetElementNo(const TItemIdChain& pIdList, int pElementsToSkip)
{
    if (pElementsToSkip < 0)
        throw EInvalidArgument(QStringLiteral(
            "TQuorItemIdList.GetStartItemIdList: The paramter pFragments must be greater or "
            "equal 0."));
    // With a chain of 3, skipping 1 leaves the last 2 elements, and skipping 3 or more leaves an
    // empty chain.
    return pIdList.mid(std::min<qsizetype>(pElementsToSkip, pIdList.size()));
}

bool TQuorItemIdList::IsNetworkPidl(const IItemIdListPtr& pFullPidl)
{
    // The network folder itself also counts, because IsParentOf accepts equal chains.
    return CreateForSpecialFolder(SF_NETWORK, true)->IsParentOf(pFullPidl);
}

IItemIdListPtr TQuorItemIdList::FindChildByPath(const IItemIdListPtr& pFolder, const QString& pPath)
{
    const TItemIdChain* folderChain = pFolder ? pFolder->WindowsPointer() : nullptr;
    if (!folderChain)
        return nullptr;
    // The walk goes one name at a time, listing the children of each folder reached. "home/a"
    // under Computer goes from [Computer, Root "/"] to "home" and then to "a".
    TItemIdChain current = *folderChain;
    // Below Computer the names continue from the file-system root.
    if (current.size() == 1 && current[0].fKind == TNamespaceItemKind::Computer)
        current.append(TNamespaceItemId{TNamespaceItemKind::Root, QStringLiteral("/")});
    for (const QString& part : pPath.split(u'/', Qt::SkipEmptyParts))
    {
        const QList<TItemIdChain> children = TNamespaceProvider::Children(current);
        const TItemIdChain* match = nullptr;
        // An exact match is preferred. A case-insensitive one is taken only when none exists.
        for (const TItemIdChain& child : children)
            if (TNamespaceProvider::InFolderNameOf(child) == part)
            {
                match = &child;
                break;
            }
        if (!match)
            for (const TItemIdChain& child : children)
                if (TNamespaceProvider::InFolderNameOf(child).compare(part, Qt::CaseInsensitive) ==
                    0)
                {
                    match = &child;
                    break;
                }
        if (!match)
            return nullptr;
        current = *match;
    }
    return std::make_shared<TQuorItemIdList>(current);
}

IItemIdListPtr TQuorItemIdList::Parse(const QString& pPath, bool pCompleteScan)
{
    QString text = pPath;
    const auto orInvalid = [&text](const IItemIdListPtr& pResult) {
        // Every failure becomes an invalid list that remembers the text without a trailing slash.
        return pResult && !pResult->IsInvalid() ? pResult : CreateInvalid(text);
    };
    if (text.isEmpty())
        return orInvalid(nullptr);
    if (text == QLatin1String("//*"))
        return orInvalid(CreateForSpecialFolder(SF_NETWORK, true));
    if (IsSearchMsPath(text))
        return orInvalid(Create(text));
    // IsInvalid triggers the lazy parse of the new list.
    const IItemIdListPtr direct = Create(text);
    if (!direct->IsInvalid())
        return direct;
    if (text.size() > 1 && text.endsWith(u'/'))
        text.chop(1);
    // A network path that did not parse directly is not looked up by name.
    if (text.startsWith(QLatin1String("//")))
        return orInvalid(nullptr);
    // "Dokumente/x.txt" splits into "Dokumente", looked up as a special folder's shown name, and
    // "x.txt", searched below it.
    const qsizetype split = text.indexOf(u'/');
    const QString first = split < 0 ? text : text.left(split);
    const QString rest = split < 0 ? QString() : text.mid(split + 1);
    if (first.isEmpty())
        return orInvalid(nullptr);
    const IItemIdListPtr special = CreateForSpecialFolder(first);
    if (special && !special->IsInvalid())
        return orInvalid(rest.isEmpty() ? special : FindChildByPath(special, rest));
    if (!pCompleteScan)
        return orInvalid(nullptr);
    // The full scan walks the text from Computer first and then from the desktop.
    IItemIdListPtr found = FindChildByPath(CreateForSpecialFolder(SF_DRIVES, true), text);
    if (!found)
        found = FindChildByPath(CreateForSpecialFolder(SF_DESKTOP, true), text);
    return orInvalid(found);
}
