/*
 * Watches folders with Linux inotify and the mount table for file systems coming and going, and
 * turns what the kernel reports into shell notification events that carry paths and item-id lists.
 * AddPath, AddItemIdList and Loaded put watches into fWatches. StartWatching registers each one: a
 * kernel watch per folder, and per subfolder when recursive, recorded in two hashes that map
 * descriptors and folders to each other. ReadInotify, fired by a socket notifier, decodes the
 * events, pairs the two halves of a move by cookie, and passes each result through Report to
 * HandleShellEvent. HandleShellEvent applies the filter, the suppressions and the drive-removal
 * debounce before calling OnChange and OnChangePIDL. Changing the filter or the watch list while
 * started drops all kernel watches and registers them again.
 */
#include "system/shell/TQuorShellChangeNotifier.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"
#include "core/utils/TThread.h"
#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TQuorItemIdList.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
// IN_ONLYDIR makes inotify_add_watch fail for anything that is not a directory, so RegisterFolder
// stores no descriptor for it.
constexpr quint32 cWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                               IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_ONLYDIR;
// A whole tree below a watched folder is followed this deep at most, so that watching "/" does
// not exhaust the inotify watches.
constexpr int cMaxRecursionDepth = 8;
// Measured against fPrevTicks, which every event that gets through HandleShellEvent updates.
constexpr qint64 cDriveRemoveDebounceMs = 3000;

// The clock starts on the first call, so values count from then; only differences between two
// values are used.
qint64 MonotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QString Join(const QString& pFolder, const QString& pName)
{
    // Avoids a doubled slash when the folder is the root: "/" and "tmp" give "/tmp", while "/home"
    // and "a" give "/home/a".
    return pFolder.endsWith(u'/') ? pFolder + pName : pFolder + u'/' + pName;
}
} // namespace

// fTicks starts as MonotonicMs; SetTickSource replaces it.
TQuorShellChangeNotifier::TQuorShellChangeNotifier(QObject* pParent)
    : QObject(pParent), fTicks(&MonotonicMs)
{}

TQuorShellChangeNotifier::~TQuorShellChangeNotifier()
{
    // DeregisterAll removes the kernel watches while the inotify descriptor is still open, and it
    // closes the mount descriptor.
    DeregisterAll();
    if (fInotify >= 0)
        ::close(fInotify);
    if (fMountFd >= 0)
        ::close(fMountFd);
}

void TQuorShellChangeNotifier::SetEnabled(bool pValue)
{
    // Returns early only when the value is unchanged and watches exist; with no watches, a
    // repeated call still reaches StartWatching or StopWatching.
    if (pValue == fEnabled && !fWatches.isEmpty())
        return;
    fEnabled = pValue;
    if (fEnabled)
        StartWatching();
    else
        StopWatching();
}

void TQuorShellChangeNotifier::SetRecursive(bool pValue)
{
    if (pValue == fRecursive)
        return;
    fRecursive = pValue;
    // Only a started notifier is rebuilt: every kernel watch is dropped and each listed watch is
    // registered again with its own fRecursive.
    if (fStarted)
    {
        StopWatching();
        StartWatching();
    }
}

void TQuorShellChangeNotifier::SetEventFilter(TNotificationEvents pValue)
{
    if (pValue == fEventFilter)
        return;
    // The state is captured before StopWatching clears fStarted; reading it afterwards would never
    // restart.
    const bool started = fStarted;
    StopWatching();
    fEventFilter = pValue;
    if (started)
        StartWatching();
}

void TQuorShellChangeNotifier::Loaded()
{
    // The default Computer watch is added only when no watch exists yet; DropDefaultWatch removes
    // it once a second watch arrives.
    if (fWatches.isEmpty() && fRecursive)
    {
        fDefaultItemIdList = TQuorItemIdList::CreateForSpecialFolder(SF_DRIVES, true);
        AddWatch(fDefaultItemIdList, true, fDefaultItemIdList->DisplayPath(), fEventFilter);
    }
    StartWatching();
}

