#pragma once

#include <QString>

// A URL split into its parts, and the conversion of WebDAV URLs into the network path under
// which a mounted WebDAV share is reached ("//host@SSL@port/path").
struct TURL
{
    QString Host;
    QString Path;
    quint32 Port = 0;
    QString Protocol;
    QString Password;
    QString Username;
    // Query and fragment, with their leading "?" and "#".
    QString Params;
    bool UseSSL = false;

    TURL() = default;
    // Never raises: a text that is no URL gives an empty record with port 0.
    explicit TURL(const QString& pUrl);

    QString AsUrl() const;
    QString AsUnc() const;

    static bool IsURL(const QString& pUrl);
    static bool IsWebDav(const QString& pUrl);
    static QString StripProtocol(const QString& pURL);
};

bool IsIPv6Address(const QString& pText);
