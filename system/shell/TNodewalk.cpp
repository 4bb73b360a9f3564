/*
 * Walks the shell namespace as a cursor: a folder chain plus a relative object chain inside it,
 * with the absolute chain built lazily from the two. Next() fills a listing on first use, from
 * TNamespaceProvider::Children for virtual folders or from readdir and statx for local folders,
 * and then moves the object from entry to entry. Names, attributes, column values, type texts and
 * icons are all derived from the current object, preferring the stat data of the listing, then a
 * single cached stat of its path, then the chain's element kind. Setting a folder or an object
 * drops the listing and resets the cached absolute chain, stat entry and subfolder answer. File
 * type texts and icon names come from a per-extension cache fed by the MIME database.
 */
#include "system/shell/TNodewalk.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/RenameNoReplace.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/TDialog.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/ShellApi.h"
#include "system/shell/ShellFileIcons.h"
#include "system/shell/TMultiObjects.h"
#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TNodewalkListingProbe.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TQuorShellChangeNotifier.h"
#include "system/shell/TQuorTrash.h"
#include "system/shell/TShellFolderEnumeratorWorkItem.h"
#include "system/shell/TShellIconIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QSettings>
#include <QThread>
#include <QUrl>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using K = TNamespaceItemKind;

// The code the shell gives a name it cannot take (empty, ".", "..", with a folder delimiter).
constexpr quint32 cErrorInvalidName = 123;
// RenameObject gives this code when the object has no local path or lacks SFGAO_CANRENAME; that
// test runs before the name test, so it wins over cErrorInvalidName.
constexpr quint32 cErrorAccessDenied = 5;
// Compared against the code RenameObject gets from ErrnoToWinError when the no-replace rename is
// refused.
constexpr quint32 cErrorFileExists = 80;

// Builds the German dialog text for a refused rename; any code without its own case gets the
// generic text carrying the number and SysErrorMessage of the code.
QString RenameRefusedText(quint32 pCode, const QString& pOldName, const QString& pNewName)
{
    // The user sees the name that was typed, since that is what has to change.
    switch (pCode)
    {
    case cErrorFileExists:
        return QStringLiteral("„%1“ kann nicht in „%2“ umbenannt werden: In diesem Ordner gibt es "
                              "bereits eine Datei oder einen Ordner mit dem Namen „%2“.")
            .arg(pOldName, pNewName);
    case cErrorInvalidName:
        return QStringLiteral("„%1“ ist kein gültiger Name. Ein Name darf nicht leer sein, keinen "
                              "Schrägstrich enthalten und nicht „.“ oder „..“ lauten.")
            .arg(pNewName);
    case cErrorAccessDenied:
        return QStringLiteral("„%1“ kann nicht umbenannt werden: Zugriff verweigert.")
            .arg(pOldName);
    default:
        return QStringLiteral("„%1“ kann nicht in „%2“ umbenannt werden (Fehler %3: %4).")
            .arg(pOldName, pNewName, QString::number(pCode), SysErrorMessage(pCode));
    }
}

// Converts a statx time to milliseconds since the epoch, truncating below a millisecond; tv_sec 2
// with tv_nsec 1500000 gives 2001.
qint64 Ms(const statx_timestamp& pTime)
{
    return pTime.tv_sec * 1000 + pTime.tv_nsec / 1000000;
}

// Reads the status of one entry (following a link for its kind, not for its own dates).
template <typename TEntryType> void StatEntry(int pDirFd, const char* pName, TEntryType& pEntry)
{
    // Zeroed so fields the kernel does not report read as zero.
    struct statx info
    {
    };
    // Set before the call, so a failed stat still counts as looked at; fMissing then says it
    // failed, and callers do not stat again.
    pEntry.fStatted = true;
    // AT_SYMLINK_NOFOLLOW yields the link's own mode and dates; AT_STATX_DONT_SYNC lets a network
    // file system answer from its cache instead of asking the server.
    if (::statx(pDirFd, pName, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME,
                &info) != 0)
    {
        pEntry.fMissing = true;
        return;
    }
    pEntry.fMode = info.stx_mode;
    pEntry.fIsLink = S_ISLNK(info.stx_mode);
    pEntry.fIsDir = S_ISDIR(info.stx_mode);
    pEntry.fSize = static_cast<qint64>(info.stx_size);
    pEntry.fWriteMs = Ms(info.stx_mtime);
    pEntry.fAccessMs = Ms(info.stx_atime);
    // When the file system gives no birth time, STATX_BTIME is absent from stx_mask and the
    // creation time falls back to the write time.
    pEntry.fCreateMs = (info.stx_mask & STATX_BTIME) ? Ms(info.stx_btime) : pEntry.fWriteMs;
    if (pEntry.fIsLink)
    {
        struct stat target
        {
        };
        // Flags 0 follow the link; for a dangling link this fails and the entry stays a non-folder
        // with the link's own size.
        if (::fstatat(pDirFd, pName, &target, 0) == 0)
        {
            pEntry.fIsDir = S_ISDIR(target.st_mode);
            // A link to a folder keeps the link's own size; only a link to a file takes the
            // target's size.
            if (!pEntry.fIsDir)
                pEntry.fSize = target.st_size;
        }
    }
}

// A "//server/share/..." path is mapped to its mount point's local path through the mount table;
// every other path is returned as it is.
QString LocalOf(const QString& pPath)
{
    return pPath.startsWith(QLatin1String("//")) ? TMountTable::NetworkToLocal(pPath) : pPath;
}

// Removability is judged by the mount point's prefix alone: "/run/media/u/stick" counts,
// "/mnt/disk" does not.
bool IsRemovableMount(const QString& pMountPoint)
{
    return pMountPoint.startsWith(QLatin1String("/media/")) ||
           pMountPoint.startsWith(QLatin1String("/run/media/"));
}

// Compares the exact text with every mount point, so "/mnt/disk/" with a trailing slash does not
// match "/mnt/disk"; it reads the whole mount table on each call.
bool IsMountPoint(const QString& pPath)
{
    if (pPath.isEmpty())
        return false;
    for (const TMountEntry& entry : TMountTable::Entries())
        if (entry.fMountPoint == pPath)
            return true;
    return false;
}

