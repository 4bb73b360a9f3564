#include "core/utils/TQuorFileOperation.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/utils/TQuorTrash.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace
{
// Removes a file or link (the link itself) or a whole folder tree for good.
quint32 DeletePermanently(const QString& pPath)
{
    const QByteArray path = QFile::encodeName(pPath);
    struct stat info
    {
    };
    if (lstat(path.constData(), &info) != 0)
        return ErrnoToWinError(errno);
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
    return error ? ErrnoToWinError(error.value()) : 0;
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
        if (pOperation.SourceFiles().isEmpty())
        {
            result.ErrorCode = 87;
            return result;
        }
        const bool toTrash = pOperation.Options().Contains(soAllowUndo);
        for (const QString& source : pOperation.SourceFiles())
        {
            result.ErrorCode =
                toTrash ? TQuorTrash::MoveToTrash(source) : DeletePermanently(source);
            if (result.ErrorCode != 0)
                return result;
        }
        result.Success = true;
        return result;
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

std::shared_ptr<IQuorFileOperationService> CurrentService()
{
    std::lock_guard guard(ServiceLock());
    if (!InstalledService())
        InstalledService() = std::make_shared<TBuiltInFileOperationService>();
    return InstalledService();
}
} // namespace

bool TQuorFileOperation::Execute()
{
    const TQuorFileOperationResult result = CurrentService()->Execute(*this);
    fOperationAborted = result.Aborted;
    fLastErrorCode = result.ErrorCode;
    return result.Success;
}

void TQuorFileOperation::SetService(std::shared_ptr<IQuorFileOperationService> pService)
{
    std::lock_guard guard(ServiceLock());
    InstalledService() = std::move(pService);
}
