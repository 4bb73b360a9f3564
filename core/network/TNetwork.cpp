/*
 * Implements network membership and share operations on a Unix system by reading the Samba, SSSD
 * and Kerberos configuration files and by running helper programs (gio, mount.cifs, umount).
 * Helper outcomes are mapped to Windows error codes in ConnectionResult, which also logs failures.
 * The configuration file paths and the cached domain controller share one mutex, while join
 * information sits in its own thread-safe cache. SetConfigurationFiles and ClearCaches drop every
 * cached answer, so later calls reread the files.
 */
#include "core/network/TNetwork.h"

#include "core/network/TSambaClient.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TUNCPathCache.h"
#include "core/utils/TSystem.h"
#include "core/utils/TThreadSafeCache.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <optional>

namespace
{
// Windows error codes returned by the connect and disconnect operations and by ConnectionResult.
constexpr quint32 cNotSupported = 50;
constexpr quint32 cBadNetPath = 53;
constexpr quint32 cBadNetName = 67;
constexpr quint32 cNotConnected = 2250;
constexpr quint32 cSuccess = 0;
constexpr quint32 cAccessDenied = 5;
constexpr quint32 cAlreadyAssigned = 85;
constexpr quint32 cLogonFailure = 1326;
constexpr quint32 cExtendedError = 1208;

// "//server/share" from either delimiter, without a trailing one; empty when the text names no
// share.
QString NetworkResource(const QString& pResourceName)
{
    // Example: "\\srv\data\" becomes "//srv/data" after the delimiter swap and trailing-slash
    // trim; "//srv" alone has one part and gives empty.
    QString resource = pResourceName;
    resource.replace(u'\\', u'/');
    while (resource.size() > 2 && resource.endsWith(u'/'))
        resource.chop(1);
    const QStringList parts = resource.mid(2).split(u'/');
    if (!resource.startsWith(QLatin1String("//")) || parts.size() < 2 || parts[0].isEmpty() ||
        parts[1].isEmpty())
        return {};
    return resource;
}

QString SmbUrl(const QString& pResource)
{
    return QStringLiteral("smb:") + pResource + u'/';
}

struct TToolResult
{
    bool started = false;
    int exitCode = -1;
    QString errorText;
};

// Runs a helper program with the answers for its questions on standard input.
TToolResult RunTool(const QString& pProgram, const QStringList& pArguments,
                    const QByteArray& pInput = {},
                    const QList<QPair<QString, QString>>& pEnvironment = {})
{
    // Fails without starting when the program is not on PATH; started stays false and the caller
    // maps that to cNotSupported.
    TToolResult result;
    const QString program = QStandardPaths::findExecutable(pProgram);
    if (program.isEmpty())
    {
        result.errorText = pProgram + QStringLiteral(" is not installed");
        return result;
    }
    QProcess process;
    if (!pEnvironment.isEmpty())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : pEnvironment)
            environment.insert(name, value);
        process.setProcessEnvironment(environment);
    }
    // Waits 5 s to start and 60 s to finish; on timeout the process is killed and given 1 s to
    // exit. A crash gives exit code -1, so it counts as failure.
    process.start(program, pArguments);
    if (!process.waitForStarted(5000))
    {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    // Input is written and the channel closed before waiting, so a helper reading its answers gets
    // end of input instead of blocking.
    process.write(pInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
    {
        process.kill();
        process.waitForFinished(1000);
        result.errorText = pProgram + QStringLiteral(" did not finish");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errorText = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return result;
}

// The Windows code of a mount helper's answer; failures are written to the log with the
// helper's own words.
quint32 ConnectionResult(const QString& pOperation, const QString& pResource,
                         const TToolResult& pResult)
{
    // Checks run in this order, so the first matching phrase decides: a text with both "host" and
    // "password" maps to cLogonFailure.
    if (pResult.started && pResult.exitCode == 0)
        return cSuccess;
    const QString text = pResult.errorText;
    quint32 code = cExtendedError;
    if (!pResult.started)
        code = cNotSupported;
    else if (text.contains(QLatin1String("not mounted"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("Containing mount does not exist"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("not found in fstab"), Qt::CaseInsensitive))
        code = cNotConnected;
    // Without the desktop's SMB backend gio answers that the volume does not implement mounting.
    else if (text.contains(QLatin1String("not supported"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("implement mount"), Qt::CaseInsensitive))
        code = cNotSupported;
    else if (text.contains(QLatin1String("already mounted"), Qt::CaseInsensitive))
        code = cAlreadyAssigned;
    else if (text.contains(QLatin1String("Login"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive))
        code = cLogonFailure;
    else if (text.contains(QLatin1String("resolve"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("host"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("Connection refused"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        code = cBadNetPath;
    else if (text.contains(QLatin1String("No such file or directory"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("does not exist"), Qt::CaseInsensitive))
        code = cBadNetName;
    // Not connected is left out of the log because the disconnect loop expects it as its normal
    // end.
    if (code != cNotConnected)
        TMessageManager::Write(QStringLiteral("TNetwork.%1: %2: %3 (%4)")
                                   .arg(pOperation, pResource, text, QString::number(code)),
                               mlError);
    return code;
}

// Default system paths; SetConfigurationFiles replaces them, empty arguments restoring these.
struct TConfigFiles
{
    QString Samba = QStringLiteral("/etc/samba/smb.conf");
    QString Sssd = QStringLiteral("/etc/sssd/sssd.conf");
    QString Kerberos = QStringLiteral("/etc/krb5.conf");
};

// Guards the file paths and the domain controller cache; QMutex is not recursive, so no code
// holding it may call ClearCaches.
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

// Returns a copy so the files are read after the lock is released.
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
    // Example: key "Password Server" normalises to "passwordserver" and matches a line "password
    // server = DC1". The first matching line in the section wins.
    QFile file(pFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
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
            // Section names compare ignoring case; a later section header ends the previous
            // section.
            inSection =
                line.section(u']', 0, 0).mid(1).trimmed().compare(pSection, Qt::CaseInsensitive) ==
                0;
            continue;
        }
        const int equals = line.indexOf(u'=');
        if (inSection && equals > 0 && normalized(line.left(equals)) == wantedKey)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// Sources in priority order: SSSD's first domain, a Samba ADS realm, a Samba ADS or domain
// workgroup, a Kerberos realm with an existing keytab, then a plain workgroup as workgroup status.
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
    // A realm alone may be a user's Kerberos setup; the machine's own keytab shows it was joined.
    const QString realm5 =
        IniValue(files.Kerberos, QStringLiteral("libdefaults"), QStringLiteral("default_realm"));
    QString keytab = IniValue(files.Kerberos, QStringLiteral("libdefaults"),
                              QStringLiteral("default_keytab_name"));
    // Example: "FILE:/etc/my.keytab" becomes "/etc/my.keytab"; other prefixes are kept as they
    // are.
    if (keytab.startsWith(QLatin1String("FILE:"), Qt::CaseInsensitive))
        keytab = keytab.mid(5);
    if (keytab.isEmpty())
        keytab = QStringLiteral("/etc/krb5.keytab");
    if (!realm5.isEmpty() && QFile::exists(keytab))
        return {realm5, jsNetSetupDomainName};
    if (!workgroup.isEmpty())
        return {workgroup, jsNetSetupWorkgroupName};
    return {QString(), jsNetSetupUnjoined};
}

// Strips leading slashes, so "\\HOST" compares as "HOST"; an empty name means this computer.
bool IsThisComputer(const QString& pComputername)
{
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

// Only names of this computer get cached, since other names throw; "\\HOST" and "HOST" are
// separate cache keys.
TNetJoinInformation TNetwork::GetJoinInformation(const QString& pComputername)
{
    TNetJoinInformation information;
    if (JoinCache().TryGetValue(pComputername, information))
        return information;
    // Other computers cannot be queried here, so they get a bad-network-path error.
    if (!IsThisComputer(pComputername))
        throw EOSError::CreateWithPath(cBadNetPath, pComputername);
    information = ReadJoinInformation();
    JoinCache().AddToCache(pComputername, information);
    return information;
}

TNetSetupJoinStatus TNetwork::GetJoinStatus(const QString& pComputername)
{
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

// The cache is read only for an empty pSystem.
QString TNetwork::GetDomainController(const QString& pSystem)
{
    {
        QMutexLocker guard(&ConfigLock());
        if (pSystem.isEmpty() && DomainControllerCache().has_value())
            return *DomainControllerCache();
    }
    const TConfigFiles files = CurrentFiles();
    QString controller;
    const QString ownDomain = GetMachineDomainName();
    if (pSystem.isEmpty() || pSystem.compare(ownDomain, Qt::CaseInsensitive) == 0)
    {
        // Example: "password server = DC1, DC2" yields "DC1," then "DC1", and finally "\\DC1"; "*"
        // means automatic and falls through to SSSD's first ad_server.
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
        if (!controller.isEmpty() && !controller.startsWith(QLatin1String("\\\\")))
            controller.prepend(QLatin1String("\\\\"));
    }
    QMutexLocker guard(&ConfigLock());
    DomainControllerCache() = controller;
    return controller;
}

QStringList TNetwork::GetDirectoryServers(const QString& pDomain)
{
    const TConfigFiles files = CurrentFiles();
    QStringList servers;
    auto addHosts = [&servers](const QString& pList) {
        for (QString host : pList.split(u',', Qt::SkipEmptyParts))
        {
            host = host.trimmed();
            while (host.startsWith(u'\\') || host.startsWith(u'/'))
                host.remove(0, 1);
            if (!host.isEmpty() && host != u"*" && host.compare(u"_srv_") != 0)
                servers.append(QStringLiteral("ldap://") + host);
        }
    };
    if (pDomain.isEmpty())
        return servers;
    const QString section = QStringLiteral("domain/") + pDomain;
    for (const QString& uri : IniValue(files.Sssd, section, QStringLiteral("ldap_uri"))
                                  .split(u',', Qt::SkipEmptyParts))
        if (uri.trimmed().compare(u"_srv_") != 0)
            servers.append(uri.trimmed());
    addHosts(IniValue(files.Sssd, section, QStringLiteral("ad_server")));
    if (pDomain.compare(GetMachineDomainName(), Qt::CaseInsensitive) == 0)
        addHosts(IniValue(files.Samba, QStringLiteral("global"), QStringLiteral("password server"))
                     .replace(u' ', u','));
    // Configured servers are the ones to use; the name alone would ask the name service.
    if (servers.isEmpty())
        addHosts(pDomain);
    servers.removeDuplicates();
    return servers;
}

bool TNetwork::IsWindowsServer(const QString& pServerName)
{
    if (pServerName.isEmpty())
        throw EInvalidArgumentValue(
            QStringLiteral("This function cannot return a result for an empty server name"));
    // NetBIOS style "\\" prefix added when missing, e.g. "srv" becomes "\\srv".
    const QString server = pServerName.startsWith(QLatin1String("\\\\"))
                               ? pServerName
                               : QStringLiteral("\\\\") + pServerName;
    TSambaClient::TServerInfo info;
    QString error;
    const quint32 status = TSambaClient::GetServerInfo(server, info, error);
    if (status != 0)
    {
        TMessageManager::Write(
            QStringLiteral("TNetwork.IsWindowsServer: NetServerGetInfo returned error: ") + error,
            mlError);
        // The Samba status becomes the exception's code, with the server as its path.
        throw EOSError::CreateWithPath(status, server);
    }
    TMessageManager::Write(QStringLiteral("TNetwork.IsWindowsServer: Buffer.sv101_type=") +
                               QString::number(info.Type) +
                               QStringLiteral("  Buffer.sv101_comment=") + info.Comment,
                           mlInformation);
    return IsWindowsServerType(info.Type, info.Comment);
}

// Example: 0x8000 with a comment not starting "Samba 3" gives true; 0x8000|0x800 without 0x8 gives
// false, while adding 0x8 gives true again.
bool TNetwork::IsWindowsServerType(quint32 pType, const QString& pComment)
{
    constexpr quint32 serverNt = 0x8000;
    constexpr quint32 domainController = 0x8;
    constexpr quint32 backupController = 0x10;
    constexpr quint32 unixServer = 0x800;
    // Samba 3 announced itself as an NT server; its comment gives it away.
    return (pType & (serverNt | domainController | backupController)) != 0 &&
           !pComment.startsWith(QLatin1String("Samba 3"), Qt::CaseInsensitive) &&
           ((pType & unixServer) == 0 || (pType & domainController) != 0);
}

quint32 TNetwork::ConnectToNetworkResource(const QString& pResourceName, const QString& pUserName,
                                           const QString& pPassword, const QString& pLocalMapping,
                                           quint32 pAddtionalFlags)
{
    Q_UNUSED(pAddtionalFlags) // nothing is remembered in a profile here
    const QString resource = NetworkResource(pResourceName);
    if (resource.isEmpty())
        return cBadNetName;
    // Trailing slashes trimmed so "/mnt/x/" compares equal to the mount table's "/mnt/x".
    QString local = pLocalMapping;
    while (local.size() > 1 && local.endsWith(u'/'))
        local.chop(1);
    const QString mounted = TMountTable::NetworkToLocal(resource);
    // An existing mount is success when no place or the same place is asked, otherwise already
    // assigned.
    if (!mounted.isEmpty())
        return local.isEmpty() || local == mounted ? cSuccess : cAlreadyAssigned;

    if (local.isEmpty())
    {
        // The desktop's mount service: the user's own mount, no administrator needed.
        QByteArray answers;
        if (!pUserName.isEmpty())
        {
            // Answers follow gio's prompts for user, domain and password, one per line. Example:
            // "DOM\ann" answers "ann", "DOM" and the password; with no backslash the domain line
            // is empty. No user sends no answers.
            const QString domain =
                pUserName.contains(u'\\') ? pUserName.section(u'\\', 0, 0) : QString();
            const QString user = pUserName.section(u'\\', -1);
            answers = (user + u'\n' + domain + u'\n' + pPassword + u'\n').toUtf8();
        }
        const TToolResult result =
            RunTool(QStringLiteral("gio"), {QStringLiteral("mount"), SmbUrl(resource)}, answers);
        return ConnectionResult(QStringLiteral("ConnectToNetworkResource"), resource, result);
    }

    // A mount point of the caller's choice takes the kernel's client, which only the
    // superuser may mount.
    if (::geteuid() != 0)
        return cAccessDenied;
    // With no user name the share is mounted as guest.
    QStringList options;
    if (!pUserName.isEmpty())
    {
        options << QStringLiteral("username=") + pUserName.section(u'\\', -1);
        if (pUserName.contains(u'\\'))
            options << QStringLiteral("domain=") + pUserName.section(u'\\', 0, 0);
    }
    else
        options << QStringLiteral("guest");
    QStringList arguments{resource, local};
    arguments << QStringLiteral("-o") << options.join(u',');
    // The password goes through the environment, never the command line others can read.
    const TToolResult result = RunTool(QStringLiteral("mount.cifs"), arguments, {},
                                       {{QStringLiteral("PASSWD"), pPassword}});
    return ConnectionResult(QStringLiteral("ConnectToNetworkResource"), resource, result);
}

quint32 TNetwork::DisconnectNetworkResource(const QString& pResourceName, bool pForce)
{
    const QString resource = NetworkResource(pResourceName);
    if (resource.isEmpty())
        return cNotConnected;
    // Repeats until a helper's answer maps to cNotConnected or 5 s pass, waiting 500 ms while
    // processing messages between rounds. A successful unmount returns cSuccess and so goes round
    // again; the next round decides from what the mount table then shows.
    const quint64 start = TSystem::TickCount();
    quint32 result = cNotConnected;
    do
    {
        const QString mounted = TMountTable::NetworkToLocal(resource);
        TToolResult tool;
        if (!mounted.isEmpty())
        {
            QStringList arguments;
            // Force passes --force --lazy to umount; gio's unmount takes no such option.
            if (pForce)
                arguments << QStringLiteral("--force") << QStringLiteral("--lazy");
            tool = RunTool(QStringLiteral("umount"), arguments << mounted);
        }
        else
            tool = RunTool(QStringLiteral("gio"), {QStringLiteral("mount"),
                                                   QStringLiteral("--unmount"), SmbUrl(resource)});
        result = ConnectionResult(QStringLiteral("DisconnectNetworkResource"), resource, tool);
        TSystem::Delay(500, TSystem::pmAllMessages);
    } while (result != cNotConnected && TSystem::TickCount() - start <= 5000);
    return result;
}

quint32 TNetwork::RefreshNetworkDriveMapping(QChar pDriveLetter, bool pInteractive)
{
    return cBadNetName;
}

void TNetwork::RefreshNetworkDriveMappings()
{
    // Non-administrators get no refresh at all.
    if (!TSystem::IsLocalAdmin())
        return;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        RefreshNetworkDriveMapping(QChar::fromLatin1(letter), false);
}

// Lists each share section except global, homes and printers with its path; the path stays empty
// when the section has none, and a later path line replaces an earlier one.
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

void TNetwork::SetConfigurationFiles(const QString& pSambaConfig, const QString& pSssdConfig,
                                     const QString& pKerberosConfig)
{
    {
        // Empty arguments restore the default path for that file.
        QMutexLocker guard(&ConfigLock());
        const TConfigFiles defaults;
        ConfigFiles().Samba = pSambaConfig.isEmpty() ? defaults.Samba : pSambaConfig;
        ConfigFiles().Sssd = pSssdConfig.isEmpty() ? defaults.Sssd : pSssdConfig;
        ConfigFiles().Kerberos = pKerberosConfig.isEmpty() ? defaults.Kerberos : pKerberosConfig;
    }
    // Called after the scope ends because ClearCaches takes the same non-recursive lock.
    ClearCaches();
}

void TNetwork::ClearCaches()
{
    // The path conversions know this computer's shares.
    TUNCPathCache::Reset();
    // Join answers are dropped so the next query rereads the files.
    JoinCache().Clear();
    QMutexLocker guard(&ConfigLock());
    DomainControllerCache().reset();
}