void TQuorShellChangeNotifier::AddPath(const QString& pPath)
{
    // A path already listed by display path is ignored.
    if (Directories().contains(pPath))
        return;
    const IItemIdListPtr list = TQuorItemIdList::Create(pPath);
    if (list->IsInvalid())
        return;
    // An empty path always gives a recursive watch; any other path follows Recursive.
    AddWatch(list, pPath.isEmpty() ? true : fRecursive, pPath, fEventFilter);
}

void TQuorShellChangeNotifier::RemovePath(const QString& pPath)
{
    for (qsizetype i = 0; i < fWatches.size(); ++i)
        if (fWatches[i].fPath == pPath)
        {
            fWatches.removeAt(i);
            if (fStarted)
            {
                StopWatching();
                StartWatching();
            }
            return;
        }
}

void TQuorShellChangeNotifier::AddItemIdList(const IItemIdListPtr& pItemIdList, bool pRecursive,
                                             TNotificationEvents pEventFilter)
{
    if (!pItemIdList)
        throw EInvalidArgument(QStringLiteral("TQuorShellChangeNotifier.AddItemIdList(): "
                                              "Parameter pItemIdList must not be nil."));
    // An invalid list is silently skipped, whereas a null one throws.
    if (pItemIdList->IsInvalid())
        return;
    AddWatch(pItemIdList, pRecursive, pItemIdList->DisplayPath(),
             pEventFilter == 0 ? fEventFilter : pEventFilter);
}

void TQuorShellChangeNotifier::AddItemIdList(const IItemIdListPtr& pItemIdList,
                                             TNotificationEvents pEventFilter)
{
    AddItemIdList(pItemIdList, fRecursive, pEventFilter);
}

void TQuorShellChangeNotifier::SetPIDL(const IItemIdListPtr& pItemIdList)
{
    AddItemIdList(pItemIdList, fRecursive, fEventFilter);
}

void TQuorShellChangeNotifier::RemoveItemIdList(const IItemIdListPtr& pItemIdList)
{
    // The list is matched by display comparison, as in FindWatch.
    const int index = FindWatch(pItemIdList);
    if (index < 0)
        return;
    fWatches.removeAt(index);
    if (fStarted)
    {
        StopWatching();
        StartWatching();
    }
}

void TQuorShellChangeNotifier::Clear()
{
    StopWatching();
    fWatches.clear();
    // Forgetting the default list lets a later Loaded add the Computer watch again.
    fDefaultItemIdList.reset();
    if (fEnabled)
        StartWatching();
}

int TQuorShellChangeNotifier::FindWatch(const IItemIdListPtr& pList) const
{
    for (qsizetype i = 0; i < fWatches.size(); ++i)
        if (fWatches[i].fList->Equals(pList, ilcDisplay))
            return static_cast<int>(i);
    return -1;
}

void TQuorShellChangeNotifier::AddWatch(const IItemIdListPtr& pList, bool pRecursive,
                                        const QString& pPath, TNotificationEvents pFilter)
{
    if (FindWatch(pList) < 0)
    {
        TWatch watch;
        watch.fList = pList;
        watch.fPath = pPath;
        watch.fRecursive = pRecursive;
        watch.fFilter = pFilter;
        // Watches on the drives folder or on a root-depth list follow the mount table.
        watch.fComputer = pList->IsSpecialFolder(SF_DRIVES) || pList->Depth() == 0;
        fWatches.append(watch);
        // A watch is registered at once only while running; otherwise StartWatching registers it
        // later.
        if (fStarted && fEnabled)
            RegisterWatch(fWatches.last());
    }
    // Runs even when the list was already watched, so the default watch is dropped as soon as the
    // count reaches two.
    DropDefaultWatch();
}

