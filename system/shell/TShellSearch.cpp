/*
 * Runs the name searches behind search-results folders. Start creates a TShellSearch on the main
 * thread, gives it a work item that holds it only weakly, records it in a process-wide registry
 * capped at cMaxSearches and queues the item on the worker pool. The item walks the scope depth
 * first, appends hits under its own lock and posts HitsFound and Finished through TThread::Queue,
 * so the search object is only touched on the main thread. Stop, StopAll and eviction from the
 * registry end a walk through Terminate.
 */
#include "system/shell/TShellSearch.h"

#include "core/utils/StringUtils.h"
#include "core/utils/TThread.h"
#include "system/pool/TBasicWorkItem.h"
#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/ShellApi.h"
#include "system/shell/TNamespaceProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QSet>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using K = TNamespaceItemKind;

namespace
{
// A search that nobody stopped still gives way to newer ones, so that finished walks do not pile
// up their hits.
constexpr qsizetype cMaxSearches = 4;
// A burst of hits that ends within this interval is reported only with the next hit or the final
// announcement.
constexpr qint64 cAnnounceIntervalMs = 200;

// The last element is the results folder; its name is the query the work item splits into terms.
// An empty chain is no results folder.
bool IsResultsFolder(const TItemIdChain& pFolder)
{
    return !pFolder.isEmpty() && pFolder.last().fKind == K::SearchResults;
}

// The kernel's views of processes, devices and drivers: endless, or harmful to read.
bool IsPseudoFolder(const QString& pPath)
{
    // Matches the root or a path below it, not a sibling sharing the prefix: /proc and /proc/1
    // match, /process does not.
    for (const QLatin1String root :
         {QLatin1String("/proc"), QLatin1String("/sys"), QLatin1String("/dev")})
        if (pPath == root || (pPath.startsWith(root) && pPath.at(root.size()) == u'/'))
            return true;
    return false;
}

QString Joined(const QString& pFolder, const QString& pName)
{
    // Avoids a double slash below the root: Joined("/", "etc") gives "/etc".
    return pFolder.endsWith(u'/') ? pFolder + pName : pFolder + u'/' + pName;
}

struct TRegistry
{
    QMutex lock;
    // Start appends at the back and evicts from the front.
    QList<std::shared_ptr<TShellSearch>> searches; // oldest first
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}
} // namespace

// Walks the scope of a search on a worker and keeps the hits.
class TShellSearchWorkItem : public TBasicWorkItem
{
public:
    // The search is held weakly, so a queued or running item never keeps it alive.
    TShellSearchWorkItem(const TItemIdChain& pFolder, std::weak_ptr<TShellSearch> pSearch)
        : fFolder(pFolder), fTerms(TShellSearch::QueryTerms(pFolder.last().fName)),
          fSearch(std::move(pSearch))
    {}

    void DoWork() override;
    void Terminate() override
    {
        // Kept apart from the pool's cancel flag so IsStopped can report a stop asked through the
        // search.
        fStopped = true;
        TBasicWorkItem::Terminate();
    }

    QList<TShellSearch::THit> Hits() const
    {
        QMutexLocker lock(&fLock);
        return fHits;
    }
    bool Stopped() const { return fStopped.load(); }
    bool Finished() const { return fFinished.load(); }

private:
    bool Canceled() const { return fStopped.load() || CheckCanceled(); }
    void Walk(const QString& pRoot, bool pTestRoot);
    // Marks a folder as entered; false when it was entered before.
    bool Enter(const struct stat& pStatus);
    void AddHit(const QString& pPath, bool pIsFolder);
    void Announce(bool pFinal);

    const TItemIdChain fFolder;
    const QStringList fTerms;
    const std::weak_ptr<TShellSearch> fSearch;
    mutable QMutex fLock;
    QList<TShellSearch::THit> fHits;
    QSet<QPair<quint64, quint64>> fEntered;
    // fSinceAnnounce, fAnnouncePending and fEntered are touched only by the worker running DoWork,
    // so unlike fHits they need no lock.
    QElapsedTimer fSinceAnnounce;
    bool fAnnouncePending = false;
    std::atomic<bool> fStopped{false};
    std::atomic<bool> fFinished{false};
};

void TShellSearchWorkItem::DoWork()
{
    fSinceAnnounce.start();
    // The chain without its results element: the folder the search was started from.
    const TItemIdChain scope = fFolder.first(fFolder.size() - 1);
    // An empty query walks nothing but still ends with the final announcement below.
    if (!fTerms.isEmpty())
    {
        const QString local = TNamespaceProvider::LocalFolderOf(scope);
        if (!local.isEmpty())
            Walk(local, false);
        else if (scope.size() == 1 && scope[0].fKind == K::Computer)
            Walk(QStringLiteral("/"), false);
        else
            // Virtual folders (recent files, quick access): their objects and what lies below.
            for (const TItemIdChain& child : TNamespaceProvider::Children(scope))
            {
                const QString path = TNamespaceProvider::LocalFolderOf(child);
                if (!path.isEmpty() && !Canceled())
                    Walk(path, true);
            }
    }
    // A cancelled walk is not reported finished even though DoWork has returned.
    fFinished = !Canceled();
    Announce(true);
}

