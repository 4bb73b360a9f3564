/*
 * Runs file operations through one process-wide service: Execute asks CurrentService, which
 * creates the built-in implementation on first use unless SetService installed another, then
 * copies the result's abort flag and error code into the object. The built-in service can only
 * delete. It hands the operation to DeleteSources, which checks every source against
 * IsProtectedPath before touching any. It then moves each source to the trash through the shell
 * services or removes it with its whole tree. The service pointer is shared behind a mutex, and
 * each Execute holds its own reference while it runs.
 */
#include "core/utils/TQuorFileOperation.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/paths/TPath.h"
#include "core/utils/IShellServices.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace
{
// Removes a file or link (the link itself) or a whole folder tree for good.
quint32 DeletePermanently(const QString& pPath)
{
    // lstat rather than stat, so a dangling link still counts as present, while a missing path
    // fails here with its mapped errno before remove_all, which would treat it as success.
    const QByteArray path = QFile::encodeName(pPath);
    struct stat info
    {
    };
    if (lstat(path.constData(), &info) != 0)
        return ErrnoToWinError(errno);
    std::error_code error;
    // remove_all does not follow a link given as the path itself, so only the link goes, never its
    // target.
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
    return error ? ErrnoToWinError(error.value()) : 0;
}

// The trash belongs to the shell namespace; without it nothing can be undone, so nothing goes.
quint32 MoveToTrash(const QString& pPath)
{
    const std::shared_ptr<IShellServices> shell = IShellServices::Service();
    // Without shell services the call fails with the same code 50 the built-in service uses,
    // rather than falling back to permanent deletion.
    return shell ? shell->MoveToTrash(pPath) : 50;
}

class TBuiltInFileOperationService final : public IQuorFileOperationService
{
public:
    TQuorFileOperationResult Execute(const TQuorFileOperation& pOperation) override
    {
        TQuorFileOperationResult result;
        if (pOperation.Operation() != otDelete)
        {
            result.ErrorCode = 50; // not supported without the shell's implementation
            return result;
        }
        return TQuorFileOperation::DeleteSources(pOperation);
    }
};

std::mutex& ServiceLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IQuorFileOperationService>& InstalledService()
{
    static std::shared_ptr<IQuorFileOperationService> service;
    return service;
}

// The lazy creation happens under the lock, so concurrent first calls share one built-in instance;
// the returned copy keeps it alive even if SetService replaces it mid-call.
std::shared_ptr<IQuorFileOperationService> CurrentService()
{
    std::lock_guard guard(ServiceLock());
    if (!InstalledService())
        InstalledService() = std::make_shared<TBuiltInFileOperationService>();
    return InstalledService();
}
} // namespace

void TQuorFileOperation::SetSourceFiles(const QStringList& pSourceFiles)
{
    QStringList sources;
    for (QString source : pSourceFiles)
    {
        if (source.size() >= 2 && source.endsWith(u'*') && source.at(source.size() - 2) == u'/')
            source.chop(2);
        const bool known = std::any_of(sources.cbegin(), sources.cend(), [&](const QString& p) {
            return p.compare(source, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            sources << source;
    }
    std::sort(sources.begin(), sources.end(), [](const QString& pA, const QString& pB) {
        return pA.compare(pB, Qt::CaseInsensitive) < 0;
    });
    fSourceFiles = sources;
}

// cleanPath makes "/home/u/" equal to the home path. A blank or whitespace-only path counts as
// protected.
bool TQuorFileOperation::IsProtectedPath(const QString& pPath)
{
    const QString path = QDir::cleanPath(pPath);
    if (pPath.trimmed().isEmpty() || path == QLatin1String("/") ||
        path == QDir::cleanPath(QDir::homePath()) || TPath::IsSystemFolder(path))
        return true;
    // A mount point is a whole drive.
    struct stat self = {};
    struct stat parent = {};
    // A directory whose device differs from its parent's is a mount root; stat follows links, and
    // a path that cannot be stat'ed is not protected here.
    return ::stat(QFile::encodeName(path).constData(), &self) == 0 &&
           ::stat(QFile::encodeName(path + QLatin1String("/..")).constData(), &parent) == 0 &&
           S_ISDIR(self.st_mode) && self.st_dev != parent.st_dev;
}

// An empty list fails with code 87. All sources are checked before any is touched, so one
// protected entry anywhere stops the whole run.
TQuorFileOperationResult TQuorFileOperation::DeleteSources(const TQuorFileOperation& pOperation)
{
    TQuorFileOperationResult result;
    if (pOperation.SourceFiles().isEmpty())
    {
        result.ErrorCode = 87;
        return result;
    }
    for (const QString& source : pOperation.SourceFiles())
        if (IsProtectedPath(source))
        {
            result.ErrorCode = 5;
            return result;
        }
    const bool toTrash = pOperation.Options().Contains(soAllowUndo);
    // Deletes in list order and stops at the first failure; sources already handled stay deleted,
    // and Aborted is never set here.
    for (const QString& source : pOperation.SourceFiles())
    {
        result.ErrorCode = toTrash ? MoveToTrash(source) : DeletePermanently(source);
        if (result.ErrorCode != 0)
            return result;
    }
    result.Success = true;
    return result;
}

// Each call overwrites the abort flag and error code of the previous run.
bool TQuorFileOperation::Execute()
{
    const TQuorFileOperationResult result = CurrentService()->Execute(*this);
    fOperationAborted = result.Aborted;
    fLastErrorCode = result.ErrorCode;
    return result.Success;
}

// Null makes CurrentService create a fresh built-in service on its next call.
void TQuorFileOperation::SetService(std::shared_ptr<IQuorFileOperationService> pService)
{
    std::lock_guard guard(ServiceLock());
    InstalledService() = std::move(pService);
}