// Case-insensitive, so "Archiv.ZIP" counts; in file-system-only mode such files are not treated as
// folders.
bool EndsWithZip(const QString& pName)
{
    return pName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

// The original place of an entry of the trash, from its info file.
QString TrashOriginalPath(const QString& pTrashedName)
{
    // The info file is "info/<name>.trashinfo" below the trash folder; the first "Path=" line is
    // percent-decoded, and a missing file or line gives an empty path.
    QFile info(TQuorTrash::TrashDir() + QStringLiteral("/info/") + pTrashedName +
               QStringLiteral(".trashinfo"));
    if (!info.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!info.atEnd())
    {
        const QString line = QString::fromUtf8(info.readLine()).trimmed();
        if (line.startsWith(QLatin1String("Path=")))
            return QUrl::fromPercentEncoding(line.mid(5).toUtf8());
    }
    return {};
}

// Maps a lower-case extension to its type text and icon name; the mutex lets callers on several
// threads share one cache.
struct TTypeCache
{
    QMutex lock;
    QHash<QString, std::pair<QString, QString>> byExtension; // type text, icon name
};

TTypeCache& TypeCache()
{
    static TTypeCache cache;
    return cache;
}

// The extension is the text after the last dot, lower-cased; dot > 0 leaves ".bashrc" and "README"
// without one, and "Bild.JPG" gives "jpg".
const std::pair<QString, QString>& TypeOf(const QString& pFileName)
{
    const qsizetype dot = pFileName.lastIndexOf(u'.');
    const QString extension = dot > 0 ? pFileName.mid(dot + 1).toLower() : QString();
    TTypeCache& cache = TypeCache();
    QMutexLocker lock(&cache.lock);
    // A hit returns the stored pair without touching the MIME database.
    auto found = cache.byExtension.find(extension);
    if (found != cache.byExtension.end())
        return found.value();
    // Created once on first miss and only used while the cache lock is held.
    static QMimeDatabase mimeTypes;
    // A made-up name "x.jpg" (or "x" without extension) is matched by extension alone, so no file
    // is opened or read.
    const QMimeType type = mimeTypes.mimeTypeForFile(
        extension.isEmpty() ? QStringLiteral("x") : QStringLiteral("x.") + extension,
        QMimeDatabase::MatchExtension);
    QString text;
    QString icon;
    // Unknown types get "JPG-Datei" style texts, or plain "Datei" without extension, and a generic
    // text icon.
    if (type.isDefault() || !type.isValid())
    {
        text = extension.isEmpty() ? QStringLiteral("Datei")
                                   : extension.toUpper() + QStringLiteral("-Datei");
        icon = QStringLiteral("text-x-generic");
    }
    else
    {
        text = type.comment();
        icon = type.iconName();
    }
    // The pair is inserted and a reference into the hash is returned, so every later call for
    // "jpg" uses the same entry.
    return cache.byExtension.insert(extension, {text, icon}).value();
}
} // namespace

// Normalizes ".PDF" to "pdf", keeps the type text and replaces only the icon name.
void SetShellFileIconName(const QString& pExtension, const QString& pIconName)
{
    QString extension = pExtension.toLower();
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    // TypeOf takes the same non-recursive mutex itself, so it has to run before the lock below is
    // taken or the thread would block on itself.
    const QString text = TypeOf(QStringLiteral("x.") + extension).first;
    TTypeCache& cache = TypeCache();
    QMutexLocker lock(&cache.lock);
    cache.byExtension.insert(extension, {text, pIconName});
}

QString ShellFileTypeText(const QString& pFileName)
{
    return TypeOf(pFileName).first;
}

QString ShellFileIconName(const QString& pFileName)
{
    return TypeOf(pFileName).second;
}

QString AttributesToString(quint32 pAttributes)
{
    // An all-ones value gives empty text instead of a letter for every bit.
    if (pAttributes == 0xFFFFFFFF)
        return {};
    // Each bit set in the value adds its letter in the order of this table, so 0x11 gives "RD" and
    // 0x21 gives "RA".
    static const std::pair<quint32, char> letters[] = {{0x1, 'R'},   {0x2, 'H'},    {0x4, 'S'},
                                                       {0x10, 'D'},  {0x20, 'A'},   {0x800, 'C'},
                                                       {0x400, 'L'}, {0x1000, 'O'}, {0x2000, 'I'}};
    QString result;
    for (const auto& [bit, letter] : letters)
        if (pAttributes & bit)
            result += QLatin1Char(letter);
    return result;
}

// Invalid and null values are false; a string is true when not empty; a value that converts to a
// number is true when that number is not zero; any other value is true.
bool VarNotNull(const QVariant& pValue)
{
    if (!pValue.isValid() || pValue.isNull())
        return false;
    if (pValue.typeId() == QMetaType::QString)
        return !pValue.toString().isEmpty();
    bool numeric = false;
    const double number = pValue.toDouble(&numeric);
    if (numeric && pValue.typeId() != QMetaType::QString)
        return number != 0;
    return true;
}

// The column decides first, so a date column is formatted as a date whatever the variant holds;
// only then do string lists get joined with "; ".
QString VariantToString(const QVariant& pVariant, const TShellColumnId& pColumnId)
{
    if (!pVariant.isValid() || pVariant.isNull())
        return {};
    // Dates use the German pattern, for example "03.11.2023 14:05".
    if (TShellColumns::IsDateColumn(pColumnId))
        return QLocale(QLocale::German, QLocale::Germany)
            .toString(pVariant.toDateTime(), QStringLiteral("dd.MM.yyyy HH:mm"));
    if (pColumnId == TShellColumns::Size())
        return FormatByteSize(true, pVariant.toLongLong());
    if (pColumnId == TShellColumns::FreeSize() || pColumnId == TShellColumns::FullCapacity())
        return FormatByteSize(false, pVariant.toLongLong());
    if (pColumnId == TShellColumns::Attributes())
        return AttributesToString(pVariant.toUInt());
    if (pVariant.typeId() == QMetaType::QStringList)
        return pVariant.toStringList().join(QStringLiteral("; "));
    return pVariant.toString();
}

// ---------------------------------------------------------------------------------------------

TNodewalk::TNodewalk(QObject* pOwner) : fOwner(pOwner) {}

// A null source leaves the defaults; otherwise owner, settings and folder are taken, but not the
// object, listing or multi-selection, since SetFolderIdList clears the object.
TNodewalk::TNodewalk(const TNodewalk* pCopyFrom)
{
    if (pCopyFrom)
    {
        fOwner = pCopyFrom->fOwner;
        CopySettingsFrom(*pCopyFrom);
        if (pCopyFrom->fFolderIdList)
            SetFolderIdList(pCopyFrom->fFolderIdList);
    }
}

TNodewalk::TNodewalk(const QString& aObjectPath)
{
    // Parse must give a valid, non-null list, or SetAbsoluteItemIdList throws.
    SetAbsoluteItemIdList(TQuorItemIdList::Parse(aObjectPath, false));
}

TNodewalk::TNodewalk(const IItemIdListPtr& pItemIdList)
{
    SetAbsoluteItemIdList(pItemIdList);
}

TNodewalk::~TNodewalk() = default;

// Copies options and callbacks only; folder, object, listing and multi-selection stay as they are.
void TNodewalk::CopySettingsFrom(const TNodewalk& pSource)
{
    ShowErrorMessages = pSource.ShowErrorMessages;
    FileSystemOnly = pSource.FileSystemOnly;
    ReadOnly = pSource.ReadOnly;
    AsyncContextMenuOperations = pSource.AsyncContextMenuOperations;
    ShowContextMenuOnTop = pSource.ShowContextMenuOnTop;
    fFilter = pSource.fFilter;
    OnRename = pSource.OnRename;
    OnContextMenuSelect = pSource.OnContextMenuSelect;
    OnBeforeShellCommand = pSource.OnBeforeShellCommand;
}

QString TNodewalk::Version()
{
    return QStringLiteral("TNodewalk V10.3.0.812");
}

void TNodewalk::ClearObject()
{
    // Sets an invalid list, not null; methods test IsInvalid and treat this as "no object
    // selected" while the folder stays.
    SetItemIdList(TQuorItemIdList::InvalidList());
}

void TNodewalk::DropEnumeration()
{
    // The next Next() reads the folder again from its first entry.
    fObjects.reset();
    fObjectIndex = -1;
    fLastObjectIndex = -1;
}

void TNodewalk::SetFolderIdList(const IItemIdListPtr& pList)
{
    const IItemIdListPtr pValue = pList; // the argument may be one of the cursor's own lists
    // A null folder clears everything, multi-selection included.
    if (!pValue)
    {
        fFolderIdList.reset();
        DropEnumeration();
        fMultiObjects.reset();
        ClearObject();
        return;
    }
    // An invalid list is refused with error 3, the path on a new line of the message.
    if (pValue->IsInvalid())
        throw ENodewalkError(3, QStringLiteral("\r\n") + pValue->Path());
    // Same folder: only the listing is dropped and the multi-selection survives; a different
    // folder resets both.
    if (fFolderIdList && fFolderIdList->Equals(pValue, ilcExact))
        DropEnumeration();
    else
    {
        fFolderIdList = pValue;
        DropEnumeration();
        fMultiObjects.reset();
    }
    // Both branches end without a selected object.
    ClearObject();
}

