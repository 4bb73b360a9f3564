// The program's own folders and the special folders, and placeholders for them in stored paths.
#include "core/paths/TPath.h"

#include "core/log/TApplicationHelper.h"
#include "core/log/TExceptionLogUtils.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TUNCPathCache.h"
#include "core/utils/IShellServices.h"
#include "core/utils/PlatformApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

namespace
{
// Function-local static, built on first call: the maker's folder name placed between a special
// folder and the product name by GetProductPathForSpecialFolder and GetAppDataPath.
const QString& MakerFolder()
{
    static const QString name = QStringLiteral("QUOR Software");
    return name;
}

struct TSpecialFolderState
{
    QMutex lock;
    QString appDataPath;
    bool hasAppDataPath = false;
    bool hasLists = false;
    QMap<QString, QString> nameByPath; // sorted by path
    QString executingModuleDir;        // empty: the executable's own folder
};

// The single instance is created on first use, so every caller of this module works on the same
// lock and caches.
TSpecialFolderState& State()
{
    static TSpecialFolderState state;
    return state;
}

// The title the crash-report configuration works with, so that its bug report and the product
// folders agree.
QString ProductTitle()
{
    return TExceptionLogUtils::GetProductName();
}

// Creates the folder and its missing parents readable by the owner only: the product folders
// hold the options, the database and logs, which concern nobody else.
void ForceOwnerOnlyFolder(const QString& pFolder)
{
    // A folder that already exists is left as it is, and its permissions are not changed.
    if (QFileInfo(pFolder).isDir())
        return;
    // Walks upward and collects every missing ancestor, parents first, because mkdir makes only
    // one level. For example, if only "/home/u/.config" exists, the list becomes ".../QUOR
    // Software" and then ".../QUOR Software/App". cleanPath drops the trailing "/", so that path()
    // climbs one real level.
    QStringList missing;
    QString current = QDir::cleanPath(pFolder);
    while (!current.isEmpty() && current != QLatin1String("/") && !QFileInfo::exists(current))
    {
        missing.prepend(current);
        current = QFileInfo(current).path();
    }
    for (const QString& folder : missing)
        ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU); // a failure is ignored
}

// Must be called while holding the state lock. It fills the map once per reset, over every folder
// value from 0 to QuorShellFolderCount - 1.
void FillSpecialFolderLists(TSpecialFolderState& pState)
{
    if (pState.hasLists)
        return;
    for (int value = 0; value < QuorShellFolderCount; ++value)
    {
        const auto folder = static_cast<TQuorShellFolder>(value);
        const QString path = GetSpecialFolderPath(folder);
        // A path shared by several folders keeps the name of the highest one.
        if (!path.isEmpty())
            pState.nameByPath.insert(path, QuorShellFolderName(folder));
    }
    // The flag is set even when no folder had a path, so that an empty map is not rebuilt on every
    // call.
    pState.hasLists = true;
}
} // namespace

QString TPath::GetProductPathForSpecialFolder(TQuorShellFolder pFolder, const QString& pAppName,
                                              bool pForceDirectories)
{
    QString result = GetSpecialFolderPath(pFolder);
    if (result.isEmpty())
        return {};
    // Only the application-data and program folders are shared by makers; documents are not.
    static const QList<TQuorShellFolder> makerFolders = {SF_APPDATA,
                                                         SF_COMMON_APPDATA,
                                                         SF_LOCAL_APPDATA,
                                                         SF_PROGRAM_FILES,
                                                         SF_PROGRAM_FILES_COMMON,
                                                         SF_PROGRAM_FILESX86,
                                                         SF_PROGRAM_FILES_COMMONX86};
    // Combine with a rooted base also resolves "." and ".." in the joined parts.
    if (makerFolders.contains(pFolder))
        result = Combine(result, MakerFolder());
    // The literal "APPLICATION.TITLE" asks for the crash-report product title. An empty product
    // name leaves the result at the maker or special folder.
    const QString product =
        pAppName == QLatin1String("APPLICATION.TITLE") ? ProductTitle() : pAppName;
    if (!product.isEmpty())
        result = Combine(result, product);
    // The trailing "/" lets callers append a file name directly. ForceOwnerOnlyFolder cleans it
    // off before creating folders.
    if (!result.endsWith(u'/'))
        result += u'/';
    if (pForceDirectories)
        ForceOwnerOnlyFolder(result);
    return result;
}

