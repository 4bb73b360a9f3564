#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

#include <functional>

// A security identifier. Accounts and groups of this system have the identifiers that Samba gives
// them (S-1-22-1-<uid> for a user, S-1-22-2-<gid> for a group), so that stored owners and access
// lists read the same as on a file server; "Everyone" is the world identifier S-1-1-0.
class TSid
{
public:
    static constexpr quint64 cWorldAuthority = 1;
    static constexpr quint64 cUnixAuthority = 22;

    TSid() = default;
    TSid(quint64 pAuthority, QList<quint32> pSubAuthorities);

    static TSid User(uid_t pUid);
    static TSid Group(gid_t pGid);
    static TSid Everyone();
    // "S-1-<authority>-<sub>..."; an invalid identifier for any other text.
    static TSid FromString(const QString& pText);

    bool IsValid() const { return fValid; }
    bool IsUser() const;
    bool IsGroup() const;
    bool IsEveryone() const;
    // The uid or gid of a Unix identifier; meaningful only when IsUser or IsGroup.
    quint32 UnixId() const { return fSubAuthorities.value(1); }

    quint64 Authority() const { return fAuthority; }
    const QList<quint32>& SubAuthorities() const { return fSubAuthorities; }
    // "S-1-" + authority + "-" + each sub-authority, all unsigned decimal.
    QString ToString() const;

    bool operator==(const TSid& pOther) const;
    bool operator!=(const TSid& pOther) const { return !(*this == pOther); }

private:
    bool fValid = false;
    quint64 fAuthority = 0;
    QList<quint32> fSubAuthorities;
};

// Identifiers as keys of hashed containers.
struct TSidHash
{
    std::size_t operator()(const TSid& pSid) const;
};
