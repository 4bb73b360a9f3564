/*
 * Maps privilege names onto Linux capabilities and raises permitted ones to effective through
 * libcap. The name-only GetPrivilege works on the calling process's capability state, while the
 * token overload only checks whether the token belongs to uid 0. GetBackupPrivilege is throttled
 * by a shared next-attempt tick that ResetBackupPrivilegeTime clears. AddRemovePrivilege only
 * resolves the account before it answers.
 */
#include "core/security/TPrivilege.h"

#include "core/security/TUser.h"
#include "core/utils/TSystem.h"

#include <sys/capability.h>

#include <atomic>

namespace
{
// Tick count after which GetBackupPrivilege may ask again; 0 lets the first call ask. It is
// atomic, but the check and the later store are separate steps, so two threads may both ask.
std::atomic<quint64> sNextBackupAttempt{0};

// Linear search of the fixed table; pCapability is left untouched when the name is not listed.
bool CapabilityOf(const QString& pPrivilege, cap_value_t& pCapability)
{
    static const QList<QPair<QString, cap_value_t>> map = {
        {QStringLiteral("SeDebugPrivilege"), CAP_SYS_PTRACE},
        {QStringLiteral("SeBackupPrivilege"), CAP_DAC_READ_SEARCH},
        {QStringLiteral("SeRestorePrivilege"), CAP_DAC_OVERRIDE},
        {QStringLiteral("SeTakeOwnershipPrivilege"), CAP_CHOWN},
        {QStringLiteral("SeShutdownPrivilege"), CAP_SYS_BOOT}};
    for (const auto& [name, capability] : map)
        if (name == pPrivilege)
        {
            pCapability = capability;
            return true;
        }
    return false;
}
} // namespace

bool TPrivilege::GetPrivilege(const QString& pPrivilege)
{
    cap_value_t capability = 0;
    // An unknown name is refused before any capability state is read.
    if (!CapabilityOf(pPrivilege, capability))
        return false;
    cap_t state = ::cap_get_proc();
    if (!state)
        return true; // as with a process token that cannot be opened
    cap_flag_value_t permitted = CAP_CLEAR;
    bool granted = false;
    // Only a capability in the permitted set is switched on; cap_set_flag edits the fetched copy,
    // and cap_set_proc applies it.
    if (::cap_get_flag(state, capability, CAP_PERMITTED, &permitted) == 0 && permitted == CAP_SET)
        granted = ::cap_set_flag(state, CAP_EFFECTIVE, 1, &capability, CAP_SET) == 0 &&
                  ::cap_set_proc(state) == 0;
    ::cap_free(state);
    return granted;
}

bool TPrivilege::GetPrivilege(const QString& pPrivilege, const TUserToken& pToken)
{
    cap_value_t capability = 0;
    // The lookup only rejects unknown names; after that, the answer depends on nothing but the
    // token's uid being 0.
    return CapabilityOf(pPrivilege, capability) && pToken.IsValid() && pToken.Uid == 0;
}

bool TPrivilege::GetShutDownPrivilege()
{
    return GetPrivilege(QStringLiteral("SeShutdownPrivilege"));
}

bool TPrivilege::GetDebugPrivilege()
{
    return GetPrivilege(QStringLiteral("SeDebugPrivilege"));
}

bool TPrivilege::GetFileSystemPrivilege()
{
    // Short-circuit: the restore capability is not asked for when the take-ownership one fails.
    return GetPrivilege(QStringLiteral("SeTakeOwnershipPrivilege")) &&
           GetPrivilege(QStringLiteral("SeRestorePrivilege"));
}

bool TPrivilege::GetBackupPrivilege()
{
    // Example: an ask that ends at tick 1000 stores 1500, so a call at tick 1400 returns false at
    // once and one at 1501 asks again, whether or not the last ask succeeded.
    if (TSystem::TickCount() <= sNextBackupAttempt.load())
        return false;
    const bool granted = GetPrivilege(QStringLiteral("SeBackupPrivilege"));
    sNextBackupAttempt = TSystem::TickCount() + 500;
    return granted;
}

quint32 TPrivilege::AddRemovePrivilege(const QString& pUserName, const QString& pDomain,
                                       const QString& pPermissionName, bool pAddPermission)
{
    Q_UNUSED(pPermissionName)
    Q_UNUSED(pAddPermission)
    QString account = pUserName;
    // "CORP" and "bob" give "CORP\bob"; a domain already ending in a backslash is not given a
    // second one.
    if (!pDomain.isEmpty())
        account = (pDomain.endsWith(u'\\') ? pDomain : pDomain + u'\\') + pUserName;
    TSid sid;
    // The account is still resolved, so a bad name reports cInvalidAccountName rather than
    // cStatusNotSupported.
    if (!GetSidFromUserName(sid, account))
        return cInvalidAccountName;
    return cStatusNotSupported;
}

quint32 TPrivilege::AddLogOnAsServicePrivilege(const QString& pUserName, const QString& pDomain)
{
    return AddRemovePrivilege(pUserName, pDomain, QStringLiteral("SeServiceLogonRight"), true);
}

void TPrivilege::ResetBackupPrivilegeTime()
{
    // Zero is never at or after a real tick, so the next GetBackupPrivilege asks straight away.
    sNextBackupAttempt = 0;
}
