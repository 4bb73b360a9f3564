#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QSslCertificate;

// The machine's certificate stores that the maker's certificates go into, with their names.
enum TCertStore : quint8
{
    csTrustedRootCertificationAuthorities,
    csIntermediateCertificationAuthorities,
    csTrustedPublisher
};

// Installs the maker's root, intermediate and publisher certificates, which the program carries
// with it, into the certificate stores. A store is a folder of its own ("Root", "CA",
// "TrustedPublisher") below the common application data, holding one PEM file per certificate,
// named after its SHA-1 fingerprint. What the "Root" and "CA" stores hold is trusted by the
// program's own HTTPS (the default SSL configuration, loaded at start and after every change) and
// by the banking sessions (the bundle file, which they hand to their TLS layer). Linux has no
// store of trusted code publishers: an add to "TrustedPublisher" fails, since nothing would
// trust it. Failures are reported by the results and, for a failed add, by an error line in the
// log; nothing is raised.
class TCertificate
{
public:
    static bool InstallCertFromRessource(const QString& pResourceId, TCertStore pCertStoreName);
    // The file is taken relative to the current folder; with pDeleteFileAfterInstallation it is
    // deleted afterwards, also when the installation failed.
    static bool InstallCertFromFile(const QString& pCertificateFileName, TCertStore pCertStoreName,
                                    bool pDeleteFileAfterInstallation);
    // True when at least one of the three certificates was added.
    static bool InstallDefaultCertificates();

    // Takes a certificate out of its store again and out of the trust; false when it was not
    // installed there.
    static bool RemoveCertFromStore(const QByteArray& pData, TCertStore pCertStoreName);
    // True when at least one of the three certificates was removed.
    static bool RemoveDefaultCertificates();

    // The certificates of the "Root" and "CA" stores.
    static QList<QSslCertificate> TrustedCertificates();
    // Makes the program's HTTPS trust the system's authorities and the stores' certificates, and
    // rewrites the bundle file (removed when the stores are empty). Without installed
    // certificates the default SSL configuration is left as Qt made it.
    static void TrustInstalledCertificates();
    // One PEM file with every certificate of TrustedCertificates; absent when there is none.
    static QString TrustedBundleFile();
    // Whether the program's HTTPS trusts this certificate as an authority right now.
    static bool IsTrusted(const QSslCertificate& pCertificate);

    static QString StoreName(TCertStore pCertStore);
    static QString StoreFolder(TCertStore pCertStore);
    // The certificate data carried under a resource name; empty for an unknown name.
    static QByteArray ResourceData(const QString& pResourceId);

private:
    static QSslCertificate Parse(const QByteArray& pData);
    static QString FileOf(const QSslCertificate& pCertificate, TCertStore pCertStore);
    static bool Install(const QByteArray& pData, TCertStore pCertStore);
};