QString TNodewalk::GetFolder() const
{
    // Virtual folders have no path, so the result is empty for them; "/home/a" becomes "/home/a/".
    if (!fFolderIdList)
        return {};
    const QString path = fFolderIdList->Path();
    if (path.isEmpty())
        return {};
    return path.endsWith(u'/') ? path : path + u'/';
}

void TNodewalk::SetFolder(const QString& pValue)
{
    // A case-insensitive match with the current folder leaves everything as it is; an empty value
    // is always parsed.
    if (!pValue.isEmpty() && pValue.compare(GetFolder(), Qt::CaseInsensitive) == 0)
        return;
    SetFolderIdList(TQuorItemIdList::Parse(pValue, false));
}

TQuorShellFolder TNodewalk::GetSpecialFolder() const
{
    return fFolderIdList ? fFolderIdList->SpecialFolder() : SF_INVALID;
}

void TNodewalk::SetSpecialFolder(TQuorShellFolder pValue)
{
    // The same special folder only clears the object, keeping listing position and
    // multi-selection.
    if (fFolderIdList && GetSpecialFolder() == pValue)
    {
        ClearObject();
        return;
    }
    SetFolderIdList(TQuorItemIdList::CreateForSpecialFolder(pValue, true));
}

void TNodewalk::SetItemIdList(const IItemIdListPtr& pList)
{
    // Every derived cache depends on the object, so all are reset here.
    fItemIdList = pList;
    fAbsoluteIdList.reset();
    fHasSubFolders = hsfUnknown;
    fLooseEntry.reset();
    // An open enumeration goes on after its last entry, but the object is no longer that entry.
    fObjectIndex = fObjects ? -2 : -1;
}

IItemIdListPtr TNodewalk::AbsoluteItemIdList()
{
    // Built on first use; with no valid object the absolute chain is the folder itself, and with
    // no folder it stays null.
    if (!fAbsoluteIdList && fFolderIdList)
        fAbsoluteIdList = fItemIdList && !fItemIdList->IsInvalid()
                              ? fFolderIdList->Concat(fItemIdList)
                              : fFolderIdList;
    return fAbsoluteIdList;
}

void TNodewalk::SetAbsoluteItemIdList(const IItemIdListPtr& pList)
{
    const IItemIdListPtr pValue = pList; // the argument may be one of the cursor's own lists
    // Null is refused here, unlike SetFolderIdList, which takes null as "clear".
    if (!pValue)
        throw EInvalidArgument(QStringLiteral("\"nil\" is not a valid value that can be assigned "
                                              "to TNodewalk.AbsoluteItemIdList"));
    if (pValue->IsInvalid())
        throw ENodewalkError(3, QStringLiteral("\r\n") + pValue->Path());
    // The desktop has no parent, so it becomes the folder with no object selected.
    if (pValue->Depth() == 0)
    {
        SetSpecialFolder(SF_DESKTOP);
        return;
    }
    // The last element becomes the object and the rest the folder; a chain of depth 4 ending in
    // "a.txt" gives a folder of depth 3 and object "a.txt".
    const IItemIdListPtr folder = pValue->GetStartItemIdList(pValue->Depth() - 1);
    // The multi-selection is kept only while the folder stays the same.
    if (!fFolderIdList || !fFolderIdList->Equals(folder, ilcExact))
    {
        fFolderIdList = folder;
        fMultiObjects.reset();
    }
    DropEnumeration();
    SetItemIdList(pValue->GetLastPart());
    // Must come after SetItemIdList, which resets this cache; the given chain then serves directly
    // without a Concat.
    fAbsoluteIdList = pValue;
}

TQuorShellFolder TNodewalk::GetSpecialObject()
{
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    return absolute ? absolute->SpecialFolder() : SF_INVALID;
}

void TNodewalk::SetSpecialObject(TQuorShellFolder pValue)
{
    SetAbsoluteItemIdList(TQuorItemIdList::CreateForSpecialFolder(pValue, true));
}

QString TNodewalk::FullPath()
{
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    return absolute ? absolute->Path() : QString();
}

// Points into fFolderIdList, so it is valid only until the folder changes.
const TItemIdChain* TNodewalk::FolderChain() const
{
    return fFolderIdList ? fFolderIdList->WindowsPointer() : nullptr;
}

QString TNodewalk::ObjectName()
{
    if (!fFolderIdList || !fItemIdList || fItemIdList->IsInvalid())
        return {};
    // A listed entry gives its own name without building any path.
    if (const TEntry* entry = fObjects && fObjectIndex >= 0 ? &(*fObjects)[fObjectIndex] : nullptr;
        entry && !entry->fName.isEmpty())
        return entry->fName;
    const QString path = FullPath();
    if (!path.isEmpty())
    {
        // Drives and mount points are named by their whole path, such as "/media/stick"; other
        // objects by the last path segment, "x.txt" for "/home/a/x.txt".
        if (IsDrive() || IsMountPoint(path))
            return path;
        const QString name = path.section(u'/', -1);
        if (!name.isEmpty())
            return name;
    }
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    const TItemIdChain* chain = absolute ? absolute->WindowsPointer() : nullptr;
    // Servers have no path, so they are named "//name"; other virtual objects give empty text.
    if (chain && !chain->isEmpty() && chain->last().fKind == K::Server)
        return QStringLiteral("//") + chain->last().fName;
    return {};
}

void TNodewalk::SetObjectName(const QString& pName)
{
    // An empty name unselects the object by setting null, not an invalid list.
    if (pName.isEmpty())
    {
        SetItemIdList(nullptr);
        return;
    }
    // A slash means a whole path, which can move the folder too.
    if (pName.contains(u'/'))
    {
        SetAbsoluteItemIdList(TQuorItemIdList::Parse(pName, false));
        return;
    }
    const TItemIdChain* folder = FolderChain();
    if (!folder)
        throw ENodewalkError(QStringLiteral("No active folder was set."));
    if (const std::optional<TItemIdChain> found = TNamespaceProvider::ParseRelative(*folder, pName))
    {
        DropEnumeration();
        // mid keeps only the elements below the folder: a folder of 3 elements and a found chain
        // of 4 leave one element.
        SetItemIdList(std::make_shared<TQuorItemIdList>(found->mid(folder->size())));
        return;
    }
    // Virtual objects are found by their shown names.
    DropEnumeration();
    // Virtual objects are searched by walking the folder with Next(), comparing shown and plain
    // names case-insensitively; the listing is dropped first so the walk starts at the first
    // child.
    while (Next())
        if (GetShellObjectName(true).compare(pName, Qt::CaseInsensitive) == 0 ||
            ObjectName().compare(pName, Qt::CaseInsensitive) == 0)
        {
            // Kept before DropEnumeration so the found object is no longer tied to a listing
            // index.
            const IItemIdListPtr found = fItemIdList;
            DropEnumeration();
            SetItemIdList(found);
            return;
        }
    // Nothing matched: the walk has run to its end and dropped the listing.
    throw ENodewalkError(QStringLiteral("Error: Cannot find Object \"") + pName +
                         QStringLiteral("\" in Folder \"") + GetFolder() + u'"');
}

