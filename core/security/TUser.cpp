/*
 * Looks up accounts, groups and identifiers in the system user database, keeps the answers in
 * thread-safe caches, checks passwords through PAM, and lets a thread take on another account's
 * file-system ids and groups. SupplyUser checks a password and caches a token under the user name.
 * LogOn applies a token's uid, gid and groups to the calling thread only, saving the thread's
 * earlier groups, and LogOff puts them back. Name-to-identifier mapping uses one cache keyed by
 * identifier, which is read in both directions. Failures set a thread-local error code that
 * LastError reads.
 */
#include "core/security/TUser.h"

#include "core/errors/Exceptions.h"
#include "core/network/TNetwork.h"
#include "core/security/TPrivilege.h"
#include "core/utils/PlatformApi.h"
#include "core/utils/TSystem.h"
#include "core/utils/TThreadSafeCache.h"

#include <QMutex>

#include <optional>

#include <cstdlib>
#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
constexpr quint32 cNoneMapped = 1332;
constexpr quint32 cInvalidHandle = 6;
constexpr quint32 cLogonFailure = 1326;
constexpr quint32 cPrivilegeNotHeld = 1314;
constexpr quint32 cNoSuchUser = 1317;

// Thread-local, so each thread's code survives until that thread calls LastError.
thread_local quint32 tLastError = 0;
// The thread's own groups from before its first logon, which LogOff gives back: once a logon has
// changed them, asking the system would only tell the taken-on account's groups.
thread_local std::optional<QList<gid_t>> tGroupsBeforeLogOn;

struct TNoCaseHash
{
    // Hashes the case-folded key so that "Bob" and "bob", which TNoCaseEqual treats as equal, land
    // in the same bucket.
    std::size_t operator()(const QString& pKey) const { return qHash(pKey.toCaseFolded()); }
};
struct TNoCaseEqual
{
    bool operator()(const QString& pLeft, const QString& pRight) const
    {
        return pLeft.compare(pRight, Qt::CaseInsensitive) == 0;
    }
};

using TUserCache = TThreadSafeCache<QString, TUserInfoRecord, TNoCaseHash, TNoCaseEqual>;
using TUserTokenCache = TThreadSafeCache<QString, TUserToken>;
using TGroupListCache = TThreadSafeCache<QString, QStringList>;
using TSidCache = TThreadSafeCache<TSid, QString, TSidHash>;

TUserCache& UserCache()
{
    static TUserCache cache;
    // 300000 ms, five minutes; the comma expression runs SetTimeToLive once, during the
    // thread-safe initialisation of the local static.
    static const bool configured = (cache.SetTimeToLive(300000), true);
    Q_UNUSED(configured)
    return cache;
}

TUserTokenCache& TokenCache()
{
    // No time-to-live is set here, unlike the user and group caches.
    static TUserTokenCache cache;
    return cache;
}

TGroupListCache& GroupCache()
{
    static TGroupListCache cache;
    // 3600000 ms, one hour of cached group lists.
    static const bool configured = (cache.SetTimeToLive(3600000), true);
    Q_UNUSED(configured)
    return cache;
}

TSidCache& SidCache()
{
    // Keyed by identifier; GetSidForUserNameFromCache searches it backwards, by name.
    static TSidCache cache;
    return cache;
}

// The account part of "DOMAIN\user".
QString AccountPart(const QString& pUserName)
{
    // No backslash gives lastIndexOf -1 and so the whole name; "CORP\bob" gives "bob"; "CORP\"
    // gives an empty string.
    return pUserName.mid(pUserName.lastIndexOf(u'\\') + 1);
}

const passwd* Account(const QString& pUserName)
{
    const QString name = AccountPart(pUserName);
    // The record points into the C library's static buffer, so the next getpw call can overwrite
    // it; callers copy the fields they need first.
    return name.isEmpty() ? nullptr : ::getpwnam(name.toLocal8Bit().constData());
}

QList<gid_t> GroupIds(const passwd& pAccount)
{
    // First try with room for 64 groups. On overflow, getgrouplist returns -1 and writes the
    // needed count. Example: an account in 70 groups fails, is resized to 70 and succeeds. A
    // second failure leaves the list empty.
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(pAccount.pw_name, pAccount.pw_gid, groups.data(), &count) < 0)
    {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(pAccount.pw_name, pAccount.pw_gid, groups.data(), &count) < 0)
            count = 0;
    }
    return QList<gid_t>(groups.begin(), groups.begin() + count);
}

