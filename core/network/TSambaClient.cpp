/*
 * Loads Samba's libnetapi and libsmbclient by name on first use, resolves every needed function
 * into one process-wide table, and answers server-info and share-list questions through them. Each
 * query first takes one shared mutex, then gets a library context that is made once and kept for
 * the process, and chooses ticket or anonymous sign-in by whether a Kerberos ticket cache is
 * found. It then asks the server by its bare host name and frees any buffer the library returned.
 * A failed load is kept as text, and each later query returns it with code 1.
 */
#include "core/network/TSambaClient.h"

#include "core/errors/ErrnoToWinError.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

extern "C" {
#include <netapi.h>
#include <libsmbclient.h>
}

namespace
{
// Returned for the errno values that SmbClientError counts as an unreachable server.
constexpr quint32 cBadNetPath = 53;

// Samba's two client libraries bring some ninety libraries of their own into the process. They
// are loaded with the first question to another server instead of with every start, which most
// runs (a command line, a window on local folders) never ask.
struct TSamba
{
    // Text of the first dlopen or dlsym failure; empty exactly when both libraries opened and
    // every pointer below was resolved.
    QString Error;
    decltype(&libnetapi_init) NetApiInit = nullptr;
    decltype(&libnetapi_set_debuglevel) NetApiSetDebugLevel = nullptr;
    decltype(&libnetapi_set_use_ccache) NetApiSetUseCCache = nullptr;
    decltype(&libnetapi_set_username) NetApiSetUserName = nullptr;
    decltype(&libnetapi_set_password) NetApiSetPassword = nullptr;
    decltype(&libnetapi_get_error_string) NetApiErrorString = nullptr;
    decltype(&NetApiBufferFree) BufferFree = nullptr;
    decltype(&NetServerGetInfo) ServerGetInfo = nullptr;
    decltype(&NetShareEnum) ShareEnum = nullptr;
    decltype(&smbc_new_context) NewContext = nullptr;
    decltype(&smbc_free_context) FreeContext = nullptr;
    decltype(&smbc_init_context) InitContext = nullptr;
    decltype(&smbc_setDebug) SetDebug = nullptr;
    decltype(&smbc_setFunctionAuthDataWithContext) SetAuthData = nullptr;
    decltype(&smbc_setOptionUseKerberos) SetUseKerberos = nullptr;
    decltype(&smbc_setOptionFallbackAfterKerberos) SetFallbackAfterKerberos = nullptr;
    decltype(&smbc_setOptionUseCCache) SetUseCCache = nullptr;
    decltype(&smbc_setPort) SetPort = nullptr;
    decltype(&smbc_getFunctionOpendir) Opendir = nullptr;
    decltype(&smbc_getFunctionReaddir) Readdir = nullptr;
    decltype(&smbc_getFunctionClosedir) Closedir = nullptr;