bool TNodewalk::SelectParent()
{
    // The folder becomes the object and its parent the new folder; the result is true even without
    // a folder.
    if (fFolderIdList)
        SetAbsoluteItemIdList(fFolderIdList);
    return true;
}

bool TNodewalk::BrowseObject()
{
    // Only folders can be entered; an invalid chain makes SetFolderIdList throw, which gives
    // false.
    if (!IsFolder())
        return false;
    try
    {
        SetFolderIdList(AbsoluteItemIdList());
    }
    catch (const ENodewalkError&)
    {
        return false;
    }
    return fFolderIdList != nullptr;
}

bool TNodewalk::CheckIfValid(bool pFolderOnly)
{
    // Needs a valid folder; without pFolderOnly it also needs a valid object, the desktop as
    // folder, or a non-empty multi-selection.
    if (!fFolderIdList || fFolderIdList->IsInvalid())
        return false;
    if (pFolderOnly)
        return true;
    if (fItemIdList && !fItemIdList->IsInvalid())
        return true;
    if (fFolderIdList->Depth() == 0)
        return true;
    return HasMultiObjects();
}

// -- enumeration ------------------------------------------------------------------------------

namespace
{
// One hook for the whole process, called with the local folder before each directory is read;
// TNodewalkListingProbe::Set replaces it.
std::function<void(const QString&)>& ListingProbe()
{
    static std::function<void(const QString&)> probe;
    return probe;
}
} // namespace

void TNodewalkListingProbe::Set(std::function<void(const QString& pLocalFolder)> pProbe)
{
    ListingProbe() = std::move(pProbe);
}

void TNodewalk::OpenEnumeration()
{
    // The listing exists even when it stays empty, so Next() can test for empty entries.
    fObjects.emplace();
    fObjectIndex = -1;
    fLastObjectIndex = -1;
    const TItemIdChain* folder = FolderChain();
    if (!folder)
        return;
    // For a network path this is the mount point's folder, for the trash its files folder; virtual
    // folders give empty text.
    const QString local = TNamespaceProvider::LocalFolderOf(*folder);
    if (local.isEmpty())
    {
        // Virtual children carry only their chain below the folder, with no name and no stat, so
        // later queries look them up by chain.
        for (const TItemIdChain& child : TNamespaceProvider::Children(*folder))
        {
            TEntry entry;
            entry.fRelative = child.mid(folder->size());
            fObjects->push_back(std::move(entry));
        }
        return;
    }
    if (ListingProbe())
        ListingProbe()(local);
    DIR* directory = ::opendir(QFile::encodeName(local).constData());
    // An unreadable folder leaves the listing empty; Next() then drops it and returns false.
    if (!directory)
        return;
    // Statting relative to the open directory's descriptor avoids building a full path for every
    // entry.
    const int dirFd = ::dirfd(directory);
    while (const dirent* item = ::readdir(directory))
    {
        const char* name = item->d_name;
        // Skips only "." and ".."; hidden names such as ".profile" are listed.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        TEntry entry;
        entry.fName = QFile::decodeName(name);
        entry.fRelative = {TNamespaceItemId{K::Entry, entry.fName}};
        StatEntry(dirFd, name, entry);
        fObjects->push_back(std::move(entry));
    }
    ::closedir(directory);
    // The sort is not stable, so names equal when case is ignored, like "a" and "A", come in no
    // fixed order.
    std::sort(fObjects->begin(), fObjects->end(), [](const TEntry& pA, const TEntry& pB) {
        return pA.fName.compare(pB.fName, Qt::CaseInsensitive) < 0;
    });
}

void TNodewalk::SetCurrentEntry(int pIndex)
{
    fObjectIndex = pIndex;
    // Like SetItemIdList, but the object is tied to a real listing index, so names and stat data
    // come from the entry.
    fItemIdList = std::make_shared<TQuorItemIdList>((*fObjects)[pIndex].fRelative);
    fAbsoluteIdList.reset();
    fHasSubFolders = hsfUnknown;
    fLooseEntry.reset();
}

bool TNodewalk::Next()
{
    // The listing is read on the first call; an empty one is dropped at once, so a later call
    // reads the folder again.
    if (!fObjects)
    {
        if (!fFolderIdList || fFolderIdList->IsInvalid())
            return false;
        OpenEnumeration();
        if (fObjects->empty())
        {
            DropEnumeration();
            return false;
        }
    }
    // Continues from fLastObjectIndex, which SetItemIdList never changes, so changing the object
    // during a walk keeps the place.
    qsizetype index = fLastObjectIndex;
    while (++index < static_cast<qsizetype>(fObjects->size()))
    {
        SetCurrentEntry(static_cast<int>(index));
        fLastObjectIndex = index;
        // In file-system-only mode, objects outside the file system stay only when they are a
        // recycle folder, Computer, Network, the trash, or a named child of the Network folder.
        if (FileSystemOnly && GetAttributes(SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR) == 0)
        {
            const TQuorShellFolder special = GetSpecialObject();
            const bool keep = ObjectName().left(7).toUpper() == QLatin1String("RECYCLE") ||
                              special == SF_DRIVES || special == SF_NETWORK ||
                              special == SF_BITBUCKET ||
                              (GetSpecialFolder() == SF_NETWORK && !ObjectName().isEmpty());
            if (!keep)
                continue;
        }
        if (FilterMatch())
            return true;
    }
    // After the last entry the listing is dropped, so a further call starts over from the first
    // entry.
    DropEnumeration();
    return false;
}

TEnumResult TNodewalk::Next(TQuorShellChangeNotifier* pChangeNotifier)
{
    // A slow folder with a notifier is read by a work item given this cursor; the caller gets
    // sbnAsync and the entries come through the notifier.
    if (pChangeNotifier && fFolderIdList && fFolderIdList->IsSlow())
    {
        TShellFolderEnumeratorWorkItem::Create(pChangeNotifier, *this);
        return sbnAsync;
    }
    return Next() ? sbnOK : sbnNoMoreItems;
}

bool TNodewalk::ShowObjectAccordingShowOptions(TQuorShellShowOptions pShowOptions)
{
    // Objects of the SF_LINKS folder count as folders for the files option.
    if (!(pShowOptions & soShowFiles) && !IsFolder() && GetSpecialFolder() != SF_LINKS)
        return false;
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    // Special folders are only recognised at depth below 2, that is, directly below the desktop.
    const TQuorShellFolder special =
        absolute && absolute->Depth() < 2 ? absolute->SpecialFolder() : SF_INVALID;
    if (!(pShowOptions & soShowHidden) && IsHidden())
        return false;
    if (!(pShowOptions & soShowNethood) && (special == SF_NETHOOD || special == SF_NETWORK))
        return false;
    // Hidden objects whose name starts with "RECYCL" are treated like the trash.
    if (!(pShowOptions & soShowRecycleBin) &&
        (special == SF_BITBUCKET ||
         (IsHidden() && ObjectName().startsWith(QLatin1String("RECYCL"), Qt::CaseInsensitive))))
        return false;
    if (!(pShowOptions & soFileSystemOnly))
        return true;
    // With soFileSystemOnly only file-system folders stay, and zip files never do.
    return IsFolder() && GetAttributes(SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR) != 0 &&
           !EndsWithZip(ObjectName());
}

