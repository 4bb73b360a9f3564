#include "core/utils/TCertificate.h"

#include "core/errors/Exceptions.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSslCertificate>

namespace
{
// The Windows codes of the two ways an add fails.
constexpr quint32 kCertificateExists = 0x80092005u;
constexpr quint32 kAccessDenied = 5;

QString AddErrorText(quint32 pCode)
{
    if (pCode == kCertificateExists)
        return QStringLiteral("The object or property already exists.");
    return SysErrorMessage(pCode);
}
} // namespace

QString TCertificate::StoreName(TCertStore pCertStore)
{
    switch (pCertStore)
    {
    case csTrustedRootCertificationAuthorities:
        return QStringLiteral("Root");
    case csIntermediateCertificationAuthorities:
        return QStringLiteral("CA");
    case csTrustedPublisher:
        return QStringLiteral("TrustedPublisher");
    }
    return {};
}

QString TCertificate::StoreFolder(TCertStore pCertStore)
{
    // The stores are the machine's, so they live in the common application data.
    return TPath::GetProductPathForSpecialFolder(SF_COMMON_APPDATA,
                                                 QStringLiteral("certificates")) +
           StoreName(pCertStore);
}

bool TCertificate::Install(const QByteArray& pData, TCertStore pCertStore)
{
    const QString folder = StoreFolder(pCertStore);
    if (!QDir().mkpath(folder))
        return false;
    QList<QSslCertificate> certificates = QSslCertificate::fromData(pData, QSsl::Der);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(pData, QSsl::Pem);
    if (certificates.isEmpty() || certificates.first().isNull())
        return false;
    const QSslCertificate& certificate = certificates.first();
    const QString path = folder + u'/' +
                         QString::fromLatin1(certificate.digest(QCryptographicHash::Sha1).toHex()) +
                         QStringLiteral(".crt");
    quint32 error = 0;
    if (QFile::exists(path))
        error = kCertificateExists;
    else
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(certificate.toPem()) < 0 ||
            !CommitWhole(file))
            error = kAccessDenied;
    }
    if (error != 0)
    {
        TCommonMessageManager::WriteError(QStringLiteral("AddCertificateFile: ") +
                                          AddErrorText(error));
        return false;
    }
    return true;
}

bool TCertificate::InstallCertFromRessource(const QString& pResourceId, TCertStore pCertStoreName)
{
    const QByteArray data = ResourceData(pResourceId);
    return !data.isEmpty() && Install(data, pCertStoreName);
}

bool TCertificate::InstallCertFromFile(const QString& pCertificateFileName,
                                       TCertStore pCertStoreName, bool pDeleteFileAfterInstallation)
{
    const QString path = QDir::current().absoluteFilePath(pCertificateFileName);
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    file.close();
    const bool installed = Install(data, pCertStoreName);
    if (pDeleteFileAfterInstallation && QFile::exists(path))
        QFile::remove(path);
    return installed;
}

bool TCertificate::InstallDefaultCertificates()
{
    const bool root = InstallCertFromRessource(QStringLiteral("CERT_CA_ROOT"),
                                               csTrustedRootCertificationAuthorities);
    const bool intermediate = InstallCertFromRessource(QStringLiteral("CERT_CA_INERMEDIATE"),
                                                       csIntermediateCertificationAuthorities);
    const bool publisher =
        InstallCertFromRessource(QStringLiteral("CERT_PUBLISHER"), csTrustedPublisher);
    return root || intermediate || publisher;
}
