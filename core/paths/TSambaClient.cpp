/*
 * Queries SMB servers through libnetapi (server details, and shares with their local paths) and
 * through libsmbclient (share names only). Every public call holds one process-wide mutex, because
 * each library is driven through a single static context and the port setting is shared. Before
 * each call the credentials are chosen afresh: the Kerberos ticket cache when one is found, else
 * an empty user and password. Results come back as a libnetapi status or as an errno mapped to a
 * Windows error code, with readable text in pError.
 */
#include "core/paths/TSambaClient.h"

#include "core/errors/ErrnoToWinError.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <netapi.h>
#include <libsmbclient.h>
}

namespace
{
// Returned for the errno values that mean the server could not be reached.
constexpr quint32 cBadNetPath = 53;

// A function-local static, so the mutex is built on first use, independent of static
// initialisation order.
QMutex& SambaLock()
{
    static QMutex lock;
    return lock;
}

quint16& SmbPort()
{
    // Zero until SetSmbPort is called; EnumShares reads it under the lock on every call.
    static quint16 port = 0;
    return port;
}

// The bare host name: without "//" or "\\" in front and without a trailing delimiter.
QByteArray HostOf(const QString& pServer)
{
    // Only leading and trailing delimiters go: "\\srv\" gives "srv", but "//srv/share" gives
    // "srv/share".
    QString host = pServer;
    while (host.startsWith(u'/') || host.startsWith(u'\\'))
        host.remove(0, 1);
    while (host.endsWith(u'/') || host.endsWith(u'\\'))
        host.chop(1);
    return host.toUtf8();
}

// A Kerberos ticket cache of the user: the one KRB5CCNAME names, else the default file.
bool HasTicketCache()
{
    // With KRB5CCNAME unset, the default file is named by the numeric user id, for example
    // "/tmp/krb5cc_1000".
    QString cache = QString::fromLocal8Bit(std::getenv("KRB5CCNAME"));
    if (cache.isEmpty())
        cache = QStringLiteral("/tmp/krb5cc_%1").arg(::getuid());
    // Caches kept by the kernel or a daemon (KEYRING:, KCM:) cannot be looked at as a file.
    if (cache.startsWith(QLatin1String("FILE:")))
        cache = cache.mid(5);
    else if (!cache.startsWith(u'/'))
        return true;
    // Only the file's existence is checked, not whether its tickets are still valid.
    return QFile::exists(cache);
}

// The one libnetapi context of the process (the library hands out the same one anyway).
libnetapi_ctx* NetApiContext(QString& pError)
{
    // If initialisation fails, the pointer stays null, so the next call tries again.
    static libnetapi_ctx* context = nullptr;
    if (!context)
    {
        const NET_API_STATUS status = libnetapi_init(&context);
        if (status != 0)
        {
            pError = QStringLiteral("libnetapi could not be initialised (%1)").arg(status);
            context = nullptr;
            return nullptr;
        }
        libnetapi_set_debuglevel(context, "0");
    }
    // Without a name libnetapi would ask for a password on the terminal; empty ones sign in
    // anonymously.
    if (HasTicketCache())
        libnetapi_set_use_ccache(context);
    else
    {
        libnetapi_set_username(context, "");
        libnetapi_set_password(context, "");
    }
    return context;
}

QString NetApiError(libnetapi_ctx* pContext, NET_API_STATUS pStatus)
{
    // The text is released with NetApiBufferFree; without text, the numeric status is used
    // instead.
    char* text = libnetapi_get_error_string(pContext, pStatus);
    const QString result = text ? QString::fromUtf8(text) : QString::number(pStatus);
    if (text)
        NetApiBufferFree(text);
    return result;
}

// libsmbclient reports failures in errno: the network ones become "network path not found".
quint32 SmbClientError(int pErrno)
{
    // ETIMEDOUT, for example, gives 53; every other errno goes through ErrnoToWinError.
    switch (pErrno)
    {
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ETIMEDOUT:
    case ENOENT:
        return cBadNetPath;
    default:
        return ErrnoToWinError(pErrno);
    }
}

// Anonymous unless a Kerberos ticket signs in; never a prompt.
void NoCredentials(SMBCCTX*, const char*, const char*, char*, int, char* pUser, int pUserLength,
                   char* pPassword, int pPasswordLength)
{
    // Empty strings are written into the user and password buffers, within their given lengths;
    // the workgroup and server buffers are left unchanged.
    if (pUserLength > 0)
        pUser[0] = '\0';
    if (pPasswordLength > 0)
        pPassword[0] = '\0';
}
} // namespace