QString TNodewalk::GetInfoTip(bool UseSlowInfoTip)
{
    // Needs a valid folder and a selected object; otherwise the tip is empty.
    if (!CheckIfValid(false) || !fItemIdList || fItemIdList->IsInvalid())
        return {};
    QStringList lines;
    // Lines are type, size for non-folders, and modification date, joined with newlines; a line
    // whose value is missing is left out.
    lines << QStringLiteral("Typ: ") + TypeText();
    if (!IsFolder())
    {
        const QVariant size = GetColumnValue(TShellColumns::Size());
        if (size.isValid())
            lines << QStringLiteral("Größe: ") + VariantToString(size, TShellColumns::Size());
    }
    const QVariant changed = GetColumnValue(TShellColumns::WriteTime());
    if (changed.isValid())
        lines << QStringLiteral("Änderungsdatum: ") +
                     VariantToString(changed, TShellColumns::WriteTime());
    return lines.join(u'\n');
}

// -- names and attributes ---------------------------------------------------------------------

QString TNodewalk::GetShellObjectName(bool pInFolderName)
{
    // Null object means no name, but an invalid one still goes on to the folder's display name.
    if (!fItemIdList)
        return {};
    // An entry of a file-system folder is shown by its own name.
    if (pInFolderName && fObjects && fObjectIndex >= 0 &&
        !(*fObjects)[fObjectIndex].fName.isEmpty())
        return (*fObjects)[fObjectIndex].fName;
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    if (!absolute)
        return {};
    // An empty display name falls back to ObjectName, which covers servers and mount points.
    const QString name = absolute->DisplayName(pInFolderName ? dnfInFolder : dnfNormal);
    return name.isEmpty() ? ObjectName() : name;
}

// The listing's stat data comes first; otherwise the local path is statted once and kept in
// fLooseEntry until the object changes.
const TNodewalk::TEntry* TNodewalk::CurrentEntry()
{
    if (!fItemIdList || fItemIdList->IsInvalid())
        return nullptr;
    if (fObjects && fObjectIndex >= 0 && (*fObjects)[fObjectIndex].fStatted)
        return &(*fObjects)[fObjectIndex];
    if (!fLooseEntry)
    {
        // Emplaced before the stat, so an object without local path is not tried again; its entry
        // stays unstatted and null is returned.
        fLooseEntry.emplace();
        const QString local = LocalPathOfObject();
        if (!local.isEmpty())
            StatEntry(AT_FDCWD, QFile::encodeName(local).constData(), *fLooseEntry);
    }
    return fLooseEntry->fStatted ? &*fLooseEntry : nullptr;
}

QString TNodewalk::LocalPathOfObject()
{
    return LocalOf(FullPath());
}

quint32 TNodewalk::GetAttributes(quint32 Attributes)
{
    // All bits are computed and masked with the request at the end; an invalid cursor gives 0.
    if (!CheckIfValid(false))
        return 0;
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    const TItemIdChain* chain = absolute ? absolute->WindowsPointer() : nullptr;
    if (!chain)
        return 0;
    quint32 result = 0;
    // The empty chain is the desktop, handled together with the virtual folders.
    const K kind = chain->isEmpty() ? K::Computer : chain->last().fKind;
    // With no object selected, the attributes describe the folder itself, statted directly below.
    const bool onlyFolder = !fItemIdList || fItemIdList->IsInvalid();
    if (chain->isEmpty() || kind == K::Computer || kind == K::Network || kind == K::Server ||
        kind == K::Trash || kind == K::Recent || kind == K::QuickAccess || kind == K::SearchResults)
    {
        result |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
        if (chain->isEmpty())
            result |= SFGAO_FILESYSTEM;
    }
    else if (kind == K::Share)
    {
        result |= SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER |
                  SFGAO_SHARE;
        // Administrative shares ("C$", "Verborgen$") are hidden, as the server means them to be.
        if (chain->last().fName.endsWith(u'$'))
            result |= SFGAO_HIDDEN;
    }
    else
    {
        const TEntry* entry = onlyFolder ? nullptr : CurrentEntry();
        TEntry folderEntry;
        if (onlyFolder)
        {
            StatEntry(AT_FDCWD, QFile::encodeName(LocalOf(absolute->Path())).constData(),
                      folderEntry);
            entry = &folderEntry;
        }
        // A missing object has no attributes at all, not even SFGAO_FILESYSTEM.
        if (!entry || entry->fMissing)
            return 0;
        result |= SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK;
        const QString name = entry->fName.isEmpty() ? ObjectName() : entry->fName;
        // Every directory claims subfolders; whether it really has any is not checked.
        if (entry->fIsDir)
            result |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
        else
            result |= SFGAO_STREAM;
        if (entry->fIsLink)
            result |= SFGAO_LINK;
        // A leading dot hides the object, as in file managers.
        if (name.startsWith(u'.'))
            result |= SFGAO_HIDDEN;
        if (!(entry->fMode & S_IWUSR))
            result |= SFGAO_READONLY;
        const QString path = absolute->Path();
        // Roots and directories listed as mount points can never be renamed, moved or deleted.
        const bool mountPoint = kind == K::Root || (entry->fIsDir && IsMountPoint(path));
        if (mountPoint && IsRemovableMount(path))
            result |= SFGAO_REMOVABLE;
        if (!mountPoint)
        {
            // Renaming, moving and deleting need write access to the folder that holds the entry.
            const QString parent = LocalOf(path).section(u'/', 0, -2);
            if (::access(
                    QFile::encodeName(parent.isEmpty() ? QStringLiteral("/") : parent).constData(),
                    W_OK) == 0)
                result |= SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE;
        }
    }
    // For example a request of SFGAO_FOLDER on a plain file gives 0.
    return result & Attributes;
}

bool TNodewalk::IsFolder()
{
    if (!fItemIdList || fItemIdList->IsInvalid())
        return false;
    // Outside file-system-only mode SFGAO_FOLDER alone decides.
    if (!FileSystemOnly)
        return GetAttributes(SFGAO_FOLDER) != 0;
    // In file-system-only mode a folder must also belong to the file system and must not end in
    // ".zip".
    return GetAttributes(SFGAO_FOLDER) != 0 &&
           GetAttributes(SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR) != 0 &&
           !EndsWithZip(ObjectName());
}

bool TNodewalk::IsFileSystemFolder() const
{
    const QString folder = GetFolder();
    // The desktop and virtual folders are not file-system folders; the trailing slash is removed
    // so "/a/b.zip/" is tested as "/a/b.zip".
    return fFolderIdList && fFolderIdList->Depth() > 0 && !folder.isEmpty() &&
           !EndsWithZip(folder.endsWith(u'/') ? folder.chopped(1) : folder);
}

bool TNodewalk::IsDrive()
{
    return IsDriveOrShareRoot(FullPath());
}

bool TNodewalk::HasSubFolders()
{
    // Without an object the desktop has subfolders; any other folder throws.
    if (!fItemIdList || fItemIdList->IsInvalid())
    {
        if (fFolderIdList && fFolderIdList->Depth() == 0)
            return true;
        throw EInvalidOperation(QStringLiteral("No valid folder is currently assigned"));
    }
    // Computed once per object; SetItemIdList and SetCurrentEntry reset it to unknown.
    if (fHasSubFolders == hsfUnknown)
    {
        bool has;
        // Zip files are expandable only outside file-system-only mode.
        if (EndsWithZip(ObjectName()))
            has = !FileSystemOnly;
        else if (FileSystemOnly)
            has = GetAttributes(SFGAO_HASSUBFOLDER) != 0 &&
                  GetAttributes(SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR) != 0;
        else
            has = GetAttributes(SFGAO_HASSUBFOLDER) != 0;
        fHasSubFolders = has ? hsfYes : hsfNo;
    }
    return fHasSubFolders == hsfYes;
}

