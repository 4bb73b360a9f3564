#pragma once

#include <QString>

struct TUserToken;

// Windows privileges as Linux capabilities of the process: "SeDebugPrivilege" is CAP_SYS_PTRACE,
// "SeBackupPrivilege" CAP_DAC_READ_SEARCH, "SeRestorePrivilege" CAP_DAC_OVERRIDE,
// "SeTakeOwnershipPrivilege" CAP_CHOWN and "SeShutdownPrivilege" CAP_SYS_BOOT. Enabling one makes
// a permitted capability effective; a capability that is not permitted cannot be gained.
class TPrivilege
{
public:
    TPrivilege() = delete;

    // False for an unknown name or a capability the process is not permitted.
    static bool GetPrivilege(const QString& pPrivilege);
    // For a logon token: only the superuser's token holds privileges.
    static bool GetPrivilege(const QString& pPrivilege, const TUserToken& pToken);
    static bool GetShutDownPrivilege();
    static bool GetDebugPrivilege();
    static bool GetFileSystemPrivilege();
    // Asks at most every 500 ms; a call within that span answers false without asking.
    static bool GetBackupPrivilege();
    // Account rights live in no local policy here: 1315 for an account that cannot be resolved,
    // else STATUS_NOT_SUPPORTED.
    static quint32 AddRemovePrivilege(const QString& pUserName, const QString& pDomain,
                                      const QString& pPermissionName, bool pAddPermission);
    static quint32 AddLogOnAsServicePrivilege(const QString& pUserName, const QString& pDomain);

    static constexpr quint32 cStatusNotSupported = 0xC00000BB;
    static constexpr quint32 cInvalidAccountName = 1315;

    // Lets the next GetBackupPrivilege ask at once (tests).
    static void ResetBackupPrivilegeTime();
};