// The calling thread's supplementary groups.
QList<gid_t> ProcessGroups()
{
    // getgroups(0, nullptr) only counts; negative results are clamped to 0, and the copy keeps
    // only what the second call read.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    const int read = count > 0 ? ::getgroups(count, groups.data()) : 0;
    return QList<gid_t>(groups.begin(), groups.begin() + std::max(read, 0));
}

// Answers the password prompts of a PAM conversation with the password; any other prompt is
// answered empty, and messages for the user are not shown (there is nobody at a terminal to read
// them).
int PasswordConversation(int pCount, const pam_message** pMessages, pam_response** pResponses,
                         void* pPassword)
{
    if (pCount <= 0)
        return PAM_CONV_ERR;
    // calloc, because PAM releases the responses with free; zeroing leaves resp null for messages
    // that get no answer.
    auto* responses =
        static_cast<pam_response*>(std::calloc(std::size_t(pCount), sizeof(pam_response)));
    if (!responses)
        return PAM_BUF_ERR;
    for (int i = 0; i < pCount; ++i)
        if (pMessages[i]->msg_style == PAM_PROMPT_ECHO_OFF ||
            pMessages[i]->msg_style == PAM_PROMPT_ECHO_ON)
        {
            const char* answer = pMessages[i]->msg_style == PAM_PROMPT_ECHO_OFF
                                     ? static_cast<const char*>(pPassword)
                                     : "";
            responses[i].resp = ::strdup(answer);
        }
    *pResponses = responses;
    return PAM_SUCCESS;
}

// Whether the account may log on with the password, asked of the system's authentication (PAM,
// service "remitra"; without a file of that name the system's default rules for other services
// apply). REMITRA_PAM_CONFDIR names another folder of service files. Only a process that may act
// as another account ever gets here, so the folder cannot widen anybody's rights.
quint32 CheckPassword(const QByteArray& pAccountName, const QString& pPassword)
{
    // A writable copy whose address travels as the conversation's data pointer; it is wiped once
    // PAM is finished.
    QByteArray password = pPassword.toUtf8();
    const pam_conv conversation{&PasswordConversation, password.data()};
    const QByteArray confDir = qgetenv("REMITRA_PAM_CONFDIR");
    pam_handle_t* handle = nullptr;
    // A null folder makes PAM use its default location for service files.
    int result = ::pam_start_confdir("remitra", pAccountName.constData(), &conversation,
                                     confDir.isEmpty() ? nullptr : confDir.constData(), &handle);
    // PAM_DISALLOW_NULL_AUTHTOK refuses accounts whose password is empty.
    if (result == PAM_SUCCESS)
        result = ::pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // A locked or expired account may not log on even with the right password.
    if (result == PAM_SUCCESS)
        result = ::pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // pam_end receives the last status so that the modules see how the session ended.
    if (handle)
        ::pam_end(handle, result);
    password.fill('\0');
    // Every PAM failure, from start to account check, is reported as the same logon failure code.
    return result == PAM_SUCCESS ? 0 : cLogonFailure;
}

// Thread-own ids: the system calls themselves act on the calling thread only, where the C
// library's wrappers would change every thread of the process.
bool SetThreadIdentity(uid_t pUid, gid_t pGid, const QList<gid_t>& pGroups)
{
    // Groups are set first, while the thread still has root's file-system ids. Only the
    // file-system uid and gid change, so the effective uid stays 0 and LogOff can switch back.
    if (::syscall(SYS_setgroups, pGroups.size(), pGroups.constData()) != 0)
        return false;
    ::setfsgid(pGid);
    ::setfsuid(pUid);
    // setfsuid reports the previous value; asking again with an invalid id reads the current one.
    return uid_t(::setfsuid(uid_t(-1))) == pUid && gid_t(::setfsgid(gid_t(-1))) == pGid;
}
} // namespace

QString TUser::GetLoggedOnUser()
{
    // Reads the file-system uid without changing it, so after LogOn this names the taken-on
    // account; an id with no passwd entry is returned as digits, e.g. "1234".
    const uid_t uid = uid_t(::setfsuid(uid_t(-1)));
    if (const passwd* account = ::getpwuid(uid))
        return QString::fromLocal8Bit(account->pw_name);
    return QString::number(uid);
}

bool TUser::IsSID(const QString& pString)
{
    // A prefix check only: "s-1-anything" counts as an identifier here.
    return pString.startsWith(QLatin1String("S-1"), Qt::CaseInsensitive);
}

