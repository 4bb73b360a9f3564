#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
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
// sssd.conf, "security = ads" or "domain" in smb.conf), or one with a Kerberos realm and a
// machine keytab (krb5.conf), is in that domain; a Samba workgroup is a workgroup; anything else
// is in none. Drive letters do not exist here, so there are no drive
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
    // The LDAP addresses of a domain's directory, in the order to try: the "ldap_uri" of its
    // sssd.conf section, its "ad_server", the own domain's "password server" of smb.conf; when
    // none is configured, the domain's own name, under which a directory domain's controllers
    // answer.
    static QStringList GetDirectoryServers(const QString& pDomain);
    // An empty name raises EInvalidArgumentValue. Asks the server's service table (libnetapi,
    // signed in with the user's Kerberos ticket or anonymously); a failed question is logged and
    // raises EOSError with the library's code and the server's name.
    static bool IsWindowsServer(const QString& pServerName);
    // The rule behind IsWindowsServer for a server's type bits and comment: a Windows NT server
    // or domain controller, not a Samba 3 server, and not a Unix server unless it is a
    // domain controller.
    static bool IsWindowsServerType(quint32 pType, const QString& pComment);
    // Mounts the share "//server/share" (either delimiter): without pLocalMapping through the
    // desktop's mount service (gio, GVfs) as the user, with the user name ("DOMAIN\\user") and
    // password as its answers; with pLocalMapping (a folder) through mount.cifs, which only the
    // superuser may run (5 for anyone else). 0 also when the share is mounted already; 85 when
    // it is mounted elsewhere than pLocalMapping; 67 for no share name or a share the server
    // does not have; 53 for a server that cannot be reached; 1326 for a refused logon; 50 when
    // the mount helper is missing; 1208 for other failures, logged with the helper's words.
    static quint32 ConnectToNetworkResource(const QString& pResourceName, const QString& pUserName,
                                            const QString& pPassword, const QString& pLocalMapping,
                                            quint32 pAddtionalFlags);
    // Unmounts the share (umount for a kernel mount, gio else) and tries again every 500 ms
    // until it is no longer mounted (2250, not connected) or 5 s have passed; the last code.
    static quint32 DisconnectNetworkResource(const QString& pResourceName, bool pForce);
    // No drive letter is ever remembered: 67 (bad network name).
    static quint32 RefreshNetworkDriveMapping(QChar pDriveLetter, bool pInteractive);
    static void RefreshNetworkDriveMappings();

    // The disk shares this computer offers through Samba: the sections of smb.conf other than
    // [global], [homes] and [printers], with their "path" values, in file order.
    static QList<QPair<QString, QString>> LocalShares();

    // The configuration files read; tests point them to files of their own. Empty restores the
    // system's. Both reset the caches.
    static void SetConfigurationFiles(const QString& pSambaConfig, const QString& pSssdConfig,
                                      const QString& pKerberosConfig = {});
    static void ClearCaches();
};
