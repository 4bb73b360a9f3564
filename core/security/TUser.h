#pragma once

#include "core/security/TSid.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Accounts, groups and the names of security identifiers, answered through the name service
// switch (local files, or a directory when the system is joined to one). Lookups are cached for
// the whole process.

struct TUserInfoRecord
{
    QString fFullName;
    QString fComment;
};

enum TExtendedUserInfo : quint8
{
    uiFullName,
    uiComment
};

// What a logon hands out: the account's ids, ready to be taken on by a thread.
struct TUserToken
{
    uid_t Uid = uid_t(-1);
    gid_t Gid = gid_t(-1);
    QList<gid_t> Groups;

    bool IsValid() const { return Uid != uid_t(-1); }
    bool operator==(const TUserToken& pOther) const
    {
        return Uid == pOther.Uid && Gid == pOther.Gid && Groups == pOther.Groups;
    }
};

class TUser
{
public:
    TUser() = delete;

    // The account that the calling thread acts as (after LogOn the taken-on one), without domain.
    static QString GetLoggedOnUser();
    static bool IsSID(const QString& pString);

    // Leaves pGroups unchanged when the account's groups are not known.
    static void GetAllGroups(const QString& pUserName, QStringList& pGroups);
    // Group names may hold the wildcards "*" and "?".
    static bool IsInGroup(const QString& pUserName, const QString& pGroupName);
    static bool IsInGroup(const QString& pUserName, const QStringList& pGroupNames);
    static bool IsLoggedOnInGroup(const QString& pGroupName);
    static bool IsLoggedOnInGroup(const QStringList& pGroupNames);
    // Only a member of a directory domain can be its administrator; a computer in no domain has
    // none.
    static bool IsDomainAdmin(const QString& pUserName);

    // The full name and the remaining fields of the account's comment (GECOS) field.
    static bool GetUserInfoFromSystem(const QString& pUserName, TUserInfoRecord& pUserInfo);
    // The full name; the account name when it has none.
    static QString GetUserFullName(const QString& pUserName);
    static QString GetUserComment(const QString& pUserName);
    // Not cached. An info value outside the enumeration raises EInvalidArgumentValue.
    static QString GetUserExtendedInfo(const QString& pUserName, TExtendedUserInfo pInfo);

    // A logon token for the account, kept in the token cache under pUserName. Only the superuser
    // may act as another account, so any other caller gets 1314 (privilege not held); an unknown
    // account, a wrong password or an account that may not log on gives 1326 (logon failure).
    // The password is checked by the system's authentication (PAM service "remitra").
    static quint32 SupplyUser(const QString& pUserName, const QString& pPassword,
                              TUserToken& pUserToken);
    static quint32 SupplyUser(const QString& pUserName, const QString& pPassword);
    // The calling thread takes on the token's file-system identity (owner of new files, access
    // checks) until LogOff; other threads keep theirs. 0 or an error code.
    static quint32 LogOn(const TUserToken& pUserToken, bool pRequestBackupPrivilege);
    // 6 (invalid handle) when no token was supplied; else the cached tokens in turn.
    static quint32 LogOn(bool pRequestBackupPrivilege);
    static quint32 LogOff();
    // The ids an account acts with: its own, its primary group and all its groups; invalid for an
    // unknown uid.
    static TUserToken TokenOf(uid_t pUid);

    // Empties the process-wide caches (tests, and a change of the account database).
    static void ClearCaches();
    // The error code of the last lookup on this thread.
    static quint32 LastError();
    static void SetLastError(quint32 pCode);
};

// The groups of accounts, cached for an hour.
class TUserGroupCache
{
public:
    TUserGroupCache() = delete;

    // Empty with pKnown false for an account qualified with this computer's name (a local account
    // of the other platform) or an unknown one.
    static QStringList GetAllGroups(const QString& pUserName, bool* pKnown = nullptr);
    static bool IsUserInGroup(const QString& pUserName, const QString& pGroupName);
    static bool IsUserInGroups(const QString& pUserName, const QStringList& pGroupNames);
};

class TSID2Username
{
public:
    TSID2Username() = delete;

    static QString GetSidAsString(const TSid& pSID);
    // The account or group name; the identifier's text (last error 1332) when it names none.
    static QString GetUserNameFromSystem(const TSid& pSID, const QString& pSystemName = {});
    // As above through the name cache.
    static QString GetUserNameFromCache(const TSid& pSID, const QString& pFilePath = {});
    // Invalid when the name is not cached.
    static TSid GetSidForUserNameFromCache(const QString& pUserName);
    static QString GetSidAsStringFromUsername(const QString& pUserName);
};

// A user's identifier, else a group's; "Everyone"; or the text of an identifier. False when the
// name is none of these.
bool GetSidFromUserName(TSid& pSID, const QString& pUserName);
// The identifier of the account that this process runs as.
TSid GetCurrentProcessUserSid();
bool StringToSid(TSid& pSID, const QString& pText);