bool TShellSearchWorkItem::Enter(const struct stat& pStatus)
{
    // Device and inode name a folder whatever path leads to it, so link loops and bind mounts are
    // entered once.
    const QPair<quint64, quint64> key(static_cast<quint64>(pStatus.st_dev),
                                      static_cast<quint64>(pStatus.st_ino));
    if (fEntered.contains(key))
        return false;
    fEntered.insert(key);
    return true;
}

void TShellSearchWorkItem::Walk(const QString& pRoot, bool pTestRoot)
{
    struct stat status
    {
    };
    // stat follows links, so a root that links to a folder is walked; a root that cannot be read
    // is treated as a file.
    const bool isFolder =
        ::stat(QFile::encodeName(pRoot).constData(), &status) == 0 && S_ISDIR(status.st_mode);
    // Only children of virtual folders test the root itself; a local scope's own folder is never a
    // hit.
    if (pTestRoot && TShellSearch::NameMatches(pRoot.section(u'/', -1), fTerms))
        AddHit(pRoot, isFolder);
    if (!isFolder || IsPseudoFolder(pRoot) || !Enter(status))
        return;
    QStringList pending{pRoot};
    while (!pending.isEmpty() && !Canceled())
    {
        // pending is a stack: a folder listing a then b pushes b then a, so a and everything below
        // it come before b.
        const QString folder = pending.takeLast();
        DIR* directory = ::opendir(QFile::encodeName(folder).constData());
        if (!directory)
            continue; // unreadable folders are passed over, as a user could not open them either
        const int folderFd = ::dirfd(directory);
        QStringList below;
        while (const dirent* item = ::readdir(directory))
        {
            // Breaking out still closes the directory below.
            if (Canceled())
                break;
            const char* rawName = item->d_name;
            // Skips "." and "..".
            if (rawName[0] == '.' && (rawName[1] == 0 || (rawName[1] == '.' && rawName[2] == 0)))
                continue;
            const QString name = QFile::decodeName(rawName);
            const QString path = Joined(folder, name);
            bool entryIsFolder = item->d_type == DT_DIR;
            const bool link = item->d_type == DT_LNK;
            const bool unknown = item->d_type == DT_UNKNOWN;
            struct stat target
            {
            };
            // Links and file systems without entry types need the status of what they name.
            const bool targetKnown =
                (link || unknown || entryIsFolder) && ::fstatat(folderFd, rawName, &target, 0) == 0;
            // A dangling link or unreadable entry becomes a file: it can still be a hit but is
            // never entered.
            if (link || unknown)
                entryIsFolder = targetKnown && S_ISDIR(target.st_mode);
            if (TShellSearch::NameMatches(name, fTerms))
                AddHit(path, entryIsFolder);
            if (!entryIsFolder || !targetKnown || IsPseudoFolder(path))
                continue;
            if (link)
            {
                char resolved[PATH_MAX];
                // The resolved target is checked as well, so a link elsewhere that leads into
                // /proc, /sys or /dev is not followed.
                if (!::realpath(QFile::encodeName(path).constData(), resolved) ||
                    IsPseudoFolder(QFile::decodeName(resolved)))
                    continue;
            }
            // Marking at discovery queues a folder reached twice in one listing only once.
            if (Enter(target))
                below.append(path);
        }
        ::closedir(directory);
        // Depth first, in the order the folder lists them.
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            pending.append(*it);
    }
}

void TShellSearchWorkItem::AddHit(const QString& pPath, bool pIsFolder)
{
    {
        // Hits() on the main thread copies the list under the same lock.
        QMutexLocker lock(&fLock);
        fHits.append(TShellSearch::THit{pPath, pIsFolder});
    }
    fAnnouncePending = true;
    if (fSinceAnnounce.elapsed() >= cAnnounceIntervalMs)
        Announce(false);
}

void TShellSearchWorkItem::Announce(bool pFinal)
{
    // An interim call with nothing new posts nothing; the final call always posts.
    if (!pFinal && !fAnnouncePending)
        return;
    // A final announcement with no new hits emits only Finished.
    const bool hits = fAnnouncePending;
    fAnnouncePending = false;
    fSinceAnnounce.restart();
    // The search is only ever touched on the main thread, where it lives and is released.
    TThread::Queue([search = fSearch, hits, pFinal] {
        // A search released or stopped meanwhile gets no signals.
        const std::shared_ptr<TShellSearch> alive = search.lock();
        if (!alive || alive->IsStopped())
            return;
        if (hits)
            emit alive->HitsFound();
        if (pFinal)
            emit alive->Finished();
    });
}

