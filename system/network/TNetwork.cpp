/*
 * Answers questions about this computer's domain or workgroup, its domain controller and its Samba
 * shares by reading smb.conf and sssd.conf, without network traffic. The two file paths live in
 * one shared record guarded by ConfigLock; readers take a copy through CurrentFiles and read the
 * files without holding the lock. Join information is cached per name passed, the domain
 * controller in a single slot, and SetConfigurationFiles and ClearCaches empty both. Operations
 * that would need mounting or a remote server answer with fixed error codes.
 */
#include "system/network/TNetwork.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "core/utils/TSystem.h"
#include "core/utils/TThreadSafeCache.h"
#include "system/shell/TMountTable.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace
{
// Error codes returned or raised by the operations below, in the numbering the header documents.
constexpr quint32 cNotSupported = 50;
constexpr quint32 cBadNetPath = 53;
constexpr quint32 cBadNetName = 67;
constexpr quint32 cNotConnected = 2250;

struct TConfigFiles
{
    QString Samba = QStringLiteral("/etc/samba/smb.conf");
    QString Sssd = QStringLiteral("/etc/sssd/sssd.conf");
};

// Guards the configured file paths and the domain controller slot; as a function-local static it
// exists before first use from any thread.
QMutex& ConfigLock()
{
    static QMutex lock;
    return lock;
}

TConfigFiles& ConfigFiles()
{
    static TConfigFiles files;
    return files;
}

// Returns a copy so callers can read the files without holding the lock while another thread
// changes the paths.
TConfigFiles CurrentFiles()
{
    QMutexLocker guard(&ConfigLock());
    return ConfigFiles();
}

TThreadSafeCache<QString, TNetJoinInformation>& JoinCache()
{
    static TThreadSafeCache<QString, TNetJoinInformation> cache;
    return cache;
}

std::optional<QString>& DomainControllerCache()
{
    static std::optional<QString> cache;
    return cache;
}

// The value of a key in a section of an ini-style file (keys compared ignoring case and inner
// blanks, as Samba does); empty when missing or the file cannot be read.
QString IniValue(const QString& pFileName, const QString& pSection, const QString& pKey)
{
    QFile file(pFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Example: the key "password server" and the line "Password Server = dc1, dc2" both normalize
    // to "passwordserver", giving "dc1, dc2". Section names are compared ignoring case only, and
    // the first matching key wins.
    auto normalized = [](QString pText) { return pText.remove(u' ').toLower(); };
    const QString wantedKey = normalized(pKey);
    bool inSection = false;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'['))
        {
            // A header sets inSection for every following line until the next header, so a section
            // that appears twice is searched in both places.
            inSection =
                line.section(u']', 0, 0).mid(1).trimmed().compare(pSection, Qt::CaseInsensitive) ==
                0;
            continue;
        }
        // equals > 0 skips lines without '=' and lines that start with it.
        const int equals = line.indexOf(u'=');
        if (inSection && equals > 0 && normalized(line.left(equals)) == wantedKey)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// The order decides. A non-empty sssd domain list wins over smb.conf, and its first entry is
// taken: "ad.test, lab.test" gives "ad.test". In smb.conf an ads realm comes before the workgroup,
// which names a domain only with security ads or domain and a workgroup otherwise. With none of
// these the computer is unjoined.
TNetJoinInformation ReadJoinInformation()
{
    const TConfigFiles files = CurrentFiles();
    const QString sssdDomains =
        IniValue(files.Sssd, QStringLiteral("sssd"), QStringLiteral("domains"));
    if (!sssdDomains.isEmpty())
        return {sssdDomains.section(u',', 0, 0).trimmed(), jsNetSetupDomainName};
    const QString security =
        IniValue(files.Samba, QStringLiteral("global"), QStringLiteral("security")).toLower();
    const QString realm = IniValue(files.Samba, QStringLiteral("global"), QStringLiteral("realm"));
    const QString workgroup =
        IniValue(files.Samba, QStringLiteral("global"), QStringLiteral("workgroup"));
    if (security == u"ads" && !realm.isEmpty())
        return {realm, jsNetSetupDomainName};
    if ((security == u"ads" || security == u"domain") && !workgroup.isEmpty())
        return {workgroup, jsNetSetupDomainName};
    if (!workgroup.isEmpty())
        return {workgroup, jsNetSetupWorkgroupName};
    return {QString(), jsNetSetupUnjoined};
}

bool IsThisComputer(const QString& pComputername)
{
    // Leading slashes and backslashes are stripped, so \\HOST and //host both compare as HOST; an
    // empty name, the computer's own name or localhost, each ignoring case, mean this computer.
    QString name = pComputername;
    while (name.startsWith(u'\\') || name.startsWith(u'/'))
        name.remove(0, 1);
    return name.isEmpty() || name.compare(TSystem::GetComputerName(), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}
} // namespace

bool TNetwork::IsPartOfDomain(const QString& pComputername)
{
    return GetJoinStatus(pComputername) == jsNetSetupDomainName;
}

TNetJoinInformation TNetwork::GetJoinInformation(const QString& pComputername)
{
    TNetJoinInformation information;
    // The cache is asked before the name is checked, and its key is the name as given, so "" and
    // the host name are cached separately; a failed check throws before anything is cached.
    if (JoinCache().TryGetValue(pComputername, information))
        return information;
    if (!IsThisComputer(pComputername))
        throw EOSError::CreateWithPath(cBadNetPath, pComputername);
    information = ReadJoinInformation();
    JoinCache().AddToCache(pComputername, information);
    return information;
}

TNetSetupJoinStatus TNetwork::GetJoinStatus(const QString& pComputername)
{
    // Only EOSError becomes jsNetSetupUnknownStatus; other exceptions reach the caller.
    try
    {
        return GetJoinInformation(pComputername).JoinStatus;
    }
    catch (const EOSError& e)
    {
        TMessageManager::Write(e.Message(), mlError);
        return jsNetSetupUnknownStatus;
    }
}

QString TNetwork::GetMachineDomainName(const QString& pComputername)
{
    try
    {
        const TNetJoinInformation information = GetJoinInformation(pComputername);
        return information.JoinStatus == jsNetSetupDomainName ? information.DomainOrWorkgroupName
                                                              : QString();
    }
    catch (const EOSError& e)
    {
        TMessageManager::Write(e.Message(), mlError);
        return {};
    }
}

QString TNetwork::GetDomainController(const QString& pSystem)
{
    {
        // Only a call for the own domain, with an empty pSystem, is answered from the slot; the
        // lock is released before the files are read.
        QMutexLocker guard(&ConfigLock());
        if (pSystem.isEmpty() && DomainControllerCache().has_value())
            return *DomainControllerCache();
    }
    const TConfigFiles files = CurrentFiles();
    QString controller;
    const QString ownDomain = GetMachineDomainName();
    if (pSystem.isEmpty() || pSystem.compare(ownDomain, Qt::CaseInsensitive) == 0)
    {
        // Only the first blank-separated entry of "password server" is used, with commas removed:
        // "dc1.ad.test, dc2" gives "dc1.ad.test". "*" counts as none configured, and then
        // ad_server in the own domain's sssd section is tried.
        controller =
            IniValue(files.Samba, QStringLiteral("global"), QStringLiteral("password server"))
                .section(u' ', 0, 0)
                .remove(u',');
        if (controller == u"*")
            controller.clear();
        if (controller.isEmpty() && !ownDomain.isEmpty())
            controller = IniValue(files.Sssd, QStringLiteral("domain/") + ownDomain,
                                  QStringLiteral("ad_server"))
                             .section(u',', 0, 0)
                             .trimmed();
        // The result carries a leading \\, e.g. \\dc1.ad.test, and a name that already has one is
        // not given a second.
        if (!controller.isEmpty() && !controller.startsWith(QLatin1String("\\\\")))
            controller.prepend(QLatin1String("\\\\"));
    }
    QMutexLocker guard(&ConfigLock());
    DomainControllerCache() = controller;
    return controller;
}

bool TNetwork::IsWindowsServer(const QString& pServerName)
{
    if (pServerName.isEmpty())
        throw EInvalidArgumentValue(
            QStringLiteral("This function cannot return a result for an empty server name"));
    // The path in the raised error always carries the leading \\.
    const QString server = pServerName.startsWith(QLatin1String("\\\\"))
                               ? pServerName
                               : QStringLiteral("\\\\") + pServerName;
    TMessageManager::Write(QStringLiteral("TNetwork.IsWindowsServer: NetServerGetInfo returned "
                                          "error: ") +
                               SysErrorMessage(cNotSupported),
                           mlError);
    throw EOSError::CreateWithPath(cNotSupported, server);
}

quint32 TNetwork::ConnectToNetworkResource(const QString& pResourceName, const QString& pUserName,
                                           const QString& pPassword, const QString& pLocalMapping,
                                           quint32 pAddtionalFlags)
{
    return cNotSupported;
}

quint32 TNetwork::DisconnectNetworkResource(const QString& pResourceName, bool pForce)
{
    QString resource = pResourceName;
    resource.replace(u'\\', u'/');
    while (resource.size() > 2 && resource.endsWith(u'/'))
        resource.chop(1);
    return TMountTable::NetworkToLocal(resource).isEmpty() ? cNotConnected : cNotSupported;
}

quint32 TNetwork::RefreshNetworkDriveMapping(QChar pDriveLetter, bool pInteractive)
{
    return cBadNetName;
}

void TNetwork::RefreshNetworkDriveMappings()
{
    // Non-administrators return at once; otherwise each letter from A to Z is asked, and the
    // returned codes are not used.
    if (!TSystem::IsLocalAdmin())
        return;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        RefreshNetworkDriveMapping(QChar::fromLatin1(letter), false);
}

QList<QPair<QString, QString>> TNetwork::LocalShares()
{
    QList<QPair<QString, QString>> shares;
    QFile file(CurrentFiles().Samba);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return shares;
    bool inShare = false;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'['))
        {
            // Every section other than global, homes and printers, compared ignoring case, is
            // added at its header with an empty path. A later path line in it sets that entry's
            // path, a repeated one overwrites it, and the key is only trimmed, not stripped of
            // inner blanks. Example: "[Data]" then "path = /srv/data" gives ("Data", "/srv/data").
            const QString name = line.section(u']', 0, 0).mid(1).trimmed();
            const QString lower = name.toLower();
            inShare = lower != u"global" && lower != u"homes" && lower != u"printers";
            if (inShare)
                shares.append({name, QString()});
            continue;
        }
        const int equals = line.indexOf(u'=');
        if (inShare && equals > 0 &&
            line.left(equals).trimmed().compare(QLatin1String("path"), Qt::CaseInsensitive) == 0)
            shares.last().second = line.mid(equals + 1).trimmed();
    }
    return shares;
}

void TNetwork::SetConfigurationFiles(const QString& pSambaConfig, const QString& pSssdConfig)
{
    {
        QMutexLocker guard(&ConfigLock());
        // A default-constructed record supplies the system's paths for any argument left empty.
        const TConfigFiles defaults;
        ConfigFiles().Samba = pSambaConfig.isEmpty() ? defaults.Samba : pSambaConfig;
        ConfigFiles().Sssd = pSssdConfig.isEmpty() ? defaults.Sssd : pSssdConfig;
    }
    // ClearCaches runs after the lock is released because it takes ConfigLock itself, and QMutex
    // is not recursive.
    ClearCaches();
}

void TNetwork::ClearCaches()
{
    JoinCache().Clear();
    QMutexLocker guard(&ConfigLock());
    // The domain controller slot is reset under ConfigLock, the lock GetDomainController reads and
    // writes it under; the join cache is cleared through its own methods.
    DomainControllerCache().reset();
}