    bool Loaded() const { return Error.isEmpty(); }
};

const TSamba& Samba()
{
    // A function-local static is built once even when several threads call first, so the libraries
    // are loaded a single time; the handles are never closed, which keeps every pointer valid for
    // the life of the process. libsmbclient is only opened once libnetapi has opened, so dlerror
    // describes whichever open failed.
    static const TSamba samba = [] {
        TSamba loaded;
        void* netapi = ::dlopen("libnetapi.so.1", RTLD_NOW | RTLD_LOCAL);
        void* smbclient = netapi ? ::dlopen("libsmbclient.so.0", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!smbclient)
        {
            loaded.Error = QString::fromLocal8Bit(::dlerror());
            return loaded;
        }
        // Casts to the member's own pointer type. Only the first missing symbol's error is kept,
        // so the message names the earliest one that was not found.
        const auto take = [&](void* pLibrary, const char* pName, auto& pFunction) {
            pFunction = reinterpret_cast<std::remove_reference_t<decltype(pFunction)>>(
                ::dlsym(pLibrary, pName));
            if (!pFunction && loaded.Error.isEmpty())
                loaded.Error = QString::fromLocal8Bit(::dlerror());
        };
        take(netapi, "libnetapi_init", loaded.NetApiInit);
        take(netapi, "libnetapi_set_debuglevel", loaded.NetApiSetDebugLevel);
        take(netapi, "libnetapi_set_use_ccache", loaded.NetApiSetUseCCache);
        take(netapi, "libnetapi_set_username", loaded.NetApiSetUserName);
        take(netapi, "libnetapi_set_password", loaded.NetApiSetPassword);
        take(netapi, "libnetapi_get_error_string", loaded.NetApiErrorString);
        take(netapi, "NetApiBufferFree", loaded.BufferFree);
        take(netapi, "NetServerGetInfo", loaded.ServerGetInfo);
        take(netapi, "NetShareEnum", loaded.ShareEnum);
        take(smbclient, "smbc_new_context", loaded.NewContext);
        take(smbclient, "smbc_free_context", loaded.FreeContext);
        take(smbclient, "smbc_init_context", loaded.InitContext);
        take(smbclient, "smbc_setDebug", loaded.SetDebug);
        take(smbclient, "smbc_setFunctionAuthDataWithContext", loaded.SetAuthData);
        take(smbclient, "smbc_setOptionUseKerberos", loaded.SetUseKerberos);
        take(smbclient, "smbc_setOptionFallbackAfterKerberos", loaded.SetFallbackAfterKerberos);
        take(smbclient, "smbc_setOptionUseCCache", loaded.SetUseCCache);
        take(smbclient, "smbc_setPort", loaded.SetPort);
        take(smbclient, "smbc_getFunctionOpendir", loaded.Opendir);
        take(smbclient, "smbc_getFunctionReaddir", loaded.Readdir);
        take(smbclient, "smbc_getFunctionClosedir", loaded.Closedir);
        return loaded;
    }();
    return samba;
}

// Serialises every use of the library functions and contexts, and of the port.
QMutex& SambaLock()
{
    static QMutex lock;
    return lock;
}

// Read again on each EnumShares call, so a change applies to the next listing without a new
// context.
quint16& SmbPort()
{
    static quint16 port = 0;
    return port;
}

// The bare host name: without "//" or "\\" in front and without a trailing delimiter.
QByteArray HostOf(const QString& pServer)
{
    // Only leading and trailing delimiters go: "\\\\srv\\" and "//srv/" both give "srv", but
    // "//srv/share" gives "srv/share".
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
    // Example: with KRB5CCNAME unset and uid 1000 this checks "/tmp/krb5cc_1000"; "FILE:/tmp/x"
    // checks "/tmp/x".
    QString cache = QString::fromLocal8Bit(std::getenv("KRB5CCNAME"));
    if (cache.isEmpty())
        cache = QStringLiteral("/tmp/krb5cc_%1").arg(::getuid());
    // Caches kept by the kernel or a daemon (KEYRING:, KCM:) cannot be looked at as a file.
    if (cache.startsWith(QLatin1String("FILE:")))
        cache = cache.mid(5);
    else if (!cache.startsWith(u'/'))
        return true;
    return QFile::exists(cache);
}

// The one libnetapi context of the process (the library hands out the same one anyway).
libnetapi_ctx* NetApiContext(QString& pError)
{
    const TSamba& samba = Samba();
    if (!samba.Loaded())
    {
        pError = samba.Error;
        return nullptr;
    }
    // Made on the first successful init. After a failed init it stays null, so the next call tries
    // again. The sign-in settings below are applied on every call, so a ticket obtained or dropped
    // since the last call takes effect.
    static libnetapi_ctx* context = nullptr;
    if (!context)
    {
        const NET_API_STATUS status = samba.NetApiInit(&context);
        if (status != 0)
        {
            pError = QStringLiteral("libnetapi could not be initialised (%1)").arg(status);
            context = nullptr;
            return nullptr;
        }
        // Level "0" keeps the library's own logging quiet.
        samba.NetApiSetDebugLevel(context, "0");
    }
    // Without a name libnetapi would ask for a password on the terminal; empty ones sign in
    // anonymously.
    if (HasTicketCache())
        samba.NetApiSetUseCCache(context);
    else
    {
        samba.NetApiSetUserName(context, "");
        samba.NetApiSetPassword(context, "");
    }
    return context;
}

// The library's text is copied and then freed with its own free function; without a text the bare
// status number is used.
QString NetApiError(libnetapi_ctx* pContext, NET_API_STATUS pStatus)
{
    char* text = Samba().NetApiErrorString(pContext, pStatus);
    const QString result = text ? QString::fromUtf8(text) : QString::number(pStatus);
    if (text)
        Samba().BufferFree(text);
    return result;
}

// libsmbclient reports failures in errno: the network ones become "network path not found".
quint32 SmbClientError(int pErrno)
{
    // These five values all give 53; every other errno goes through the general errno mapping.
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
    // The length checks avoid writing into a zero-length buffer; empty strings give the library
    // anonymous credentials, whatever server or share it asks about.
    if (pUserLength > 0)
        pUser[0] = '\0';
    if (pPasswordLength > 0)
        pPassword[0] = '\0';
}
} // namespace

