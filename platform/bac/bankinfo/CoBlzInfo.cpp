#include "platform/bac/bankinfo/CoBlzInfo.h"

#include "core/errors/Exceptions.h"
#include "platform/bac/bankinfo/TBankDataFormat.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TBlzInfo.h"

#include <mutex>

namespace
{
// The COM failure of a component that is not installed: class not registered.
constexpr qint32 cREGDB_E_CLASSNOTREG = qint32(0x80040154);

// The directory shared by every object made without one of its own.
struct TSharedDirectory
{
    std::mutex mutex;
    std::shared_ptr<const TBankDirectory> directory;
};

TSharedDirectory& Shared()
{
    static TSharedDirectory shared;
    return shared;
}
} // namespace

void CoBlzInfo::Reload()
{
    TSharedDirectory& shared = Shared();
    const std::lock_guard lock(shared.mutex);
    shared.directory.reset();
}

namespace
{
// The installation's bank-data file; raises as a component that is not installed when there is
// none.
QString DataFile()
{
    const QString path = TBankDirectory::FindDataFile();
    if (path.isEmpty())
        throw EOleSysError(QStringLiteral("CoBlzInfo.Create: bank data file \"%1\" found "
                                          "neither beside the program nor in ../share/remitra")
                               .arg(QLatin1String(TBankDataFormat::FileName)),
                           cREGDB_E_CLASSNOTREG);
    return path;
}
} // namespace

std::shared_ptr<IBACBankInfo> CoBlzInfo::Create()
{
    std::mutex& mutex = Shared().mutex;
    std::shared_ptr<const TBankDirectory>& directory = Shared().directory;
    {
        const std::lock_guard lock(mutex);
        if (!directory)
        {
            const QString path = DataFile();
            try
            {
                directory = TBankDirectory::LoadFromFile(path);
            }
            catch (const Exception& e)
            {
                throw EOleSysError(QStringLiteral("CoBlzInfo.Create: ") + e.Message(),
                                   cREGDB_E_CLASSNOTREG);
            }
        }
    }
    return Create(directory);
}

std::shared_ptr<IBACBankInfo> CoBlzInfo::Create(std::shared_ptr<const TBankDirectory> pDirectory)
{
    if (!pDirectory)
        throw EArgumentNilException(QStringLiteral("pDirectory"));
    return std::make_shared<TBlzInfo>(std::move(pDirectory));
}