TShellSearch::TShellSearch(const TItemIdChain& pFolder) : fFolder(pFolder) {}

TShellSearch::~TShellSearch()
{
    // The item may run on until it sees the stop, but holds the search only weakly.
    Cancel();
}

void TShellSearch::Cancel()
{
    if (fWorkItem)
        fWorkItem->Terminate();
}

std::shared_ptr<TShellSearch> TShellSearch::Find(const TItemIdChain& pFolder)
{
    TRegistry& registry = Registry();
    QMutexLocker lock(&registry.lock);
    // The whole chain is compared, so the same scope with another query is another search.
    for (const std::shared_ptr<TShellSearch>& search : registry.searches)
        if (search->fFolder == pFolder)
            return search;
    return nullptr;
}

std::shared_ptr<TShellSearch> TShellSearch::Start(const TItemIdChain& pFolder, bool pRestart)
{
    if (!IsResultsFolder(pFolder))
        return nullptr;
    // Restarting makes a new search object; holders of the old one keep its hits collected so far.
    if (pRestart)
        Stop(pFolder);
    else if (std::shared_ptr<TShellSearch> known = Find(pFolder))
        return known;
    // Built with new because the constructor is private to make_shared.
    std::shared_ptr<TShellSearch> search(new TShellSearch(pFolder));
    // Its signals are for the main thread, whichever thread first listed the folder.
    if (QCoreApplication* application = QCoreApplication::instance())
        search->moveToThread(application->thread());
    // Set before the search enters the registry, so a Cancel from any thread finds the item.
    search->fWorkItem = std::make_shared<TShellSearchWorkItem>(pFolder, search);
    QList<std::shared_ptr<TShellSearch>> dropped;
    {
        TRegistry& registry = Registry();
        QMutexLocker lock(&registry.lock);
        registry.searches.append(search);
        // With four registered, a fifth start evicts the oldest; eviction is cancelled after the
        // lock is released.
        while (registry.searches.size() > cMaxSearches)
            dropped.append(registry.searches.takeFirst());
    }
    for (const std::shared_ptr<TShellSearch>& old : dropped)
        old->Cancel();
    // Queued only after registration, so Find already returns the search while it runs.
    TWorkerThreadPool::Instance()->AddWorkItem(search->fWorkItem);
    return search;
}

void TShellSearch::Stop(const TItemIdChain& pFolder)
{
    std::shared_ptr<TShellSearch> stopped;
    {
        TRegistry& registry = Registry();
        QMutexLocker lock(&registry.lock);
        for (qsizetype i = 0; i < registry.searches.size(); ++i)
            if (registry.searches[i]->fFolder == pFolder)
            {
                // Only the first match is removed.
                stopped = registry.searches.takeAt(i);
                break;
            }
    }
    if (stopped)
        stopped->Cancel();
}

void TShellSearch::StopAll()
{
    QList<std::shared_ptr<TShellSearch>> stopped;
    {
        TRegistry& registry = Registry();
        QMutexLocker lock(&registry.lock);
        // The registry is emptied under the lock; the walks are cancelled outside it.
        stopped.swap(registry.searches);
    }
    for (const std::shared_ptr<TShellSearch>& search : stopped)
        search->Cancel();
}

QList<TShellSearch::THit> TShellSearch::Hits() const
{
    return fWorkItem ? fWorkItem->Hits() : QList<THit>();
}

bool TShellSearch::IsFinished() const
{
    return fWorkItem && fWorkItem->Finished();
}

bool TShellSearch::IsStopped() const
{
    // A search with no work item counts as stopped.
    return !fWorkItem || fWorkItem->Stopped();
}

QStringList TShellSearch::QueryTerms(const QString& pQuery)
{
    QStringList terms = SplitOutsideQuotes(pQuery.simplified(), u' ', false);
    // Empty terms are dropped, so a blank query gives an empty list.
    terms.removeAll(QString());
    return terms;
}

bool TShellSearch::NameMatches(const QString& pName, const QStringList& pTerms)
{
    // No terms match nothing, so an empty query finds nothing.
    if (pTerms.isEmpty())
        return false;
    for (const QString& term : pTerms)
    {
        const bool mask = term.contains(u'*') || term.contains(u'?');
        // Example: terms "rep" and "*.txt" match "Report.txt" but not "report.pdf"; the first
        // failing term ends the test.
        if (mask ? !PathMatchSpec(pName, term) : !pName.contains(term, Qt::CaseInsensitive))
            return false;
    }
    return true;
}