void TUser::GetAllGroups(const QString& pUserName, QStringList& pGroups)
{
    bool known = false;
    const QStringList groups = TUserGroupCache::GetAllGroups(pUserName, &known);
    // pGroups is left unchanged when the account's groups cannot be found.
    if (known)
        pGroups = groups;
}

bool TUser::IsInGroup(const QString& pUserName, const QString& pGroupName)
{
    return TUserGroupCache::IsUserInGroup(pUserName, pGroupName);
}

bool TUser::IsInGroup(const QString& pUserName, const QStringList& pGroupNames)
{
    return TUserGroupCache::IsUserInGroups(pUserName, pGroupNames);
}

bool TUser::IsLoggedOnInGroup(const QString& pGroupName)
{
    return IsInGroup(GetLoggedOnUser(), pGroupName);
}

bool TUser::IsLoggedOnInGroup(const QStringList& pGroupNames)
{
    return IsInGroup(GetLoggedOnUser(), pGroupNames);
}

bool TUser::IsDomainAdmin(const QString& pUserName)
{
    // The directory of a domain is not searched from here; a computer in no domain has no domain
    // administrators at all.
    if (TNetwork::GetMachineDomainName().isEmpty())
        return false;
    // The directory's group as the name service names it: plain, "DOMAIN\group" (Winbind) or
    // "group@domain" (SSSD).
    return IsInGroup(pUserName, QStringList{QStringLiteral("domain admins"),
                                            QStringLiteral("*\\domain admins"),
                                            QStringLiteral("domain admins@*")});
}

bool TUser::GetUserInfoFromSystem(const QString& pUserName, TUserInfoRecord& pUserInfo)
{
    // Cleared first, so a failed lookup leaves an empty record.
    pUserInfo = {};
    const passwd* account = Account(pUserName);
    if (!account)
    {
        SetLastError(cNoSuchUser);
        return false;
    }
    // Example: GECOS "Bob Smith,Room 1,555,," gives full name "Bob Smith"; the trailing empty
    // fields are dropped, and the comment is "Room 1,555".
    const QStringList fields = QString::fromLocal8Bit(account->pw_gecos).split(u',');
    pUserInfo.fFullName = fields.value(0).trimmed();
    QStringList rest = fields.mid(1);
    while (!rest.isEmpty() && rest.last().trimmed().isEmpty())
        rest.removeLast();
    pUserInfo.fComment = rest.join(u',').trimmed();
    return true;
}

namespace
{
TUserInfoRecord CachedInfo(const QString& pUserName)
{
    TUserInfoRecord info;
    if (UserCache().TryGetValue(pUserName, info))
        return info;
    TUser::GetUserInfoFromSystem(pUserName, info);
    // Failed lookups are cached too, as empty records, so an unknown name is not asked again until
    // its entry expires.
    UserCache().AddToCache(pUserName, info);
    return info;
}
} // namespace

QString TUser::GetUserFullName(const QString& pUserName)
{
    const QString fullName = CachedInfo(pUserName).fFullName;
    return fullName.isEmpty() ? pUserName : fullName;
}

QString TUser::GetUserComment(const QString& pUserName)
{
    return CachedInfo(pUserName).fComment;
}

QString TUser::GetUserExtendedInfo(const QString& pUserName, TExtendedUserInfo pInfo)
{
    // Other kinds throw before any lookup; this path reads the system directly and skips the
    // cache.
    if (pInfo != uiFullName && pInfo != uiComment)
        throw EInvalidArgumentValue(QStringLiteral("GetUserExtendedInfo(TExtendedUserInfo)"),
                                    QString::number(int(pInfo)), QString());
    TUserInfoRecord info;
    if (!GetUserInfoFromSystem(pUserName, info))
        return {};
    return pInfo == uiFullName ? info.fFullName : info.fComment;
}

quint32 TUser::SupplyUser(const QString& pUserName, const QString& pPassword,
                          TUserToken& pUserToken)
{
    pUserToken = {};
    // Once a name has a cached token, the password is not checked again and that token is
    // returned.
    if (TokenCache().ContainsKey(pUserName))
    {
        TokenCache().TryGetValue(pUserName, pUserToken);
        return 0;
    }
    // Only a process with effective uid 0 can later switch file-system ids, so anything else is
    // refused before a password is checked.
    if (::geteuid() != 0)
        return cPrivilegeNotHeld;
    const passwd* account = Account(pUserName);
    if (!account)
        return cLogonFailure;
    // The account's record lives in the C library's buffer, which the authentication modules
    // reuse.
    const uid_t uid = account->pw_uid;
    // The name is copied into a QByteArray for the same reason the uid is copied.
    if (const quint32 refused = CheckPassword(QByteArray(account->pw_name), pPassword))
        return refused;
    // Looks the account up again by uid to fill in its gid and groups.
    pUserToken = TokenOf(uid);
    TokenCache().AddToCache(pUserName, pUserToken);
    return 0;
}