// Returns the library's status unchanged, or 1 when no context could be had. pInfo is only written
// on success with a buffer, so on failure it keeps what the caller put in.
quint32 TSambaClient::GetServerInfo(const QString& pServer, TServerInfo& pInfo, QString& pError)
{
    QMutexLocker guard(&SambaLock());
    libnetapi_ctx* context = NetApiContext(pError);
    if (!context)
        return 1;
    uint8_t* buffer = nullptr;
    // The temporary QByteArray from HostOf lives until the end of the full expression, so
    // constData stays valid for the whole call.
    const NET_API_STATUS status =
        Samba().ServerGetInfo(HostOf(pServer).constData(), 101, &buffer);
    if (status != 0)
        pError = NetApiError(context, status);
    else if (buffer)
    {
        const auto* info = reinterpret_cast<const SERVER_INFO_101*>(buffer);
        pInfo.Type = info->sv101_type;
        pInfo.Comment = QString::fromUtf8(info->sv101_comment);
    }
    if (buffer)
        Samba().BufferFree(buffer);
    return status;
}

quint32 TSambaClient::EnumSharesWithPaths(const QString& pServer, QList<TShare>& pShares,
                                          QString& pError)
{
    // Cleared before anything can fail, so every failure leaves an empty list.
    pShares.clear();
    QMutexLocker guard(&SambaLock());
    libnetapi_ctx* context = NetApiContext(pError);
    if (!context)
        return 1;
    uint8_t* buffer = nullptr;
    uint32_t read = 0;
    uint32_t total = 0;
    // UINT32_MAX as the preferred length asks for all entries in one buffer; with no resume handle
    // there is no second round, and only the `read` entries are copied.
    const NET_API_STATUS status = Samba().ShareEnum(HostOf(pServer).constData(), 2, &buffer,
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
        Samba().BufferFree(buffer);
    return status;
}

quint32 TSambaClient::EnumShares(const QString& pServer, QList<TShare>& pShares, QString& pError)
{
    pShares.clear();
    QMutexLocker guard(&SambaLock());
    const TSamba& samba = Samba();
    if (!samba.Loaded())
    {
        pError = samba.Error;
        return 1;
    }
    // One context for the process: freeing the last one also frees the configuration libnetapi
    // works with.
    static SMBCCTX* context = nullptr;
    if (!context)
    {
        SMBCCTX* made = samba.NewContext();
        if (!made)
        {
            pError = QString::fromLocal8Bit(std::strerror(errno));
            return ErrnoToWinError(errno);
        }
        samba.SetDebug(made, 0);
        samba.SetAuthData(made, NoCredentials);
        if (!samba.InitContext(made))
        {
            // errno is saved before FreeContext, which may change it.
            const int error = errno;
            samba.FreeContext(made, 1);
            pError = QString::fromLocal8Bit(std::strerror(error));
            return ErrnoToWinError(error);
        }
        context = made;
    }
    // Kerberos, fallback and ticket cache all follow the ticket check on every call; without a
    // ticket, NoCredentials supplies anonymous sign-in.
    const bool ticket = HasTicketCache();
    samba.SetUseKerberos(context, ticket);
    samba.SetFallbackAfterKerberos(context, ticket);
    samba.SetUseCCache(context, ticket);
    samba.SetPort(context, SmbPort());
    const QByteArray url = "smb://" + HostOf(pServer) + '/';
    // The getters return the function to call, hence the two sets of parentheses.
    SMBCFILE* folder = samba.Opendir(context)(context, url.constData());
    if (!folder)
    {
        const int error = errno;
        pError = QString::fromLocal8Bit(std::strerror(error));
        return SmbClientError(error);
    }
    // Only share entries are kept: file, printer, comms and IPC shares. Any other entry type the
    // listing returns is skipped, and Path stays empty because a listing entry carries no folder.
    while (const smbc_dirent* entry = samba.Readdir(context)(context, folder))
        if (entry->smbc_type == SMBC_FILE_SHARE || entry->smbc_type == SMBC_PRINTER_SHARE ||
            entry->smbc_type == SMBC_COMMS_SHARE || entry->smbc_type == SMBC_IPC_SHARE)
            pShares.append({QString::fromUtf8(entry->name), QString()});
    // After a successful open the result is 0 whatever the listing returned, including no shares
    // at all.
    samba.Closedir(context)(context, folder);
    return 0;
}

void TSambaClient::SetSmbPort(quint16 pPort)
{
    // The lock keeps the change from landing in the middle of an EnumShares call.
    QMutexLocker guard(&SambaLock());
    SmbPort() = pPort;
}
