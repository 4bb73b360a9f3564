/*
 * Keeps certificate stores as folders of PEM files and turns what they hold into the trust of the
 * process. Each change goes through Install or RemoveCertFromStore, which write or delete one file
 * named by FileOf and then call TrustInstalledCertificates. That call rereads the two trusted
 * stores through TrustedCertificates, sets the default SSL configuration to the system authorities
 * plus those certificates, and rewrites the bundle file. Install then checks IsTrusted against
 * that configuration, so the folders and the configuration agree after each call. Failed adds are
 * logged with text from AddErrorText.
 */
#include "core/utils/TCertificate.h"

#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace
{
// The Windows codes of the two ways an add fails.
constexpr quint32 kCertificateExists = 0x80092005u;
constexpr quint32 kAccessDenied = 5;
constexpr quint32 kNotSupported = 50;

// Turns an add's code into its log text: the exists code gets a fixed message, and any other code
// gets the system's message for that code.
QString AddErrorText(quint32 pCode)
{
    if (pCode == kCertificateExists)
        return QStringLiteral("The object or property already exists.");
    return SysErrorMessage(pCode);
}
} // namespace

QString TCertificate::StoreName(TCertStore pCertStore)
{
    // A value outside the enumeration falls through to an empty name, so StoreFolder then gives
    // the certificates folder itself.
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

QSslCertificate TCertificate::Parse(const QByteArray& pData)
{
    // DER is tried before PEM, so both raw binary resources and text files load. Only the first
    // certificate in the data is used, and a null certificate means nothing could be read.
    QList<QSslCertificate> certificates = QSslCertificate::fromData(pData, QSsl::Der);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(pData, QSsl::Pem);
    if (certificates.isEmpty())
        return QSslCertificate();
    return certificates.first();
}

QString TCertificate::FileOf(const QSslCertificate& pCertificate, TCertStore pCertStore)
{
    // The file is named by the SHA-1 digest in lower-case hex, so the same certificate maps to the
    // same file whether it came as DER or PEM; Install relies on this to spot a duplicate.
    return StoreFolder(pCertStore) + u'/' +
           QString::fromLatin1(pCertificate.digest(QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".crt");
}

bool TCertificate::Install(const QByteArray& pData, TCertStore pCertStore)
{
    // Rejected before any file work, with the not-supported code in the log line.
    if (pCertStore == csTrustedPublisher)
    {
        TCommonMessageManager::WriteError(QStringLiteral("AddCertificateFile: ") +
                                          AddErrorText(kNotSupported));
        return false;
    }
    const QString folder = StoreFolder(pCertStore);
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
        return false;
    // Data that holds no certificate returns false without a log line.
    const QSslCertificate certificate = Parse(pData);
    if (certificate.isNull())
        return false;
    const QString path = FileOf(certificate, pCertStore);
    quint32 error = 0;
    // An existing file means the certificate is already installed; the add then fails and returns
    // false rather than rewriting the file.
    if (FileExists(path))
        error = kCertificateExists;
    else
    {
        // The certificate is stored as PEM whatever form it came in. QSaveFile replaces the target
        // only when committed, so a failed write leaves no partial file in the store.
        QSaveFile file(ApiPath(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(certificate.toPem()) < 0 ||
            !CommitWhole(file))
            error = kAccessDenied;
        else
        {
            // The trust must be rebuilt before the check, because IsTrusted reads the default
            // configuration that this call sets.
            TrustInstalledCertificates();
            // A certificate in a folder that nothing reads is no installation.
            if (!IsTrusted(certificate))
            {
                // Deleting the file and rebuilding again keeps the bundle and the configuration
                // from listing a certificate whose add is reported as failed.
                DeleteFile(path, true);
                TrustInstalledCertificates();
                error = kAccessDenied;
            }
        }
    }
    if (error != 0)
    {
        TCommonMessageManager::WriteError(QStringLiteral("AddCertificateFile: ") +
                                          AddErrorText(error));
        return false;
    }
    return true;
}

bool TCertificate::RemoveCertFromStore(const QByteArray& pData, TCertStore pCertStoreName)
{
    const QSslCertificate certificate = Parse(pData);
    if (certificate.isNull() || pCertStoreName == csTrustedPublisher)
        return false;
    const QString path = FileOf(certificate, pCertStoreName);
    // DeleteFile reports success with 0 here. A missing file or a failed deletion gives false and
    // leaves the trust untouched.
    if (!FileExists(path) || DeleteFile(path, true) != 0)
        return false;
    TrustInstalledCertificates();
    return true;
}

bool TCertificate::RemoveDefaultCertificates()
{
    // Each removal finishes before the results are combined, so all three are attempted. The
    // publisher one always gives false, since RemoveCertFromStore rejects that store.
    const bool publisher =
        RemoveCertFromStore(ResourceData(QStringLiteral("CERT_PUBLISHER")), csTrustedPublisher);
    const bool intermediate =
        RemoveCertFromStore(ResourceData(QStringLiteral("CERT_CA_INERMEDIATE")),
                            csIntermediateCertificationAuthorities);
    const bool root = RemoveCertFromStore(ResourceData(QStringLiteral("CERT_CA_ROOT")),
                                          csTrustedRootCertificationAuthorities);
    return root || intermediate || publisher;
}

QList<QSslCertificate> TCertificate::TrustedCertificates()
{
    QList<QSslCertificate> result;
    // Only these two stores feed the trust; the publisher folder is never read.
    for (const TCertStore store :
         {csTrustedRootCertificationAuthorities, csIntermediateCertificationAuthorities})
    {
        const QDir folder(ApiPath(StoreFolder(store)));
        for (const QString& name :
             folder.entryList({QStringLiteral("*.crt")}, QDir::Files, QDir::Name))
        {
            QFile file(folder.filePath(name));
            // Unreadable files are skipped without a log line. One file may hold several PEM
            // certificates, and a certificate found in both stores is listed only once.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QSslCertificate& certificate : QSslCertificate::fromData(file.readAll()))
                if (!certificate.isNull() && !result.contains(certificate))
                    result.append(certificate);
        }
    }
    return result;
}

QString TCertificate::TrustedBundleFile()
{
    return TPath::GetProductPathForSpecialFolder(SF_COMMON_APPDATA,
                                                 QStringLiteral("certificates")) +
           QStringLiteral("trusted.pem");
}

void TCertificate::TrustInstalledCertificates()
{
    const QList<QSslCertificate> installed = TrustedCertificates();
    const QString bundle = TrustedBundleFile();
    // The bundle holds the set trusted so far: without it and without certificates nothing of
    // ours was ever added, and Qt keeps loading the system's authorities on demand.
    const bool hadBundle = FileExists(bundle);
    if (installed.isEmpty() && !hadBundle)
        return;

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This list replaces the whole CA set, so the system authorities must be added explicitly.
    // Because the list is rebuilt from the stores each time, a removed certificate drops out.
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + installed);
    QSslConfiguration::setDefaultConfiguration(configuration);

    // The stores have become empty: the configuration now holds only the system authorities, and
    // the bundle is deleted.
    if (installed.isEmpty())
    {
        DeleteFile(bundle, true);
        return;
    }
    QByteArray pem;
    for (const QSslCertificate& certificate : installed)
        pem += certificate.toPem();
    QSaveFile file(ApiPath(bundle));
    // A failed bundle write is only logged, and the configuration set above stays in effect.
    if (!file.open(QIODevice::WriteOnly) || file.write(pem) != pem.size() || !CommitWhole(file))
        TCommonMessageManager::WriteError(
            QStringLiteral("TCertificate.TrustInstalledCertificates: cannot write %1").arg(bundle));
}

bool TCertificate::IsTrusted(const QSslCertificate& pCertificate)
{
    return !pCertificate.isNull() &&
           QSslConfiguration::defaultConfiguration().caCertificates().contains(pCertificate);
}

bool TCertificate::InstallCertFromRessource(const QString& pResourceId, TCertStore pCertStoreName)
{
    // A missing resource gives false without a log line, unlike a failed add.
    const QByteArray data = ResourceData(pResourceId);
    return !data.isEmpty() && Install(data, pCertStoreName);
}

bool TCertificate::InstallCertFromFile(const QString& pCertificateFileName,
                                       TCertStore pCertStoreName, bool pDeleteFileAfterInstallation)
{
    // Only a leading slash marks an absolute path; any other path is resolved against the current
    // folder at the time of the call.
    const QString path = pCertificateFileName.startsWith(u'/')
                             ? pCertificateFileName
                             : QDir::current().absoluteFilePath(pCertificateFileName);
    QFile file(ApiPath(path));
    // When the file cannot be opened, the call returns before the deletion step, so the file is
    // kept even with pDeleteFileAfterInstallation.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    file.close();
    const bool installed = Install(data, pCertStoreName);
    if (pDeleteFileAfterInstallation && FileExists(path))
        DeleteFile(path, true);
    return installed;
}

bool TCertificate::InstallDefaultCertificates()
{
    // All three adds run before the results are combined. The publisher add always fails and
    // writes an error line to the log each time.
    const bool root = InstallCertFromRessource(QStringLiteral("CERT_CA_ROOT"),
                                               csTrustedRootCertificationAuthorities);
    const bool intermediate = InstallCertFromRessource(QStringLiteral("CERT_CA_INERMEDIATE"),
                                                       csIntermediateCertificationAuthorities);
    const bool publisher =
        InstallCertFromRessource(QStringLiteral("CERT_PUBLISHER"), csTrustedPublisher);
    return root || intermediate || publisher;
}