qint64 TNodewalk::GetFileSize()
{
    // -1 when nothing could be statted; folders report the size their stat gives.
    const TEntry* entry = CurrentEntry();
    if (!entry || entry->fMissing)
        return -1;
    return entry->fSize;
}

QString TNodewalk::GetFilter() const
{
    // An empty filter list reads back as "*".
    return fFilter.isEmpty() ? QStringLiteral("*") : fFilter.join(u';');
}

void TNodewalk::SetFilter(const QString& pValue)
{
    fFilter.clear();
    // "*" and empty text mean no filter.
    if (pValue.isEmpty() || pValue == QLatin1String("*"))
        return;
    QString text = pValue;
    // A trailing ";" is ensured so the split always ends in an empty piece, which removeLast
    // drops: "*.txt;*.pdf" gives ["*.txt", "*.pdf"].
    if (!text.endsWith(u';'))
        text += u';';
    fFilter = text.split(u';');
    fFilter.removeLast();
}

bool TNodewalk::FilterMatch()
{
    // Folders always pass, so they stay visible whatever the filter.
    if (fFilter.isEmpty() || IsFolder())
        return true;
    QString name = ObjectName();
    // Virtual objects without a plain name are matched by their shown name.
    if (name.isEmpty())
        name = GetShellObjectName(true);
    for (const QString& pattern : fFilter)
        if (MatchesFileSpec(name, pattern))
            return true;
    return false;
}

bool TNodewalk::RenameObject(QString& pNewName)
{
    // The local path, so a network object renames inside its mount.
    const QString oldPath = LocalPathOfObject();
    const bool validName = !pNewName.isEmpty() && !pNewName.contains(u'/') &&
                           pNewName != QLatin1String(".") && pNewName != QLatin1String("..");
    const bool renameable = !oldPath.isEmpty() && GetAttributes(SFGAO_CANRENAME) != 0;
    quint32 code = !renameable ? cErrorAccessDenied : !validName ? cErrorInvalidName : 0;
    if (code == 0)
    {
        // The new path lies in the same folder: "/a/old.txt" with "new.txt" gives "/a/new.txt"; an
        // identical path counts as success without any call.
        const QString newPath = oldPath.section(u'/', 0, -2) + u'/' + pNewName;
        // A rename never replaces another object of that name, not even one created a moment ago.
        if (newPath != oldPath)
            if (const int error = RenameNoReplace(oldPath, newPath))
                code = ErrnoToWinError(error);
        if (code == 0)
        {
            DropEnumeration();
            // On success the object is one Entry element with the new name in the same folder; the
            // listing is dropped, since its entry still has the old name.
            SetItemIdList(std::make_shared<TQuorItemIdList>(TItemIdChain{{K::Entry, pNewName}}));
        }
    }
    if (code != 0)
    {
        const QString message = QStringLiteral("Renaming failed. Error code: ") +
                                QString::number(code) + QStringLiteral("  ") +
                                SysErrorMessage(code);
        // Every failure is written to the debug log with both names, whether or not a dialog
        // follows.
        TCommonMessageManager::WriteDebug(QStringLiteral("TNodewalk.RenameObject: ") + message +
                                          QStringLiteral(" (") + oldPath + QStringLiteral(" -> ") +
                                          pNewName + u')');
        // The user asked for the rename, so the reason reaches the user, not only the log.
        if (ShowErrorMessages)
            TDialog::ShowError(RenameRefusedText(code, oldPath.section(u'/', -1), pNewName),
                               dtError, TQuorDialogButtons{dbClose}, drClose);
    }
    // On return the caller's text holds the shown name, the new one on success, the old one on
    // failure.
    pNewName = GetShellObjectName(true);
    return code == 0;
}

QString TNodewalk::GetDesktopName()
{
    // The empty chain is the desktop, so this is its name as shown.
    return TNamespaceProvider::InFolderNameOf({});
}

void TNodewalk::CopyTo(TQuorShellChangeNotifier* pChangeNotifier)
{
    if (!pChangeNotifier)
        return;
    // A multi-selection takes priority; only without one is the current object added.
    if (HasMultiObjects())
        fMultiObjects->CopyTo(pChangeNotifier);
    else if (const IItemIdListPtr absolute = AbsoluteItemIdList())
        pChangeNotifier->AddItemIdList(absolute, false, 0);
}

TMultiObjects* TNodewalk::MultiObjects()
{
    // Created on first use for the current folder; changing the folder resets it.
    if (!fMultiObjects)
        fMultiObjects = std::make_unique<TMultiObjects>(fFolderIdList);
    return fMultiObjects.get();
}

bool TNodewalk::HasMultiObjects() const
{
    return fMultiObjects && fMultiObjects->Count() > 0;
}

std::unique_ptr<TQuorPathList> TNodewalk::SelectedPaths()
{
    auto paths = std::make_unique<TQuorPathList>();
    // Each selected entry is made absolute against the selection's folder before its path is
    // taken.
    if (HasMultiObjects())
    {
        for (const IItemIdListPtr& entry : *fMultiObjects)
            paths->Add(fMultiObjects->AbsoluteOf(entry)->DisplayPath());
    }
    else if (const IItemIdListPtr absolute = AbsoluteItemIdList())
        paths->Add(absolute->DisplayPath());
    return paths;
}

// -- columns ----------------------------------------------------------------------------------