quint32 TUser::SupplyUser(const QString& pUserName, const QString& pPassword)
{
    TUserToken token;
    return SupplyUser(pUserName, pPassword, token);
}

quint32 TUser::LogOn(const TUserToken& pUserToken, bool pRequestBackupPrivilege)
{
    if (!pUserToken.IsValid())
        return cInvalidHandle;
    // The answer is not used, and the token overload turns nothing on.
    if (pRequestBackupPrivilege)
        TPrivilege::GetPrivilege(QStringLiteral("SeBackupPrivilege"), pUserToken);
    if (::geteuid() != 0)
        return cPrivilegeNotHeld;
    // Saved only by a thread's first LogOn; a second LogOn without LogOff keeps the original
    // groups.
    if (!tGroupsBeforeLogOn)
        tGroupsBeforeLogOn = ProcessGroups();
    if (!SetThreadIdentity(pUserToken.Uid, pUserToken.Gid, pUserToken.Groups))
    {
        // LogOff undoes a partial switch, for example groups already set but ids not.
        LogOff();
        return cPrivilegeNotHeld;
    }
    return 0;
}

quint32 TUser::LogOn(bool pRequestBackupPrivilege)
{
    if (TokenCache().Count() == 0)
        return cInvalidHandle;
    quint32 result = cInvalidHandle;
    // Tries each cached token in enumeration order; the first success wins, otherwise the last
    // token's code is returned.
    const auto names = TokenCache().GetEnumerator();
    while (names->MoveNext())
    {
        TUserToken token;
        TokenCache().TryGetValue(names->GetCurrent(), token);
        result = LogOn(token, pRequestBackupPrivilege);
        if (result == 0)
            break;
    }
    return result;
}

TUserToken TUser::TokenOf(uid_t pUid)
{
    TUserToken token;
    // An unknown uid yields a default-constructed token.
    if (const passwd* account = ::getpwuid(pUid))
    {
        token.Uid = account->pw_uid;
        token.Gid = account->pw_gid;
        token.Groups = GroupIds(*account);
    }
    return token;
}

quint32 TUser::LogOff()
{
    // ProcessGroups runs even when saved groups exist, because value_or takes its fallback already
    // evaluated. Without an earlier LogOn, the thread's current groups are set again.
    const QList<gid_t> groups = tGroupsBeforeLogOn.value_or(ProcessGroups());
    // The file-system ids go back to the effective ids, which LogOn never changed.
    if (!SetThreadIdentity(::geteuid(), ::getegid(), groups))
        return cPrivilegeNotHeld;
    // Cleared only after success, so a retried LogOff still has the saved groups.
    tGroupsBeforeLogOn.reset();
    return 0;
}

void TUser::ClearCaches()
{
    UserCache().Clear();
    TokenCache().Clear();
    GroupCache().Clear();
    SidCache().Clear();
}

quint32 TUser::LastError()
{
    return tLastError;
}

void TUser::SetLastError(quint32 pCode)
{
    tLastError = pCode;
}

QStringList TUserGroupCache::GetAllGroups(const QString& pUserName, bool* pKnown)
{
    if (pKnown)
        *pKnown = false;
    QStringList groups;
    if (GroupCache().TryGetValue(pUserName, groups))
    {
        if (pKnown)
            *pKnown = true;
        return groups;
    }
    // "HOST\bob", where HOST is this computer's name, returns empty without caching and leaves
    // pKnown false; any other domain prefix is stripped by Account.
    const int slash = pUserName.indexOf(u'\\');
    if (slash >= 0 &&
        pUserName.left(slash).compare(TSystem::GetComputerName(), Qt::CaseInsensitive) == 0)
        return {};
    const passwd* account = Account(pUserName);
    if (!account)
        return {};
    for (const gid_t gid : GroupIds(*account))
        if (const group* entry = ::getgrgid(gid))
        {
            const QString name = QString::fromLocal8Bit(entry->gr_name);
            // A group id can appear more than once, for example the primary group, so names are
            // deduplicated before sorting.
            if (!groups.contains(name))
                groups.append(name);
        }
    groups.sort();
    GroupCache().AddToCache(pUserName, groups);
    if (pKnown)
        *pKnown = true;
    return groups;
}

