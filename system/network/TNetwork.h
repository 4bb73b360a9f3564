#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

enum TNetSetupJoinStatus : quint8
{
    jsNetSetupUnknownStatus,
    jsNetSetupUnjoined,
    jsNetSetupWorkgroupName,
    jsNetSetupDomainName
};

struct TNetJoinInformation
{
    QString DomainOrWorkgroupName;
    TNetSetupJoinStatus JoinStatus = jsNetSetupUnknownStatus;

    bool operator==(const TNetJoinInformation& pOther) const
    {
        return DomainOrWorkgroupName == pOther.DomainOrWorkgroupName &&
               JoinStatus == pOther.JoinStatus;
    }
};

// The computer's place in a Windows network, answered from this system's own configuration and
// never by asking the network: a computer joined through SSSD or Winbind (the "domains" of
// sssd.conf, "security = ads" or "domain" in smb.conf) is in that domain; a Samba workgroup is a
// workgroup; anything else is in none. Drive letters do not exist here, so there are no drive
// mappings to restore.
class TNetwork
{
public:
    TNetwork() = delete;

    static bool IsPartOfDomain(const QString& pComputername = {});
    // Cached for a day. Only this computer can be asked (its name or empty); another raises
    // EOSError 53 (network path not found).
    static TNetJoinInformation GetJoinInformation(const QString& pComputername = {});
    // jsNetSetupUnknownStatus after logging a failure.
    static TNetSetupJoinStatus GetJoinStatus(const QString& pComputername = {});
    // Empty unless the computer is in a domain.
    static QString GetMachineDomainName(const QString& pComputername = {});
    // The configured domain controller ("password server" of smb.conf, "ad_server" of
    // sssd.conf); empty when none is configured. The answer for the own domain is kept.
    static QString GetDomainController(const QString& pSystem = {});
    // An empty name raises EInvalidArgumentValue; a server cannot be asked without network
    // traffic, so any other name raises EOSError.
    static bool IsWindowsServer(const QString& pServerName);
    // Mounting needs the superuser here, so connections are made by the system's own mounts:
    // 50 (not supported).
    static quint32 ConnectToNetworkResource(const QString& pResourceName, const QString& pUserName,
                                            const QString& pPassword, const QString& pLocalMapping,
                                            quint32 pAddtionalFlags);
    // 2250 (not connected) for a share that is not mounted; 50 for a mounted one.
    static quint32 DisconnectNetworkResource(const QString& pResourceName, bool pForce);
    // No drive letter is ever remembered: 67 (bad network name).
    static quint32 RefreshNetworkDriveMapping(QChar pDriveLetter, bool pInteractive);
    static void RefreshNetworkDriveMappings();

    // The disk shares this computer offers through Samba: the sections of smb.conf other than
    // [global], [homes] and [printers], with their "path" values, in file order.
    static QList<QPair<QString, QString>> LocalShares();

    // The configuration files read; tests point them to files of their own. Empty restores the
    // system's. Both reset the caches.
    static void SetConfigurationFiles(const QString& pSambaConfig, const QString& pSssdConfig);
    static void ClearCaches();
};
