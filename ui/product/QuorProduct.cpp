/*
 * Keeps the product id in a process-wide atomic cache. GetProductId fills the cache from the
 * version record on first use, and SetProductId or ResetProductId overwrite it. Also handles the
 * certificate-install switch and holds an overridable address for the maker's site.
 */
#include "ui/product/QuorProduct.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/log/TApplicationHelper.h"
#include "core/utils/TCertificate.h"
#include "core/utils/TVersion.h"

#include <atomic>

namespace
{
// Marks an empty cache, so an InternalName that reads as -1 is read again on every call.
constexpr int cNotRead = -1;

std::atomic<int>& CachedProductId()
{
    static std::atomic<int> productId{cNotRead};
    return productId;
}
} // namespace

int GetProductId()
{
    int productId = CachedProductId().load();
    if (productId != cNotRead)
        return productId;
    productId = ProductIdFromText(TVersion::GetFileInfo(fiInternalName, QString(), false));
    CachedProductId() = productId;
    return productId;
}

int ProductIdFromText(const QString& pInternalName)
{
    bool ok = false;
    // Surrounding spaces are ignored and anything else that is not a number gives 0: " 42 " is 42,
    // "Q42" is 0.
    const int productId = pInternalName.trimmed().toInt(&ok);
    return ok ? productId : 0;
}

void SetProductId(int pProductId)
{
    CachedProductId() = pProductId;
}

void ResetProductId()
{
    CachedProductId() = cNotRead;
}

bool HandleInstallCertificateSwitch()
{
    if (!FindCmdLineSwitch(QStringLiteral("INSTALLCERTIFICATE")))
        return false;
    TCertificate::InstallDefaultCertificates();
    TApplicationHelper::SetShowMainForm(false);
    TApplicationHelper::Terminate();
    return true;
}

namespace
{
QString& MakerWebSiteOverride()
{
    // Not guarded by a lock, so it is set before other threads read it.
    static QString site;
    return site;
}
} // namespace

QString MakerWebSite()
{
    if (!MakerWebSiteOverride().isEmpty())
        return MakerWebSiteOverride();
    return QStringLiteral("https://www.quor-software.example");
}

void SetMakerWebSite(const QString& pAddress)
{
    MakerWebSiteOverride() = pAddress;
}