void TQuorShellChangeNotifier::DropDefaultWatch()
{
    // Two watches while the default is set means the default plus the first other watch. For
    // example, Loaded adds Computer, AddPath("/home") makes two, and Computer is removed, leaving
    // only /home.
    if (fWatches.size() != 2 || !fDefaultItemIdList)
        return;
    const int index = FindWatch(fDefaultItemIdList);
    fDefaultItemIdList.reset();
    if (index >= 0)
    {
        fWatches.removeAt(index);
        if (fStarted)
        {
            StopWatching();
            StartWatching();
        }
    }
}

QStringList TQuorShellChangeNotifier::Directories() const
{
    QStringList result;
    for (const TWatch& watch : fWatches)
        if (!watch.fPath.isEmpty() || watch.fComputer)
            result.append(watch.fPath);
    return result;
}

bool TQuorShellChangeNotifier::IsWatching() const
{
    // Needs at least one live kernel folder watch; a notifier that follows only the mount table
    // reports false.
    return fStarted && !fFolderOfDescriptor.isEmpty();
}

void TQuorShellChangeNotifier::StartWatching()
{
    if (!fEnabled)
        return;
    // Watches that are already registered are skipped. While disabled, the method returns before
    // this point and fStarted stays false.
    for (TWatch& watch : fWatches)
        if (!watch.fRegistered)
            RegisterWatch(watch);
    fStarted = true;
}

void TQuorShellChangeNotifier::StopWatching()
{
    DeregisterAll();
    fStarted = false;
}

void TQuorShellChangeNotifier::DeregisterAll()
{
    // The kernel queues IN_IGNORED for each removed watch; because the maps are cleared below,
    // ReadInotify finds no folder for those events and skips them.
    if (fInotify >= 0)
        for (auto it = fFolderOfDescriptor.constBegin(); it != fFolderOfDescriptor.constEnd(); ++it)
            ::inotify_rm_watch(fInotify, it.key());
    fFolderOfDescriptor.clear();
    fDescriptorOfFolder.clear();
    fFolderRecursive.clear();
    // Half-finished moves are discarded without being reported.
    fPendingMoves.clear();
    for (TWatch& watch : fWatches)
        watch.fRegistered = false;
    // The socket notifier is deleted before its descriptor is closed.
    delete fMountNotifier;
    fMountNotifier = nullptr;
    if (fMountFd >= 0)
        ::close(fMountFd);
    fMountFd = -1;
}

void TQuorShellChangeNotifier::RegisterWatch(TWatch& pWatch)
{
    if (!pWatch.fList || pWatch.fList->IsInvalid())
        return;
    if (pWatch.fComputer)
    {
        // All Computer watches share one mount-table notifier; the snapshot taken here is the
        // baseline CheckMounts compares against.
        if (!fMountNotifier)
        {
            fKnownMounts.clear();
            for (const TMountEntry& entry : TMountTable::Entries())
                fKnownMounts.append(entry.fMountPoint);
            // The kernel marks the mount table exceptional whenever a file system comes or goes.
            fMountFd = ::open(QFile::encodeName(TMountTable::SourceFile()).constData(),
                              O_RDONLY | O_CLOEXEC);
            if (fMountFd >= 0)
            {
                fMountNotifier = new QSocketNotifier(fMountFd, QSocketNotifier::Exception, this);
                connect(fMountNotifier, &QSocketNotifier::activated, this,
                        &TQuorShellChangeNotifier::CheckMounts);
            }
        }
        pWatch.fRegistered = true;
        // A deeper Computer watch needs only the mount table; a root-depth list also gets an
        // inotify watch on its path.
        if (pWatch.fList->Depth() > 0)
            return;
    }
    QString path = pWatch.fList->Path();
    // Network paths starting with "//" are mapped to a local mount point; an empty result means no
    // folder can be watched.
    if (path.startsWith(QLatin1String("//")))
        path = TMountTable::NetworkToLocal(path);
    if (path.isEmpty())
    {
        pWatch.fRegistered = pWatch.fComputer;
        return;
    }
    if (fInotify < 0)
    {
        // Non-blocking mode lets ReadInotify's loop end when read fails because no events are
        // left.
        fInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fInotify < 0)
            return; // listed only; tried again at the next start
        fInotifyNotifier = new QSocketNotifier(fInotify, QSocketNotifier::Read, this);
        connect(fInotifyNotifier, &QSocketNotifier::activated, this,
                &TQuorShellChangeNotifier::ReadInotify);
    }
    RegisterFolder(path, pWatch.fRecursive);
    // The watch counts as registered only if its top folder got a descriptor.
    pWatch.fRegistered = fDescriptorOfFolder.contains(path);
}

