#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Asks another computer through Samba's client libraries: its service table through libnetapi
// (the server's type bits, its share list with local folders) and its share names through
// libsmbclient. Both libraries keep process-wide state, so every call is serialised. Calls sign
// in with the user's Kerberos ticket when there is one, else anonymously (a Samba server maps
// that to its guest); they never ask for a password. Results are Windows error codes, 0 on
// success, with the libraries' own words in pError.
class TSambaClient
{
public:
    TSambaClient() = delete;

    struct TServerInfo
    {
        quint32 Type = 0;
        QString Comment;
    };

    struct TShare
    {
        QString Name;
        // The share's folder as the server names it; empty when the server did not tell.
        QString Path;
    };

    // NetServerGetInfo at level 101.
    static quint32 GetServerInfo(const QString& pServer, TServerInfo& pInfo, QString& pError);
    // NetShareEnum at level 2 (names and folders; servers give it to administrators only).
    static quint32 EnumSharesWithPaths(const QString& pServer, QList<TShare>& pShares,
                                       QString& pError);
    // The share names as any signed-in or guest user sees them (libsmbclient), on the SMB port
    // set below.
    static quint32 EnumShares(const QString& pServer, QList<TShare>& pShares, QString& pError);

    // The TCP port of the share names' connection; 0 is SMB's own (445, then 139). libnetapi of
    // Samba 4.17 always uses those two. Tests point this at their own server.
    static void SetSmbPort(quint16 pPort);
};
