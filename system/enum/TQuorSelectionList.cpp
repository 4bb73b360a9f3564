#include "system/enum/TQuorSelectionList.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/paths/TQuorPathList.h"
#include "system/pool/TQuorFolderSizeWorkItem.h"
#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/TQuorItemIdList.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace
{
using TReadGuard = TMultiReadExclusiveWriteSynchronizer::TReadGuard;
using TWriteGuard = TMultiReadExclusiveWriteSynchronizer::TWriteGuard;

bool IsFolderEntry(const QString& pEntry)
{
    return pEntry.endsWith(QLatin1String("/*"));
}

// The folder a folder entry stands for ("/data" for "/data/*", "/" for "/*").
QString EntryFolder(const QString& pEntry)
{
    const QString folder = pEntry.left(pEntry.size() - 2);
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

QString FolderEntryOf(const QString& pFolder)
{
    return pFolder.endsWith(u'/') ? pFolder + u'*' : pFolder + QStringLiteral("/*");
}

QString Join(const QString& pFolder, const QString& pName)
{
    return pFolder.endsWith(u'/') ? pFolder + pName : pFolder + u'/' + pName;
}

QFileInfoList Children(const QString& pFolder)
{
    // Hidden and system entries are included and "." and ".." are not, so the completeness checks
    // and the walk see every real child, in no particular order.
    return QDir(pFolder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
}

// Sections of an ini file, kept line by line so that other sections stay untouched.
QStringList ReadLines(const QString& pFileName)
{
    QFile file(pFileName);
    // A missing or unreadable file counts as empty. Saving then writes a file holding only the
    // section, and loading finds no paths.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Text ending in a newline splits into a last element that is empty. SaveToIniFile trims such
    // trailing empty lines.
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

bool IsSectionHeader(const QString& pLine, QString* pName = nullptr)
{
    const QString line = pLine.trimmed();
    // Surrounding spaces are trimmed first, so an indented header still counts. The name is
    // everything between the brackets.
    if (!line.startsWith(u'[') || !line.endsWith(u']'))
        return false;
    if (pName)
        *pName = line.mid(1, line.size() - 2);
    return true;
}
} // namespace

// --- TQuorBaseSelectionList ---

TQuorBaseSelectionList::TQuorBaseSelectionList(QObject* aOwner) : QObject(aOwner) {}

TQuorBaseSelectionList::~TQuorBaseSelectionList() = default;

QStringList TQuorBaseSelectionList::Paths() const
{
    // The list is returned as a copy, so the caller can iterate over it after the read lock is
    // released.
    TReadGuard guard(fLockObj);
    return fList;
}

void TQuorBaseSelectionList::SetPaths(const QStringList& Value)
{
    // The totals are cleared before the list is rebuilt. Each path then goes through
    // AddPathToSelection, so an override validates, merges and counts it again.
    ResetTotals();
    TWriteGuard guard(fLockObj);
    fList.clear();
    for (const QString& path : Value)
        AddPathToSelection(path);
}

void TQuorBaseSelectionList::Assign(const TQuorBaseSelectionList& pSelectionList)
{
    // The source list is copied under its own read lock, so that lock is no longer held while this
    // list is rebuilt.
    SetPaths(pSelectionList.Paths());
}

QString TQuorBaseSelectionList::GetListItem(int index) const
{
    TReadGuard guard(fLockObj);
    // An index out of range gives an empty string rather than an exception.
    return index >= 0 && index < fList.size() ? fList[index] : QString();
}

int TQuorBaseSelectionList::Count() const
{
    TReadGuard guard(fLockObj);
    return static_cast<int>(fList.size());
}

void TQuorBaseSelectionList::Clear()
{
    ResetTotals();
    TWriteGuard guard(fLockObj);
    fList.clear();
}

void TQuorBaseSelectionList::ResetTotals()
{
    FSize = 0;
    FFileCount = 0;
    FFolderCount = 0;
    // The derived destructor sets fDestroying, so listeners are not notified while the list is
    // being torn down.
    if (fOnCompletedCalculateFiles && !fDestroying)
        fOnCompletedCalculateFiles();
}

void TQuorBaseSelectionList::SaveToIniFile(const QString& sFileName, const QString& section) const
{
    TReadGuard guard(fLockObj);
    // The read lock is held through the whole read-modify-write of the file, so the entries cannot
    // change halfway through a save.
    QStringList lines = ReadLines(sFileName);
    // Erase the section, remembering where it stood.
    qsizetype insertAt = -1;
    // Every section whose name matches, ignoring case, is removed, duplicates included. insertAt
    // ends at the position where the last one removed stood.
    for (qsizetype i = 0; i < lines.size();)
    {
        QString name;
        if (IsSectionHeader(lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
        {
            insertAt = i;
            lines.removeAt(i);
            while (i < lines.size() && !IsSectionHeader(lines[i]))
                lines.removeAt(i);
            continue;
        }
        ++i;
    }
    // Trailing empty lines are dropped, so repeated saves do not pile up blank lines at the end of
    // the file.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList sectionLines{u'[' + section + u']'};
    for (const QString& entry : fList)
        sectionLines.append(entry + u'=');
    // A section that was not found is appended at the end. The clamp also covers a section that
    // stood last: once it is removed, the trimmed trailing lines can leave insertAt beyond the
    // end.
    if (insertAt < 0 || insertAt > lines.size())
        insertAt = lines.size();
    for (qsizetype i = 0; i < sectionLines.size(); ++i)
        lines.insert(insertAt + i, sectionLines[i]);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file. A file
    // that cannot be opened is skipped without any report.
    QSaveFile file(sFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    file.commit();
}

void TQuorBaseSelectionList::LoadFromIniFile(const QString& sFileName, const QString& section)
{
    Clear();
    QStringList keys;
    bool inSection = false;
    for (const QString& line : ReadLines(sFileName))
    {
        QString name;
        if (IsSectionHeader(line, &name))
        {
            // Any later header with another name ends the section, and every matching section is
            // read.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line without "=" or with an empty key is skipped. The key is everything before the
        // first "=".
        if (inSection && equals > 0)
            keys.append(line.left(equals));
    }
    SetPaths(keys);
}

// --- TQuorSelectionList ---

TQuorSelectionList::TQuorSelectionList(QObject* aOwner) : TQuorBaseSelectionList(aOwner) {}

TQuorSelectionList::~TQuorSelectionList()
{
    // The flag is set and the generation raised before cancelling, so any size result that still
    // arrives is dropped and notifies no one.
    fDestroying = true;
    ++*fGeneration;
    CancelSizeCalculations();
}

std::unique_ptr<TQuorSelectionList>
TQuorSelectionList::CreateCopy(const TQuorSelectionList& aSelectionList)
{
    // The copy gets the same owner. The options are copied before SetPaths, so the paths are
    // validated, resolved and counted with the source's settings.
    auto copy = std::make_unique<TQuorSelectionList>(aSelectionList.parent());
    copy->fFollowReparsePoint = aSelectionList.fFollowReparsePoint;
    copy->fHandleShellLinks = aSelectionList.fHandleShellLinks;
    copy->fCalculateSelectedFiles = aSelectionList.fCalculateSelectedFiles;
    copy->SetPaths(aSelectionList.Paths());
    return copy;
}

QString TQuorSelectionList::ResolveShortcut(const QString& pPath) const
{
    if (!fHandleShellLinks)
        return pPath;
    const QString path = pPath.endsWith(u'*') ? pPath.left(pPath.size() - 1) : pPath;
    const QFileInfo info(TPath::ExcludeTrailingPathDelimiter(path));
    if (!info.isSymLink() || !info.isDir())
        return pPath;
    return TQuorPathList::GetShortcutTarget(info.filePath());
}

bool TQuorSelectionList::ValidatePath(QString& Path) const
{
    // An empty path, "." or ".." on its own is never valid.
    if (Path.isEmpty() || Path == QLatin1String(".") || Path == QLatin1String(".."))
        return false;
    QString path = Path.endsWith(u'*') ? Path.left(Path.size() - 1) : Path;
    if (IsFile(path))
    {
        Path = TPath::ExcludeTrailingPathDelimiter(path);
        return true;
    }
    if (IsFolder(path))
    {
        Path = FolderEntryOf(path);
        return true;
    }
    return false;
}

bool TQuorSelectionList::IsCompletelySelected(const QString& E) const
{
    // fList is read without a guard of its own; both callers in this file hold the lock.
    if (fList.contains(E))
        return true;
    QString current = E;
    while (true)
    {
        const QString base = IsFolderEntry(current) ? EntryFolder(current)
                                                    : TPath::ExcludeTrailingPathDelimiter(current);
        if (base.isEmpty())
            return false;
        const QString entry = GetParentPathFromPath(base) + u'*';
        if (entry == current || entry == QLatin1String("*"))
            return false; // the root was passed
        if (fList.contains(entry))
            return true;
        current = entry;
    }
}

TQuorSelectionState TQuorSelectionList::GetSelectionState(const QString& Path,
                                                          bool& bIsSubItemOf) const
{
    if (IsCompletelySelected(Path))
    {
        // The item is a sub-item when only an ancestor's folder entry covers it, not an entry of
        // its own.
        bIsSubItemOf = !fList.contains(Path);
        return ssChecked;
    }
    bIsSubItemOf = false;
    if (Path.isEmpty())
        return ssUnChecked;
    const QString key = Path.endsWith(u'*') ? Path.left(Path.size() - 1)
                                            : (Path.endsWith(u'/') ? Path : Path + u'/');
    // Entries below the path make it partly selected.
    for (const QString& entry : fList)
        if (entry.startsWith(key))
            return ssGrayed;
    return ssUnChecked;
}

TQuorSelectionState TQuorSelectionList::GetPathState(const QString& Path, bool& bIsSubItemOf)
{
    bIsSubItemOf = false;
    if (Path.isEmpty())
        return ssDisabled;
    // A drive or share root that cannot be reached cannot be chosen.
    if (IsDriveOrShareRoot(Path) && !IsDriveAccessible(Path))
        return ssDisabled;
    const QString path = ResolveShortcut(Path);
    if (path.isEmpty())
        return ssDisabled;
    // When links are not handled, a symlinked folder is disabled rather than followed.
    if (!fHandleShellLinks)
    {
        const QFileInfo info(TPath::ExcludeTrailingPathDelimiter(Path));
        if (info.isSymLink() && info.isDir())
            return ssDisabled;
    }
    TReadGuard guard(fLockObj);
    QString validated = path;
    // A path that exists neither as a file nor as a folder is disabled.
    if (!ValidatePath(validated))
        return ssDisabled;
    return GetSelectionState(validated, bIsSubItemOf);
}

TQuorSelectionState TQuorSelectionList::IsPathSelected(const QString& Path, bool& bIsSubItemOf)
{
    return GetPathState(Path, bIsSubItemOf);
}

TQuorSelectionState TQuorSelectionList::IsPIDLSelected(const IItemIdListPtr& PIDL,
                                                       bool& bIsSubItemOf)
{
    bIsSubItemOf = false;
    if (!PIDL)
        return ssDisabled;
    // The network and computer folders themselves are never checked. They show grayed when a UNC
    // or drive-letter entry exists, and disabled otherwise.
    if (PIDL->IsSpecialFolder(SF_NETWORK))
        return IsUNCPathSelected() ? ssGrayed : ssDisabled;
    if (PIDL->IsSpecialFolder(SF_DRIVES))
        return IsLocalPathSelected() ? ssGrayed : ssDisabled;
    return GetPathState(PIDL->Path(), bIsSubItemOf);
}

bool TQuorSelectionList::AreAllChildrenSelected(const QString& Folder) const
{
    const QString folder = TPath::ExcludeTrailingPathDelimiter(Folder);
    if (folder.isEmpty())
        return false;
    if (fList.contains(folder) || fList.contains(FolderEntryOf(folder)))
        return true;
    const QFileInfoList children = Children(folder);
    // An empty folder without its own entry never counts as complete, so selecting every file
    // around it does not complete the parent.
    if (children.isEmpty())
        return false;
    for (const QFileInfo& child : children)
    {
        const QString path = child.absoluteFilePath();
        if (child.isDir())
        {
            // A linked folder counts only through its own entry, so that link loops end.
            const bool selected =
                fList.contains(FolderEntryOf(path)) ||
                ((fFollowReparsePoint || !child.isSymLink()) && AreAllChildrenSelected(path));
            if (!selected)
                return false;
        }
        else if (!fList.contains(path))
            return false;
    }
    return true;
}

// If every sibling of Path inside Folder is complete, Folder itself is complete, and the check
// repeats one level up. The result is the highest complete folder found, or Path unchanged as soon
// as a sibling is not complete.
QString TQuorSelectionList::FindCompletedFolder(const QString& Folder, const QString& Path) const
{
    const QString folder = TPath::ExcludeTrailingPathDelimiter(Folder);
    // A Folder that is not a directory gives an empty result, and AddPathToSelection then merges
    // nothing.
    if (!QFileInfo(folder).isDir())
        return {};
    const QString path = TPath::ExcludeTrailingPathDelimiter(Path);
    for (const QFileInfo& child : Children(folder))
    {
        const QString childPath = child.absoluteFilePath();
        if (childPath == path)
            continue;
        if (!AreAllChildrenSelected(childPath))
            return Path;
    }
    if (folder != path)
        return FindCompletedFolder(GetParentPathFromPath(folder), folder);
    return path.endsWith(u'/') ? path : path + u'/';
}

QString TQuorSelectionList::CompletePathSelected(const QString& sFQPath)
{
    return FindCompletedFolder(GetParentPathFromPath(sFQPath), sFQPath);
}

IItemIdListPtr TQuorSelectionList::CompletePIDLSelected(const IItemIdListPtr& PIDL)
{
    if (!PIDL)
        return nullptr;
    // Returns nullptr for a null PIDL; otherwise an item-id list is created from the completed
    // path.
    return TQuorItemIdList::Create(CompletePathSelected(PIDL->Path()));
}

void TQuorSelectionList::AddPathToSelection(const QString& sFQPath)
{
    // An empty path is ignored without calling the invalid-path handler.
    if (sFQPath.isEmpty())
        return;
    TWriteGuard guard(fLockObj);
    QString path = ResolveShortcut(sFQPath);
    // The handler hears about every invalid path. When fRemoveInvalidPaths is false, the path is
    // still added in its resolved but unvalidated form.
    if (!ValidatePath(path))
    {
        if (fOnInvalidPath)
            fOnInvalidPath(this, sFQPath);
        if (fRemoveInvalidPaths)
            return;
    }
    bool subItem = false;
    const TQuorSelectionState state = GetSelectionState(path, subItem);
    // A path already covered is skipped, so neither duplicates nor items below a selected folder
    // are added.
    if (state == ssChecked)
        return;
    if (state == ssGrayed)
        RemoveEntriesBelow(path);
    if (fCalculateSelectedFiles)
    {
        // A folder's size arrives later from a work item. A file's size is added at once, with an
        // unknown negative size counted as 0.
        if (IsFolderEntry(path))
            StartSizeCalculation(EntryFolder(path), false);
        else
        {
            FSize += std::max<qint64>(GetFileSizeByFind(path), 0);
            ++FFileCount;
            if (fOnCompletedCalculateFiles)
                fOnCompletedCalculateFiles();
        }
    }
    fList.append(path);
    DoChange(path);

    // A folder whose content is now completely selected becomes one entry.
    const QString plain = IsFolderEntry(path) ? EntryFolder(path) : path;
    const QString completed = TPath::ExcludeTrailingPathDelimiter(CompletePathSelected(plain));
    if (!completed.isEmpty() && !SamePath(completed, plain))
        AddPathToSelection(completed);
}

void TQuorSelectionList::RemoveEntriesBelow(const QString& Path)
{
    const QString parent = Path.endsWith(u'*') ? Path.left(Path.size() - 1) : Path;
    for (int i = static_cast<int>(fList.size()) - 1; i >= 0; --i)
        if (TQuorPathList::IsSubPathOf(parent, fList[i]))
            DeleteEntry(i, true);
}

void TQuorSelectionList::DeleteEntry(int pIndex, bool pRecalculate)
{
    // An out-of-range index does nothing, so callers can pass the -1 that indexOf returns for an
    // entry that is not there.
    if (pIndex < 0 || pIndex >= fList.size())
        return;
    const QString entry = fList[pIndex];
    // A work item with factor -1 subtracts the entry's size before the entry goes.
    if (fCalculateSelectedFiles && pRecalculate)
        StartSizeCalculation(IsFolderEntry(entry) ? EntryFolder(entry) : entry, true);
    fList.removeAt(pIndex);
    DoChange(entry);
}

QString TQuorSelectionList::SplitFolderEntry(const QString& Folder, const QString& Excluded)
{
    const QString folder = TPath::ExcludeTrailingPathDelimiter(Folder);
    const QString excluded = TPath::ExcludeTrailingPathDelimiter(Excluded);
    if (folder == excluded)
        return folder;
    for (const QFileInfo& child : Children(folder))
    {
        const QString path = child.absoluteFilePath();
        if (path == excluded)
            continue;
        const QString entry = child.isDir() ? FolderEntryOf(path) : path;
        // These appends bypass AddPathToSelection and start no size calculation. The caller keeps
        // the totals right by subtracting only the removed item.
        fList.append(entry);
        DoChange(entry);
    }
    if (fList.contains(FolderEntryOf(folder)))
        return folder;
    const QString parent = TPath::ExcludeTrailingPathDelimiter(GetParentPathFromPath(folder));
    // When the parent equals the folder, the climb has reached the top without finding a folder
    // entry, and it stops there.
    if (parent == folder)
        return folder;
    return SplitFolderEntry(parent, folder);
}

void TQuorSelectionList::RemovePathFromSelection(const QString& sFQPath)
{
    {
        TWriteGuard guard(fLockObj);
        const QString path = ResolveShortcut(sFQPath);
        bool subItem = false;
        const TQuorSelectionState state = GetPathState(path, subItem);
        QString validated = path;
        ValidatePath(validated);
        // An item covered by an ancestor splits that ancestor's entry. A checked item of its own
        // is deleted. A grayed one loses every entry below it.
        if (state == ssChecked && subItem)
        {
            const QString plain = IsFolderEntry(validated) ? EntryFolder(validated) : validated;
            const QString holder = SplitFolderEntry(GetParentPathFromPath(plain), plain);
            --FFolderCount;
            if (fCalculateSelectedFiles)
                StartSizeCalculation(plain, true);
            DeleteEntry(static_cast<int>(fList.indexOf(FolderEntryOf(holder))), false);
        }
        else if (state == ssChecked)
            DeleteEntry(static_cast<int>(fList.indexOf(validated)), true);
        else if (state == ssGrayed)
            RemoveEntriesBelow(validated);
    }
    // This runs after the lock is released. Once the list is empty, the totals reset and the
    // generation rises, so subtractions still running cannot leave stale values.
    if (Count() == 0)
        ResetTotals();
}

void TQuorSelectionList::AddPIDLToSelection(const IItemIdListPtr& PIDL)
{
    if (!PIDL)
        return;
    // The update bracket holds back the per-entry checkbox refreshes. EndUpdate then sends a
    // single refresh.
    BeginUpdate();
    AddPathToSelection(PIDL->Path());
    EndUpdate();
}

void TQuorSelectionList::RemovePIDLFromSelection(const IItemIdListPtr& PIDL)
{
    if (!PIDL)
        return;
    BeginUpdate();
    RemovePathFromSelection(PIDL->Path());
    EndUpdate();
}

void TQuorSelectionList::PathWasRenamed(const QString& pOldPath, const QString& pNewPath)
{
    const QString oldPrefix = TPath::ExcludeTrailingPathDelimiter(pOldPath) + u'/';
    for (QString& entry : fList)
    {
        if (SamePath(entry, pOldPath))
            entry = pNewPath;
        else if (entry.startsWith(oldPrefix))
            entry =
                TPath::ExcludeTrailingPathDelimiter(pNewPath) + u'/' + entry.mid(oldPrefix.size());
    }
}

void TQuorSelectionList::BeginUpdate()
{
    ++fIsUpdating;
}

void TQuorSelectionList::EndUpdate()
{
    // Only the outermost EndUpdate sends a change. Its empty path makes the owner refresh with a
    // null item.
    if (--fIsUpdating == 0)
        DoChange(QString());
}

void TQuorSelectionList::DoChange(const QString& pPath)
{
    // Any change restarts the FindNext walk from the beginning.
    ResetFindNext();
    if (fOnChange)
        fOnChange();
    // fOnChange fires on every change, even inside an update. The owner is told only when it
    // implements IQuorSelectionListParent and no update is pending.
    auto* owner = dynamic_cast<IQuorSelectionListParent*>(parent());
    if (owner && fIsUpdating == 0)
        owner->RefreshCheckboxes(
            pPath.isEmpty()
                ? nullptr
                : TQuorItemIdList::Create(IsFolderEntry(pPath) ? EntryFolder(pPath) : pPath));
}

void TQuorSelectionList::Clear()
{
    {
        TWriteGuard guard(fLockObj);
        // Entries are deleted one by one from the end, each with recalculation and a change
        // notification. The totals are then zeroed.
        while (!fList.isEmpty())
            DeleteEntry(static_cast<int>(fList.size()) - 1, true);
    }
    FSize = 0;
    FFileCount = 0;
    FFolderCount = 0;
}

void TQuorSelectionList::ResetTotals()
{
    // The generation rises first, so results from items that cannot be terminated are still
    // dropped.
    ++*fGeneration;
    CancelSizeCalculations();
    TQuorBaseSelectionList::ResetTotals();
}

void TQuorSelectionList::CancelSizeCalculations()
{
    // When no calculation was ever started, the pool is not touched.
    if (!fSizeCalculationsStarted)
        return;
    if (TWorkerThreadPool* pool = TWorkerThreadPool::Instance())
        pool->TerminateWorkItems(0, qintptr(this));
}

void TQuorSelectionList::StartSizeCalculation(const QString& RootPath, bool pSubtract)
{
    if (!fCalculateSelectedFiles)
        return;
    TWorkerThreadPool* pool = TWorkerThreadPool::Instance();
    if (!pool)
        return; // the program is ending
    auto item = std::make_shared<TQuorFolderSizeWorkItem>(RootPath, true, fFollowReparsePoint);
    // A factor of -1 makes the result subtract from the totals instead of adding to them.
    item->SetFactor(pSubtract ? -1 : 1);
    item->SetGroupTag(qintptr(this));
    // Runs on the main thread. Besides the cancellation, the generation keeps out a result of
    // before the last reset, which also holds when the list is gone by then.
    item->SetOnTerminate(
        [this, generation = int(*fGeneration), current = fGeneration](TBasicWorkItem* pSender) {
            const auto* done = static_cast<const TQuorFolderSizeWorkItem*>(pSender);
            if (done->GetStatus() == TTaskStatus::Canceled || *current != generation)
                return;
            FSize += done->Factor() * done->Size();
            FFileCount += done->Factor() * done->FileCount();
            FFolderCount += done->Factor() * done->FolderCount();
            // Results that arrive after the list has become empty, such as the subtractions queued
            // by Clear, leave the totals at zero instead of below it.
            if (Count() == 0)
            {
                FSize = 0;
                FFileCount = 0;
                FFolderCount = 0;
            }
            if (fOnCompletedCalculateFiles && !fDestroying)
                fOnCompletedCalculateFiles();
        });
    fSizeCalculationsStarted = true;
    pool->AddWorkItem(item);
}

// --- the file walk ---

void TQuorSelectionList::ResetFindNext()
{
    fWalk = TWalkState();
}

bool TQuorSelectionList::PushWalkLevel(const QString& pFolder)
{
    if (!QFileInfo(pFolder).isDir())
        return false;
    TWalkLevel level;
    level.folder = pFolder;
    for (const QFileInfo& child : Children(pFolder))
    {
        // A symlinked folder is descended only when fFollowReparsePoint is set. Every
        // non-directory is listed as a file. Only names are stored; they are joined with the
        // folder when used.
        if (child.isDir() && (fFollowReparsePoint || !child.isSymLink()))
            level.folders.append(child.fileName());
        else if (!child.isDir())
            level.files.append(child.fileName());
    }
    fWalk.stack.push_back(level);
    return true;
}

QString TQuorSelectionList::FindNext()
{
    // The first phase returns the file entries in list order. The second phase starts the list
    // again from its beginning, this time for the folder entries.
    if (!fWalk.filesDone)
    {
        while (fWalk.fi < fList.size())
        {
            const QString entry = fList[fWalk.fi++];
            if (!IsFolderEntry(entry))
                return entry;
        }
        fWalk.filesDone = true;
        fWalk.fi = 0;
    }
    // Depth-first: the current folder's files come first, then each subfolder is pushed in turn,
    // and popping a level returns to its parent. The end of the walk resets it and returns an
    // empty string, so the next call starts over.
    while (true)
    {
        if (fWalk.stack.empty())
        {
            if (fWalk.fi >= fList.size())
            {
                ResetFindNext();
                return {};
            }
            const QString entry = fList[fWalk.fi++];
            if (IsFolderEntry(entry))
                PushWalkLevel(EntryFolder(entry));
            continue;
        }
        // The indices are advanced before any push, and top is fetched again on each round of the
        // loop.
        TWalkLevel& top = fWalk.stack.back();
        if (top.fileIndex < top.files.size())
            return Join(top.folder, top.files[top.fileIndex++]);
        if (top.folderIndex < top.folders.size())
        {
            const QString next = Join(top.folder, top.folders[top.folderIndex++]);
            PushWalkLevel(next);
            continue;
        }
        fWalk.stack.pop_back();
    }
}

std::unique_ptr<TQuorPathList> TQuorSelectionList::GetListOfAllFiles()
{
    // The caller's walk position is saved and restored, so a FindNext loop already in progress
    // carries on afterwards.
    const TWalkState saved = fWalk;
    ResetFindNext();
    auto result = std::make_unique<TQuorPathList>();
    for (QString file = FindNext(); !file.isEmpty(); file = FindNext())
        result->Add(file);
    fWalk = saved;
    return result;
}

QString TQuorSelectionList::ToString() const
{
    TReadGuard guard(fLockObj);
    return fList.join(u'\n');
}

bool TQuorSelectionList::DifferentDrives() const
{
    TReadGuard guard(fLockObj);
    if (fList.isEmpty())
        return false;
    const QString first = TPath::GetDrive(fList.first());
    for (const QString& entry : fList)
        if (!SamePath(TPath::GetDrive(entry), first))
            return true;
    return false;
}

bool TQuorSelectionList::IsLocalPathSelected() const
{
    TReadGuard guard(fLockObj);
    for (const QString& entry : fList)
        if (TQuorPathList::StartsWithDriveLetter(entry))
            return true;
    return false;
}

bool TQuorSelectionList::IsUNCPathSelected() const
{
    TReadGuard guard(fLockObj);
    for (const QString& entry : fList)
        if (entry.startsWith(QLatin1String("//")))
            return true;
    return false;
}

bool TQuorSelectionList::FindFirstFile(const QString& Path, QFileInfo& FindData)
{
    FindData = QFileInfo(TPath::GetUnicodeAPICallPath(TPath::ExcludeTrailingPathDelimiter(Path)));
    // exists() follows links, so a dangling symlink is still found through isSymLink.
    return FindData.exists() || FindData.isSymLink();
}

bool TQuorSelectionList::IsFile(const QString& Path)
{
    QFileInfo info;
    // A dangling symlink is not a directory, so it counts as a file.
    return !Path.isEmpty() && FindFirstFile(Path, info) && !info.isDir();
}

bool TQuorSelectionList::IsFolder(const QString& Path)
{
    if (Path.isEmpty())
        return false;
    // Drive and share roots count as folders without a file-system check.
    if (IsDriveOrShareRoot(Path))
        return true;
    return QFileInfo(TPath::GetUnicodeAPICallPath(TPath::ExcludeTrailingPathDelimiter(Path)))
        .isDir();
}

bool TQuorSelectionList::ForceDirectories(const QString& pFullPath)
{
    if (pFullPath.isEmpty())
        throw EInvalidOperation(
            QStringLiteral("QuorForceDirectories() cannot be called with an empty path."));
    // The file-call form first: the folders of an unmounted share are never created on the local
    // disk, where "//server/share" would be "/server/share".
    const QString path =
        TPath::ExcludeTrailingPathDelimiter(TPath::GetUnicodeAPICallPath(pFullPath));
    // A path of at most one character, such as "/", has nothing to create. Missing parents are
    // created top-down by the recursion, and any failed mkdir gives false.
    if (path.size() <= 1 || QFileInfo(path).isDir())
        return true;
    const QString parent = TPath::ExcludeTrailingPathDelimiter(GetParentPathFromPath(path));
    if (parent == path || parent.isEmpty())
        return true;
    return ForceDirectories(parent) && QDir().mkdir(path);
}

bool TQuorSelectionList::CreateFile(const QString& pFullPath)
{
    QFile file(TPath::GetUnicodeAPICallPath(pFullPath));
    // Truncate empties an existing file instead of failing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.close();
    return true;
}

QString TQuorSelectionList::GetParentPathFromPath(const QString& Path)
{
    const QString path = TPath::ExcludeTrailingPathDelimiter(Path);
    const qsizetype delimiter = path.lastIndexOf(u'/');
    // The result keeps its trailing "/". For example, "/data/a.txt" gives "/data/" and "/data/"
    // gives "/". A path without any "/" gives an empty string.
    return delimiter < 0 ? QString() : path.left(delimiter + 1);
}

TQuorSelectionState TQuorSelectionList::BoolToSelectionState(bool pValue)
{
    return pValue ? ssChecked : ssUnChecked;
}

bool TQuorSelectionList::IsFolderToIgnore(const QString& name)
{
    // Only the exact names "." and ".." match.
    return name == QLatin1String(".") || name == QLatin1String("..");
}