const QList<TNodewalk::TColumn>& TNodewalk::Columns() const
{
    using C = TShellColumns;
    // The column sets are built once and shared by every cursor; each row is key, caption,
    // alignment, width in characters and state flags.
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    constexpr quint32 on = SHCOLSTATE_ONBYDEFAULT;
    static const QList<TColumn> files{
        {C::Name(), QStringLiteral("Name"), left, 30, on | SHCOLSTATE_TYPE_STR},
        {C::Size(), QStringLiteral("Größe"), right, 10, on | SHCOLSTATE_TYPE_INT},
        {C::ElementType(), QStringLiteral("Typ"), left, 20, on | SHCOLSTATE_TYPE_STR},
        {C::WriteTime(), QStringLiteral("Änderungsdatum"), left, 20, on | SHCOLSTATE_TYPE_DATE},
        {C::CreateTime(), QStringLiteral("Erstelldatum"), left, 20, SHCOLSTATE_TYPE_DATE},
        {C::AccessTime(), QStringLiteral("Zugriffsdatum"), left, 20, SHCOLSTATE_TYPE_DATE},
        {C::Attributes(), QStringLiteral("Attribute"), left, 10, SHCOLSTATE_TYPE_STR},
        {C::FileExtension(), QStringLiteral("Dateierweiterung"), left, 10, SHCOLSTATE_TYPE_STR},
        {C::ParentFolder(), QStringLiteral("Ordner"), left, 30, SHCOLSTATE_TYPE_STR}};
    static const QList<TColumn> trash{
        {C::Name(), QStringLiteral("Name"), left, 30, on | SHCOLSTATE_TYPE_STR},
        {C::ParentFolder(), QStringLiteral("Ursprünglicher Ort"), left, 30,
         on | SHCOLSTATE_TYPE_STR},
        {C::Size(), QStringLiteral("Größe"), right, 10, on | SHCOLSTATE_TYPE_INT},
        {C::ElementType(), QStringLiteral("Typ"), left, 20, on | SHCOLSTATE_TYPE_STR},
        {C::WriteTime(), QStringLiteral("Änderungsdatum"), left, 20, on | SHCOLSTATE_TYPE_DATE}};
    static const QList<TColumn> recent{
        {C::Name(), QStringLiteral("Name"), left, 30, on | SHCOLSTATE_TYPE_STR},
        {C::ParentFolder(), QStringLiteral("Ordner"), left, 30, on | SHCOLSTATE_TYPE_STR},
        {C::Size(), QStringLiteral("Größe"), right, 10, on | SHCOLSTATE_TYPE_INT},
        {C::ElementType(), QStringLiteral("Typ"), left, 20, on | SHCOLSTATE_TYPE_STR},
        {C::WriteTime(), QStringLiteral("Änderungsdatum"), left, 20, on | SHCOLSTATE_TYPE_DATE}};
    static const QList<TColumn> drives{
        {C::Name(), QStringLiteral("Name"), left, 30, on | SHCOLSTATE_TYPE_STR},
        {C::ElementType(), QStringLiteral("Typ"), left, 20, on | SHCOLSTATE_TYPE_STR},
        {C::FullCapacity(), QStringLiteral("Gesamtgröße"), right, 12, on | SHCOLSTATE_TYPE_INT},
        {C::FreeSize(), QStringLiteral("Freier Speicher"), right, 12, on | SHCOLSTATE_TYPE_INT},
        {C::FileSystem(), QStringLiteral("Dateisystem"), left, 10, SHCOLSTATE_TYPE_STR}};
    static const QList<TColumn> plain{
        {C::Name(), QStringLiteral("Name"), left, 30, on | SHCOLSTATE_TYPE_STR},
        {C::ElementType(), QStringLiteral("Typ"), left, 20, on | SHCOLSTATE_TYPE_STR}};
    // No folder or the desktop gives the plain set, Computer the drive set, trash and recent lists
    // their own, Network and its servers plain, everything else the file set.
    const TItemIdChain* chain = FolderChain();
    if (!chain || chain->isEmpty())
        return plain;
    if (chain->size() == 1)
        switch (chain->first().fKind)
        {
        case K::Computer:
            return drives;
        case K::Trash:
            return trash;
        case K::Recent:
        case K::QuickAccess:
            return recent;
        case K::Network:
            return plain;
        default:
            break;
        }
    // A chain of two starting with Network is a server, whose shares get only name and type.
    if (chain->size() == 2 && chain->first().fKind == K::Network)
        return plain;
    return files;
}

int TNodewalk::ColumnCount() const
{
    // Without a folder there are no columns.
    return fFolderIdList ? static_cast<int>(Columns().size()) : 0;
}

QString TNodewalk::GetColumnText(int pColumnIndex, bool pHeader)
{
    // Column 0 of a row gives the in-folder name directly, skipping the key lookup.
    if (pColumnIndex == 0 && !pHeader)
        return GetShellObjectName(true);
    const TShellColumnId key = GetShColumnIdFromColumnNumber(pColumnIndex);
    if (key == TShellColumns::Invalid())
        return {};
    return GetColumnText(key, pHeader);
}

QString TNodewalk::GetColumnText(const TShellColumnId& pColumnID, bool pHeader)
{
    QVariant value;
    return GetColumnText(pColumnID, pHeader, value);
}

QString TNodewalk::GetColumnText(const TShellColumnId& pColumnID, bool pHeader,
                                 QVariant& pColumnVariant)
{
    // The percentage header is the free-space header with "% " before it.
    if (pColumnID == TShellColumns::QuorDriveListFreePercentage() && pHeader)
        return QStringLiteral("% ") + GetColumnText(TShellColumns::FreeSize(), true);
    if (pHeader)
    {
        // The free-space header is given even when the folder's set has no such column.
        if (pColumnID == TShellColumns::FreeSize())
            return QStringLiteral("Freier Speicher");
        const int index = GetIndexOfShColumnId(pColumnID);
        // Headers outside the current set are empty.
        return index >= 0 && index < ColumnCount() ? Columns().at(index).fCaption : QString();
    }
    // The raw value goes back to the caller too, for sorting by value instead of text.
    pColumnVariant = GetColumnValue(pColumnID);
    return VariantToString(pColumnVariant, pColumnID);
}

QString TNodewalk::TypeText()
{
    // The common case of a large folder: a plain file read with the folder.
    if (fObjects && fObjectIndex >= 0)
    {
        const TEntry& entry = (*fObjects)[fObjectIndex];
        if (entry.fStatted && !entry.fMissing && !entry.fIsDir && !entry.fName.isEmpty())
            return ShellFileTypeText(entry.fName);
    }
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    const TItemIdChain* chain = absolute ? absolute->WindowsPointer() : nullptr;
    if (!chain)
        return {};
    // The desktop and the virtual top folders are all "Systemordner".
    if (chain->isEmpty())
        return QStringLiteral("Systemordner");
    switch (chain->last().fKind)
    {
    case K::Computer:
    case K::Trash:
    case K::Recent:
    case K::QuickAccess:
    case K::Network:
        return QStringLiteral("Systemordner");
    case K::SearchResults:
        return QStringLiteral("Suchergebnisse");
    case K::Server:
        return QStringLiteral("Netzwerkcomputer");
    case K::Share:
        return QStringLiteral("Netzwerkfreigabe");
    case K::Root:
    case K::Entry:
    case K::RecentItem:
        break;
    }
    const QString path = absolute->Path();
    const TEntry* entry = CurrentEntry();
    // Without stat data the chain's own folder flag decides.
    const bool folder = entry ? entry->fIsDir : absolute->IsFolder();
    // A mount point is a drive even while its folder cannot be read; a plain file never is one,
    // which spares every file of a large folder a look into the mount table.
    const bool mayBeMount = folder || !entry || entry->fMissing;
    // The mount table's file system type decides between network drive and local drive, and the
    // mount point's prefix between removable and fixed.
    if (chain->last().fKind == K::Root || (mayBeMount && IsMountPoint(path)))
    {
        if (TMountTable::IsNetworkFileSystem(TMountTable::MountOf(path).fFileSystemType))
            return QStringLiteral("Netzlaufwerk");
        return IsRemovableMount(path) ? QStringLiteral("Wechseldatenträger")
                                      : QStringLiteral("Lokaler Datenträger");
    }
    if (folder)
        return QStringLiteral("Dateiordner");
    // Files are typed by their last path segment's extension.
    return ShellFileTypeText(path.section(u'/', -1));
}