// Returns the libnetapi status (0 on success), or 1 when no context could be made. pInfo is filled
// only on success, from the level-101 server record.
quint32 TSambaClient::GetServerInfo(const QString& pServer, TServerInfo& pInfo, QString& pError)
{
    QMutexLocker guard(&SambaLock());
    libnetapi_ctx* context = NetApiContext(pError);
    if (!context)
        return 1;
    uint8_t* buffer = nullptr;
    const NET_API_STATUS status = NetServerGetInfo(HostOf(pServer).constData(), 101, &buffer);
    if (status != 0)
        pError = NetApiError(context, status);
    else if (buffer)
    {
        const auto* info = reinterpret_cast<const SERVER_INFO_101*>(buffer);
        pInfo.Type = info->sv101_type;
        pInfo.Comment = QString::fromUtf8(info->sv101_comment);
    }
    // The buffer is freed on both success and failure.
    if (buffer)
        NetApiBufferFree(buffer);
    return status;
}

// Level 2 adds each share's local path. UINT32_MAX as the preferred length asks for all entries in
// one buffer, and only the read entries are used. The list is cleared first, so a failure leaves
// it empty.
quint32 TSambaClient::EnumSharesWithPaths(const QString& pServer, QList<TShare>& pShares,
                                          QString& pError)
{
    pShares.clear();
    QMutexLocker guard(&SambaLock());
    libnetapi_ctx* context = NetApiContext(pError);
    if (!context)
        return 1;
    uint8_t* buffer = nullptr;
    uint32_t read = 0;
    uint32_t total = 0;
    const NET_API_STATUS status = NetShareEnum(HostOf(pServer).constData(), 2, &buffer,
                                               UINT32_MAX, &read, &total, nullptr);
    if (status != 0)
        pError = NetApiError(context, status);
    else if (buffer)
    {
        const auto* shares = reinterpret_cast<const SHARE_INFO_2*>(buffer);
        for (uint32_t i = 0; i < read; ++i)
            pShares.append({QString::fromUtf8(shares[i].shi2_netname),
                            QString::fromUtf8(shares[i].shi2_path)});
    }
    if (buffer)
        NetApiBufferFree(buffer);
    return status;
}

quint32 TSambaClient::EnumShares(const QString& pServer, QList<TShare>& pShares, QString& pError)
{
    pShares.clear();
    QMutexLocker guard(&SambaLock());
    // One context for the process: freeing the last one also frees the configuration libnetapi
    // works with.
    static SMBCCTX* context = nullptr;
    // The context is created once. If initialisation fails, it is freed and the next call tries
    // again.
    if (!context)
    {
        SMBCCTX* made = smbc_new_context();
        if (!made)
        {
            pError = QString::fromLocal8Bit(std::strerror(errno));
            return ErrnoToWinError(errno);
        }
        smbc_setDebug(made, 0);
        // Installs the callback that answers every credential request with empty values, so no
        // prompt appears.
        smbc_setFunctionAuthDataWithContext(made, NoCredentials);
        if (!smbc_init_context(made))
        {
            const int error = errno;
            smbc_free_context(made, 1);
            pError = QString::fromLocal8Bit(std::strerror(error));
            return ErrnoToWinError(error);
        }
        context = made;
    }
    // The Kerberos options are set again on every call, so a ticket obtained later takes effect on
    // the next enumeration.
    const bool ticket = HasTicketCache();
    smbc_setOptionUseKerberos(context, ticket);
    smbc_setOptionFallbackAfterKerberos(context, ticket);
    smbc_setOptionUseCCache(context, ticket);
    // Applied on every call, so a port set through SetSmbPort is used by the next listing.
    smbc_setPort(context, SmbPort());
    const QByteArray url = "smb://" + HostOf(pServer) + '/';
    SMBCFILE* folder = smbc_getFunctionOpendir(context)(context, url.constData());
    if (!folder)
    {
        const int error = errno;
        pError = QString::fromLocal8Bit(std::strerror(error));
        return SmbClientError(error);
    }
    // File, printer, comms and IPC shares are kept, without a path; workgroups, servers and other
    // entry types are skipped.
    while (const smbc_dirent* entry = smbc_getFunctionReaddir(context)(context, folder))
        if (entry->smbc_type == SMBC_FILE_SHARE || entry->smbc_type == SMBC_PRINTER_SHARE ||
            entry->smbc_type == SMBC_COMMS_SHARE || entry->smbc_type == SMBC_IPC_SHARE)
            pShares.append({QString::fromUtf8(entry->name), QString()});
    smbc_getFunctionClosedir(context)(context, folder);
    return 0;
}

void TSambaClient::SetSmbPort(quint16 pPort)
{
    // Locked, so the port cannot change while EnumShares reads it.
    QMutexLocker guard(&SambaLock());
    SmbPort() = pPort;
}