void TQuorShellChangeNotifier::RegisterFolder(const QString& pFolder, bool pRecursive, int pDepth)
{
    // An already watched folder ends the descent here, so one registered earlier as non-recursive
    // keeps that setting.
    if (fDescriptorOfFolder.contains(pFolder))
        return;
    const int descriptor =
        ::inotify_add_watch(fInotify, QFile::encodeName(pFolder).constData(), cWatchMask);
    if (descriptor < 0)
        return;
    fFolderOfDescriptor.insert(descriptor, pFolder);
    fDescriptorOfFolder.insert(pFolder, descriptor);
    // ReadInotify consults this value to decide whether folders created under this one get watches
    // of their own.
    fFolderRecursive.insert(pFolder, pRecursive);
    // The top folder has depth 0, so a folder at depth 8 is still watched but its subfolders are
    // not: nine levels in all.
    if (!pRecursive || pDepth >= cMaxRecursionDepth)
        return;
    QDir dir(pFolder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
    {
        const QString sub = Join(pFolder, name);
        // Symlinked folders are not followed, which keeps loops and trees outside the watched one
        // out.
        if (!QFileInfo(sub).isSymLink())
            RegisterFolder(sub, true, pDepth + 1);
    }
}

void TQuorShellChangeNotifier::ForgetFolderTree(const QString& pFolder)
{
    // The watches of a moved folder and of everything below it still carry the old paths.
    const QString prefix = pFolder + u'/';
    for (auto it = fDescriptorOfFolder.begin(); it != fDescriptorOfFolder.end();)
        if (it.key() == pFolder || it.key().startsWith(prefix))
        {
            ::inotify_rm_watch(fInotify, it.value());
            fFolderOfDescriptor.remove(it.value());
            // erase returns the next iterator, so the loop advances only in the else branch.
            it = fDescriptorOfFolder.erase(it);
        }
        else
            ++it;
}

void TQuorShellChangeNotifier::RegisterNewFolder(const QString& pFolder)
{
    // Registers the new folder and its subtree starting at depth 0; the entries are then reported
    // as creates.
    RegisterFolder(pFolder, true);
    // What was put into the folder before its watch existed would otherwise never be reported.
    QDir dir(pFolder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
    {
        // A symlinked folder is reported as a file and is not entered.
        Report(entry.isDir() && !entry.isSymLink() ? neFolderCreate : neFileCreate,
               entry.filePath());
        if (entry.isDir() && !entry.isSymLink())
            RegisterNewFolder(entry.filePath());
    }
}

void TQuorShellChangeNotifier::ReadInotify()
{
    // The buffer is aligned for inotify_event; the kernel fills it only with whole events.
    alignas(inotify_event) char buffer[16384];
    for (;;)
    {
        const ssize_t length = ::read(fInotify, buffer, sizeof buffer);
        // Zero or a failed read, including when nothing is left in the queue, ends the loop.
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Each record is the fixed header followed by len bytes of NUL-padded name; adding
            // both reaches the next record.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const QString folder = fFolderOfDescriptor.value(event->wd);
            // Descriptors already dropped, for example by ForgetFolderTree or DeregisterAll, map
            // to no folder and their events are skipped.
            if (folder.isEmpty())
                continue;
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            const QString path = name.isEmpty() ? folder : Join(folder, name);
            const bool isFolder = event->mask & IN_ISDIR;
            // Only the mapping is removed here; the deletion itself is reported through the
            // parent's IN_DELETE when the parent is watched.
            if (event->mask & (IN_DELETE_SELF | IN_IGNORED))
            {
                fFolderOfDescriptor.remove(event->wd);
                fDescriptorOfFolder.remove(folder);
                continue;
            }
            if (event->mask & IN_CREATE)
            {
                Report(isFolder ? neFolderCreate : neFileCreate, path);
                // Under a recursive parent the new folder gets watches, and anything written into
                // it before the watch existed is reported.
                if (isFolder && fFolderRecursive.value(folder))
                    RegisterNewFolder(path);
            }
            else if (event->mask & IN_DELETE)
                Report(isFolder ? neFolderDelete : neFileDelete, path);
            else if (event->mask & IN_MOVED_FROM)
                fPendingMoves.append({event->cookie, path, isFolder});
            else if (event->mask & IN_MOVED_TO)
            {
                // A MOVED_TO is paired with a MOVED_FROM that has the same cookie and was read
                // earlier in this call; the pair becomes one rename.
                bool paired = false;
                for (qsizetype i = 0; i < fPendingMoves.size(); ++i)
                    if (fPendingMoves[i].fCookie == event->cookie)
                    {
                        const QString from = fPendingMoves.takeAt(i).fPath;
                        // A descriptor for the source means the moved folder was watched. Its
                        // watches still carry old paths, so they are dropped and the tree is
                        // registered again. For example, renaming /w/a to /w/b forgets /w/a and
                        // /w/a/x, then registers /w/b and /w/b/x.
                        const int old = isFolder ? fDescriptorOfFolder.value(from, -1) : -1;
                        if (old >= 0)
                            ForgetFolderTree(from);
                        Report(isFolder ? neFolderRename : neFileRename, from, path);
                        if (isFolder && fFolderRecursive.value(folder))
                        {
                            // A folder watched before needs no create reports for its contents; an
                            // unwatched one gets RegisterNewFolder, which reports them.
                            if (old >= 0)
                                RegisterFolder(path, true);
                            else
                                RegisterNewFolder(path);
                        }
                        paired = true;
                        break;
                    }
                // A MOVED_TO without its other half came from outside the watched folders and
                // counts as a creation.
                if (!paired)
                {
                    Report(isFolder ? neFolderCreate : neFileCreate, path);
                    if (isFolder && fFolderRecursive.value(folder))
                        RegisterNewFolder(path);
                }
            }
            else if (event->mask & IN_CLOSE_WRITE)
                Report(neFileChange, path);
            else if (event->mask & IN_ATTRIB)
                Report(isFolder || name.isEmpty() ? neFileChange : neAttributesChange, path);
        }
    }
    // Runs after the queue is drained, so any MOVED_FROM still unpaired becomes a deletion.
    FlushPendingMoves();
}

void TQuorShellChangeNotifier::FlushPendingMoves()
{
    // A move whose other half did not come left the watched folders: for us it is a deletion.
    const QList<TPendingMove> moves = std::exchange(fPendingMoves, {});
    for (const TPendingMove& move : moves)
        Report(move.fFolder ? neFolderDelete : neFileDelete, move.fPath);
}

void TQuorShellChangeNotifier::Report(TNotificationEvent pEvent, const QString& pPath1,
                                      const QString& pPath2)
{
    // An empty second path becomes the invalid list, as used for events that involve a single
    // object.
    HandleShellEvent(pEvent, TQuorItemIdList::Create(pPath1),
                     pPath2.isEmpty() ? TQuorItemIdList::InvalidList()
                                      : TQuorItemIdList::Create(pPath2));
}

void TQuorShellChangeNotifier::CheckMounts()
{
    QStringList current;
    for (const TMountEntry& entry : TMountTable::Entries())
        current.append(entry.fMountPoint);
    // Diffs in both directions. For example, before [/, /mnt/a] and now [/, /mnt/b] gives
    // neDriveAdd for /mnt/b and neDriveRemove for /mnt/a.
    const QStringList before = std::exchange(fKnownMounts, current);
    for (const QString& mount : current)
        if (!before.contains(mount))
            Report(neDriveAdd, mount);
    for (const QString& mount : before)
        if (!current.contains(mount))
            // The mount point is named by its text: after unmounting nothing need be there.
            HandleShellEvent(
                neDriveRemove,
                std::make_shared<TQuorItemIdList>(TNamespaceProvider::ChainOfPath(mount)),
                TQuorItemIdList::InvalidList());
}

void TQuorShellChangeNotifier::HandleShellEvent(TNotificationEvent pEvent,
                                                const IItemIdListPtr& pPidl1,
                                                const IItemIdListPtr& pPidl2)
{
    // The filter is tested against the incoming event, before any conversion below.
    if (!fEnabled || !(fEventFilter & NotificationEvent(pEvent)))
        return;
    const IItemIdListPtr pidl1 = pPidl1 ? pPidl1 : TQuorItemIdList::InvalidList();
    const IItemIdListPtr pidl2 = pPidl2 ? pPidl2 : TQuorItemIdList::InvalidList();
    TNotificationEvent event = pEvent;
    // A rename to the same display name is dropped unless it is a drive or share root.
    if (event == neFolderRename && !IsDriveOrShareRoot(pidl1->Path()) &&
        pidl1->CompareTo(pidl2, ilcDisplay) == 0)
        return;
    // A change on a directory becomes neFolderUpdate and needs that filter bit as well. For
    // example, IN_ATTRIB on a watched folder itself arrives with an empty name, becomes
    // neFileChange, and ends here.
    if (event == neFileChange && QFileInfo(pidl1->Path()).isDir())
    {
        if (!(fEventFilter & NotificationEvent(neFolderUpdate)))
            return;
        event = neFolderUpdate;
    }
    const qint64 now = fTicks();
    // Example: a removal of /mnt/a reported at t=1000 makes a repeat at t=2500 dropped. A dropped
    // event does not update fPrevTicks, so a repeat at t=4100 passes. Any other event in between
    // resets the stored list.
    if (event == neDriveRemove && fLastDriveRemoveItemIdList && pidl1->Depth() > 0 &&
        fLastDriveRemoveItemIdList->Equals(pidl1, ilcDisplay) &&
        now - fPrevTicks < cDriveRemoveDebounceMs)
        return;
    fPrevEvent = event;
    fPrevTicks = now;
    if (event == neDriveRemove)
        fLastDriveRemoveItemIdList = pidl1;
    else
        fLastDriveRemoveItemIdList.reset();
    // OnChange is called only after both lists are reloaded and only when the first path is not
    // empty; association and image-list events never reach it, but OnChangePIDL gets every event.
    if (OnChange && event != neAssociationChange && event != neImageListChange)
    {
        pidl1->Reload();
        pidl2->Reload();
        const QString path1 = pidl1->Path();
        if (!path1.isEmpty())
            DoChange(event, path1, pidl2->Path());
    }
    if (OnChangePIDL)
        OnChangePIDL(this, event, pidl1, pidl2);
}

// Virtual hook through which HandleShellEvent reaches OnChange; a subclass can override it.
void TQuorShellChangeNotifier::DoChange(TNotificationEvent pEvent, const QString& pPath1,
                                        const QString& pPath2)
{
    if (OnChange)
        OnChange(this, pEvent, pPath1, pPath2);
}

void TQuorShellChangeNotifier::PostFoundObject(const QPointer<TQuorShellChangeNotifier>& pNotifier,
                                               const IItemIdListPtr& pItemIdList,
                                               TNotificationEvent pEvent)
{
    // The guarded pointer is captured by value and tested only when the lambda runs on the
    // notifier's thread.
    auto deliver = [pNotifier, pItemIdList, pEvent] {
        if (pNotifier && pNotifier->OnChangePIDL)
            pNotifier->OnChangePIDL(pNotifier, pEvent, pItemIdList,
                                    TQuorItemIdList::InvalidList());
    };
    if (TThread::IsMainThread())
        deliver();
    else
        TThread::Synchronize(deliver);
}