QVariant TNodewalk::GetColumnValue(const TShellColumnId& pColumnID)
{
    using C = TShellColumns;
    // Values need a folder and a selected valid object; all other cases give an invalid variant.
    if (!fFolderIdList || !fItemIdList || fItemIdList->IsInvalid())
        return {};
    if (pColumnID == C::Name())
        return GetShellObjectName(true);
    if (pColumnID == C::ElementType())
        return TypeText();
    const TItemIdChain* folder = FolderChain();
    // The trash is recognised only when it is the whole folder chain.
    const bool inTrash = folder && folder->size() == 1 && folder->first().fKind == K::Trash;
    if (pColumnID == C::ParentFolder())
    {
        // In the trash the object's name is its trashed name, and the folder comes from its info
        // file's original path.
        if (inTrash)
            return TrashOriginalPath(ObjectName()).section(u'/', 0, -2);
        const QString path = FullPath();
        // The folder is the path minus its last segment: "/a/b/x.txt" gives "/a/b".
        return path.isEmpty() ? QVariant() : QVariant(path.section(u'/', 0, -2));
    }
    if (pColumnID == C::FileExtension())
    {
        const QString name = ObjectName();
        const qsizetype dot = name.lastIndexOf(u'.');
        // The extension keeps its dot, ".txt"; folders and names like ".bashrc" give none.
        return dot > 0 && !IsFolder() ? QVariant(name.mid(dot)) : QVariant();
    }
    if (pColumnID == C::FreeSize() || pColumnID == C::FullCapacity() ||
        pColumnID == C::QuorDriveListFreePercentage() || pColumnID == C::FileSystem())
    {
        const QString path = LocalPathOfObject();
        // Disk values are given only for folders with a local path.
        if (path.isEmpty() || !IsFolder())
            return {};
        if (pColumnID == C::FileSystem())
            return TMountTable::MountOf(path).fFileSystemType;
        qint64 total = 0;
        qint64 free = 0;
        if (!GetDiskSpace(path, total, free))
            return {};
        if (pColumnID == C::FreeSize())
            return free;
        if (pColumnID == C::FullCapacity())
            return total;
        // The percentage is rounded down as an integer: 125 free of 500 gives 25; zero capacity
        // gives none.
        return total > 0 ? QVariant(static_cast<int>(free * 100 / total)) : QVariant();
    }
    const TEntry* entry = CurrentEntry();
    if (!entry || entry->fMissing)
        return {};
    // Folders have no size value, so they sort and show empty.
    if (pColumnID == C::Size())
        return entry->fIsDir ? QVariant() : QVariant(entry->fSize);
    if (pColumnID == C::WriteTime())
        return QDateTime::fromMSecsSinceEpoch(entry->fWriteMs);
    if (pColumnID == C::CreateTime())
        return QDateTime::fromMSecsSinceEpoch(entry->fCreateMs);
    if (pColumnID == C::AccessTime())
        return QDateTime::fromMSecsSinceEpoch(entry->fAccessMs);
    if (pColumnID == C::Attributes())
    {
        quint32 attributes = 0;
        // Built from the stat mode, the leading dot, the folder flag and the link flag, then shown
        // as letters by VariantToString.
        if (!(entry->fMode & S_IWUSR))
            attributes |= FileAttribute::cReadOnly;
        if (ObjectName().startsWith(u'.'))
            attributes |= FileAttribute::cHidden;
        if (entry->fIsDir)
            attributes |= FileAttribute::cDirectory;
        if (entry->fIsLink)
            attributes |= FileAttribute::cReparsePoint;
        return attributes;
    }
    return {};
}

TShellColumnId TNodewalk::GetShColumnIdFromColumnNumber(int pColumnNumber) const
{
    if (!fFolderIdList)
        return TShellColumns::Invalid();
    // The percentage column number lies outside the set's range and maps to its key before the
    // range test.
    if (pColumnNumber == QuorFreePercentageColumn)
        return TShellColumns::QuorDriveListFreePercentage();
    if (pColumnNumber < 0 || pColumnNumber >= ColumnCount())
        return TShellColumns::Invalid();
    return Columns().at(pColumnNumber).fKey;
}

int TNodewalk::GetIndexOfShColumnId(const TShellColumnId& pColumnID) const
{
    if (pColumnID == TShellColumns::Invalid())
        return -1;
    if (pColumnID == TShellColumns::QuorDriveListFreePercentage())
        return QuorFreePercentageColumn;
    for (int index = 0; index < ColumnCount(); ++index)
        if (Columns().at(index).fKey == pColumnID)
            return index;
    return -1;
}

Qt::Alignment TNodewalk::GetColumnInfo(int pColumn, int& pWidth) const
{
    // 120 when there is no folder, 0 for a column outside the set.
    pWidth = 120;
    if (!fFolderIdList)
        return Qt::AlignLeft;
    if (pColumn < 0 || pColumn >= ColumnCount())
    {
        pWidth = 0;
        return Qt::AlignLeft;
    }
    const TColumn& column = Columns().at(pColumn);
    // Eight pixels per character, plus 100 for the first: Name with 30 gives 340, Size with 10
    // gives 80.
    pWidth = column.fCharacters * 8 + (pColumn == 0 ? 100 : 0);
    // Columns not on by default, or hidden, start with width 0.
    if (!(column.fState & SHCOLSTATE_ONBYDEFAULT) || (column.fState & SHCOLSTATE_HIDDEN))
        pWidth = 0;
    return column.fAlignment;
}

quint32 TNodewalk::GetDefaultColumnState(int pColumn) const
{
    if (pColumn < 0 || pColumn >= ColumnCount())
        return 0;
    return Columns().at(pColumn).fState;
}

QDateTime TNodewalk::GetLastChangeDate()
{
    // An object without stat data gives an invalid date.
    const QVariant value = GetColumnValue(TShellColumns::WriteTime());
    return value.isValid() ? value.toDateTime() : QDateTime();
}

// -- icons ------------------------------------------------------------------------------------

QString TNodewalk::IconName(bool pOpened)
{
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    const TItemIdChain* chain = absolute ? absolute->WindowsPointer() : nullptr;
    if (!chain)
        return {};
    // The empty chain is the desktop.
    if (chain->isEmpty())
        return QStringLiteral("user-desktop");
    switch (chain->last().fKind)
    {
    case K::Computer:
        return QStringLiteral("computer");
    case K::Trash:
        // The trash icon shows full or empty by whether its files folder has entries.
        return QDir(TNamespaceProvider::TrashFilesFolder()).isEmpty()
                   ? QStringLiteral("user-trash")
                   : QStringLiteral("user-trash-full");
    case K::Recent:
        return QStringLiteral("document-open-recent");
    case K::QuickAccess:
        return QStringLiteral("user-bookmarks");
    case K::Network:
        return QStringLiteral("network-workgroup");
    case K::SearchResults:
        return QStringLiteral("system-search");
    case K::Server:
        return QStringLiteral("network-server");
    case K::Share:
        return QStringLiteral("folder-remote");
    case K::Root:
    case K::Entry:
    case K::RecentItem:
        break;
    }
    // Icons for drives and folders are chosen from TypeText's German text, so these texts must
    // stay equal to the ones TypeText returns.
    const QString type = TypeText();
    if (type == QStringLiteral("Lokaler Datenträger"))
        return QStringLiteral("drive-harddisk");
    if (type == QStringLiteral("Wechseldatenträger"))
        return QStringLiteral("drive-removable-media");
    if (type == QLatin1String("Netzlaufwerk"))
        return QStringLiteral("folder-remote");
    if (type == QLatin1String("Dateiordner"))
    {
        const QString path = absolute->Path();
        // The home folder gets its own icon, compared by exact path.
        if (path == TNamespaceProvider::SpecialFolderLocation(SF_PROFILE))
            return QStringLiteral("user-home");
        return pOpened ? QStringLiteral("folder-open") : QStringLiteral("folder");
    }
    // Files take the icon stored for their extension.
    return ShellFileIconName(absolute->Path().section(u'/', -1));
}

int TNodewalk::IconNumber()
{
    // The closed form of the icon, mapped to its index.
    return TShellIconIndex::IndexOf(IconName(false));
}

int TNodewalk::SelectedIconNumber()
{
    // The opened form, which differs only for plain folders.
    return TShellIconIndex::IndexOf(IconName(true));
}

int TNodewalk::GetOverlayIndex()
{
    // -1 means no overlay; an invalid cursor or no object gives none.
    if (!CheckIfValid(false) || !fItemIdList || fItemIdList->IsInvalid())
        return -1;
    // Links take overlay 1 before shares are checked, so a linked share shows as a link.
    if (IsLink())
        return 1;
    if (GetAttributes(SFGAO_SHARE))
        return 0;
    return -1;
}
