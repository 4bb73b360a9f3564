/*
 * Splits a URL string into decoded parts with QUrl and reassembles them either as a URL or as a
 * UNC-style WebDAV path. It also offers text tests for URLs, WebDAV locations and IPv6 literals.
 * The constructor fills the fields, and AsUrl and AsUnc only read them; an invalid or scheme-less
 * string leaves every field at its default.
 */
#include "core/utils/TURL.h"

#include "core/paths/TPath.h"
#include "core/paths/TQuorPathList.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace
{
// Known default ports; 0 for any other scheme, which AsUrl and AsUnc treat as no port.
quint32 DefaultPort(const QString& pScheme)
{
    const QString scheme = pScheme.toLower();
    if (scheme == u"http")
        return 80;
    if (scheme == u"https")
        return 443;
    if (scheme == u"ftp")
        return 21;
    if (scheme == u"gopher")
        return 70;
    return 0;
}

QString WithoutLeadingSlashes(const QString& pPath)
{
    qsizetype at = 0;
    while (at < pPath.size() && pPath.at(at) == u'/')
        ++at;
    return pPath.mid(at);
}
} // namespace

TURL::TURL(const QString& pUrl)
{
    const QUrl url(pUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    // The capacities of the URL parts, in UTF-16 units; longer parts are cut.
    Protocol = url.scheme().left(32);
    Host = url.host(QUrl::FullyDecoded).left(256);
    Username = url.userName(QUrl::FullyDecoded).left(128);
    Password = url.password(QUrl::FullyDecoded).left(128);
    Path = url.path(QUrl::FullyDecoded).left(2048);
    QString extra;
    if (url.hasQuery())
        extra += u'?' + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        extra += u'#' + url.fragment(QUrl::FullyDecoded);
    Params = extra.left(1024);
    Port = url.port() > 0 ? quint32(url.port()) : DefaultPort(Protocol);
    // Compared on the cut Protocol, without regard to case, so HTTPS and FTPS count as well.
    UseSSL = Protocol.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
             Protocol.compare(QLatin1String("ftps"), Qt::CaseInsensitive) == 0;
}

QString TURL::AsUrl() const
{
    QString result = Protocol + QStringLiteral("://");
    if (!Username.isEmpty())
    {
        result += Username;
        if (!Password.isEmpty())
            result += u':' + Password;
        result += u'@';
    }
    result += Host;
    if (Port != 0)
        result += u':' + QString::number(Port);
    // Exactly one slash separates host and path: a Path of //a/b gives host/a/b.
    return result + u'/' + WithoutLeadingSlashes(Path) + Params;
}

QString TURL::AsUnc() const
{
    QString result = QStringLiteral("//");
    // An IPv6 host becomes a name: colons turn into hyphens and .ipv6-literal.net is appended, so
    // fe80::1 gives fe80--1.ipv6-literal.net.
    if (IsIPv6Address(Host))
        result += QString(Host).replace(u':', u'-') + QStringLiteral(".ipv6-literal.net");
    else
        result += Host;
    if (UseSSL)
        result += QStringLiteral("@SSL");
    // Ports 80 and 443 are left out; with UseSSL, @SSL stands for the secure port.
    if (Port != 0 && Port != 80 && Port != 443)
        result += u'@' + QString::number(Port);
    const QString path = WithoutLeadingSlashes(Path);
    if (path.isEmpty())
        return result + QStringLiteral("/DavWWWRoot/");
    return result + u'/' + path;
}

bool TURL::IsURL(const QString& pUrl)
{
    // Needs non-space text, a colon and then a character outside the excluded set. C:\dir fails
    // because a backslash follows its only colon, and a string ending in the colon fails too.
    static const QRegularExpression pattern(QStringLiteral("\\A\\S+:[^\\\\{}|^~\\[\\]`<>#%\"]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(pUrl).hasMatch();
}

bool TURL::IsWebDav(const QString& pUrl)
{
    // A local path answers for the network name of the share mounted there.
    if (TQuorPathList::StartsWithDriveLetter(pUrl))
    {
        const QString universal = TPath::GetUniversalName(pUrl);
        // Comparing with the input stops the recursion when no network name exists for the path.
        return universal != pUrl && IsWebDav(universal);
    }
    if (pUrl.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
        pUrl.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
        return true;
    if (!pUrl.startsWith(QLatin1String("//")))
        return false;
    return pUrl.contains(QLatin1String("@SSL"), Qt::CaseInsensitive) ||
           pUrl.contains(QLatin1String("/DavWWWRoot/"), Qt::CaseInsensitive) ||
           pUrl.endsWith(QLatin1String("/DavWWWRoot"), Qt::CaseInsensitive);
}

QString TURL::StripProtocol(const QString& pURL)
{
    static const QRegularExpression protocol(QStringLiteral("^[a-zA-Z]{2,}:(\\/\\/)?"));
    return QString(pURL).remove(protocol);
}

bool IsIPv6Address(const QString& pText)
{
    if (!pText.contains(u':'))
        return false;
    QString text = pText.trimmed();
    const qsizetype zone = text.indexOf(u'%');
    if (zone >= 0)
    {
        // A trailing % with no zone name after it makes the text no address.
        if (zone == text.size() - 1)
            return false;
        text = text.left(zone);
    }
    // Only the RFC 4291 text forms: eight groups, "::" compression, a dotted IPv4 tail.
    static const QRegularExpression allowed(QStringLiteral("\\A[0-9A-Fa-f:.]+\\z"));
    if (!allowed.match(text).hasMatch())
        return false;
    QHostAddress address;
    // QHostAddress parses the cleaned text, which must come out as IPv6 rather than IPv4.
    return address.setAddress(text) && address.protocol() == QHostAddress::IPv6Protocol;
}
