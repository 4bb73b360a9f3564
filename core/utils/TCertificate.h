#pragma once

#include <QByteArray>
#include <QString>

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
// named after its SHA-1 fingerprint. Failures are reported by the results and, for a failed add,
// by an error line in the log; nothing is raised.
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

    static QString StoreName(TCertStore pCertStore);
    static QString StoreFolder(TCertStore pCertStore);
    // The certificate data carried under a resource name; empty for an unknown name.
    static QByteArray ResourceData(const QString& pResourceId);

private:
    static bool Install(const QByteArray& pData, TCertStore pCertStore);
};