QString TPath::GetAppDataPath(const QString& pAppName, bool pAllUserPath, bool pForceDirectory)
{
    QString base = GetSpecialFolderPath(pAllUserPath ? SF_COMMON_APPDATA : SF_APPDATA);
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    // Joined as plain text, with no dot resolution. An empty name falls back to
    // TApplicationHelper::Title(), not to ProductTitle().
    const QString result = base + MakerFolder() + u'/' +
                           (pAppName.isEmpty() ? TApplicationHelper::Title() : pAppName) + u'/';
    if (pForceDirectory)
        ForceOwnerOnlyFolder(result);
    return result;
}

QString TPath::GetAppDataPath()
{
    TSpecialFolderState& state = State();
    QMutexLocker lock(&state.lock);
    // Only the default form (own title, per user, no creation) is cached. It is computed once
    // under the lock until ResetCaches clears the flag.
    if (!state.hasAppDataPath)
    {
        state.appDataPath = GetAppDataPath(QString(), false, false);
        state.hasAppDataPath = true;
    }
    return state.appDataPath;
}

QString TPath::ExpandSpecialFolder(const QString& pPath)
{
    if (pPath.isEmpty())
        return pPath;
    QString result = pPath;
    for (int value = 0; value < QuorShellFolderCount; ++value)
    {
        const auto folder = static_cast<TQuorShellFolder>(value);
        const QString placeholder = u'%' + QuorShellFolderName(folder) + u'%';
        // Each "%NAME%" placeholder is replaced case-insensitively with the folder's current path,
        // looked up without the cache. A folder with no path turns its placeholder into empty
        // text.
        if (result.contains(placeholder, Qt::CaseInsensitive))
            result.replace(placeholder, GetSpecialFolderPath(folder), Qt::CaseInsensitive);
    }
    return result;
}

QString TPath::NormalizeSpecialFolder(const QString& pPath)
{
    if (pPath.isEmpty())
        return pPath;
    TSpecialFolderState& state = State();
    QMutexLocker lock(&state.lock);
    FillSpecialFolderLists(state);
    // Walking from the end finds the most specific folder first: a longer path sorts after its
    // own prefix.
    for (auto it = state.nameByPath.constEnd(); it != state.nameByPath.constBegin();)
    {
        --it;
        // The matched folder text becomes "%<name>%"; for example "<documents path>/a.txt" becomes
        // "%<name>%/a.txt". A path under no known folder is returned unchanged.
        if (pPath.startsWith(it.key()))
        {
            QString result = pPath;
            return result.replace(it.key(), u'%' + it.value() + u'%');
        }
    }
    return pPath;
}

QString TPath::GetExecutingModuleDir()
{
    {
        TSpecialFolderState& state = State();
        QMutexLocker lock(&state.lock);
        // The inner scope releases the lock before the fallbacks below, so they run unlocked.
        if (!state.executingModuleDir.isEmpty())
            return state.executingModuleDir;
    }
    // applicationDirPath needs a QCoreApplication. Without one, the kernel's link to the running
    // executable is resolved instead, and its folder is returned.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void TPath::SetExecutingModuleDir(const QString& pFolder)
{
    TSpecialFolderState& state = State();
    QMutexLocker lock(&state.lock);
    state.executingModuleDir = pFolder;
}

QString TPath::GetCurrentDir()
{
    return QDir::currentPath();
}

QString TPath::GetCurrentDrive()
{
    // The flag drops the trailing "/" from a mount point, so "/mnt/data/" becomes "/mnt/data". The
    // root stays "/".
    return GetDrive(GetCurrentDir(), true);
}

QString TPath::GetTempPath()
{
    return GetTempFolder();
}

QString TPath::GetWindowsPath()
{
    return GetWindowsFolderPath();
}

void TPath::ResetCaches()
{
    {
        // The module's own caches are cleared under the lock. The shell and network caches are
        // reset after the lock is released.
        TSpecialFolderState& state = State();
        QMutexLocker lock(&state.lock);
        state.hasAppDataPath = false;
        state.appDataPath.clear();
        state.hasLists = false;
        state.nameByPath.clear();
    }
    // With no shell service registered, only the module's own caches and the network-path cache
    // are reset.
    if (const std::shared_ptr<IShellServices> shell = IShellServices::Service())
        shell->ResetSpecialFolderCache();
    TUNCPathCache::Reset();
}