bool TUserGroupCache::IsUserInGroup(const QString& pUserName, const QString& pGroupName)
{
    bool known = false;
    // An unknown account gives an empty list and so false; PathMatchSpec lets patterns such as
    // "*\domain admins" match.
    const QStringList groups = GetAllGroups(pUserName, &known);
    for (const QString& name : groups)
        if (PathMatchSpec(name, pGroupName))
            return true;
    return false;
}

bool TUserGroupCache::IsUserInGroups(const QString& pUserName, const QStringList& pGroupNames)
{
    for (const QString& name : pGroupNames)
        if (IsUserInGroup(pUserName, name))
            return true;
    return false;
}

QString TSID2Username::GetSidAsString(const TSid& pSID)
{
    return pSID.ToString();
}

QString TSID2Username::GetUserNameFromSystem(const TSid& pSID, const QString& pSystemName)
{
    Q_UNUSED(pSystemName)
    if (!pSID.IsValid())
    {
        TUser::SetLastError(87);
        return {};
    }
    if (pSID.IsEveryone())
        return QStringLiteral("Everyone");
    if (pSID.IsUser())
        if (const passwd* account = ::getpwuid(uid_t(pSID.UnixId())))
            return QString::fromLocal8Bit(account->pw_name);
    if (pSID.IsGroup())
        if (const group* entry = ::getgrgid(gid_t(pSID.UnixId())))
            return QString::fromLocal8Bit(entry->gr_name);
    // Example: S-1-22-1-4242 with no passwd entry returns "S-1-22-1-4242" and sets the none-mapped
    // code.
    TUser::SetLastError(cNoneMapped);
    return pSID.ToString();
}

QString TSID2Username::GetUserNameFromCache(const TSid& pSID, const QString& pFilePath)
{
    QString name;
    if (SidCache().TryGetValue(pSID, name))
        return name;
    // Cleared so that the check against 87 below sees only this lookup; unmapped identifiers are
    // cached under their text form.
    TUser::SetLastError(0);
    name = GetUserNameFromSystem(pSID, pFilePath);
    if (TUser::LastError() != 87)
        SidCache().AddToCache(pSID, name);
    return name;
}

TSid TSID2Username::GetSidForUserNameFromCache(const QString& pUserName)
{
    TSid sid;
    // Finds an identifier whose cached name equals pUserName; sid stays invalid when there is
    // none.
    SidCache().LookupKeyForValue(pUserName, sid);
    return sid;
}

QString TSID2Username::GetSidAsStringFromUsername(const QString& pUserName)
{
    TSid sid;
    return GetSidFromUserName(sid, pUserName) ? sid.ToString() : QString();
}

bool GetSidFromUserName(TSid& pSID, const QString& pUserName)
{
    pSID = TSID2Username::GetSidForUserNameFromCache(pUserName);
    if (pSID.IsValid())
        return true;
    const QByteArray name = AccountPart(pUserName).toLocal8Bit();
    // Only the bare word "Everyone" matches, so "CORP\Everyone" does not. Users are tried before
    // groups, so a name that is both resolves to the user.
    if (pUserName.compare(QLatin1String("Everyone"), Qt::CaseInsensitive) == 0)
        pSID = TSid::Everyone();
    else if (const passwd* account = name.isEmpty() ? nullptr : ::getpwnam(name.constData()))
        pSID = TSid::User(account->pw_uid);
    else if (const group* entry = name.isEmpty() ? nullptr : ::getgrnam(name.constData()))
        pSID = TSid::Group(entry->gr_gid);
    else if (TUser::IsSID(pUserName))
        pSID = TSid::FromString(pUserName);
    if (!pSID.IsValid())
    {
        TUser::SetLastError(cNoneMapped);
        return false;
    }
    // The identifier's cached name becomes the text given, e.g. "CORP\bob", which
    // GetUserNameFromCache then returns.
    SidCache().AddToCache(pSID, pUserName);
    return true;
}

TSid GetCurrentProcessUserSid()
{
    // Uses the effective uid, which LogOn leaves unchanged, so a thread's taken-on account is not
    // reflected here.
    return TSid::User(::geteuid());
}

bool StringToSid(TSid& pSID, const QString& pText)
{
    pSID = TSid::FromString(pText);
    return pSID.IsValid();
}
