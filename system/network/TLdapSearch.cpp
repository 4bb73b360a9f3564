/*
 * Runs one LDAP search against a domain's directory servers and keeps the found entries for
 * reading row by row. Search parses the base path and opens a connection to the servers TNetwork
 * names. It binds with GSSAPI when a Kerberos cache seems present, else anonymously, and finds the
 * naming context when the path gives none. It then runs the subtree search through Run, which
 * turns each entry into a row through RowOf. Every failing stage leaves through Fail as
 * ELdapSearchError, and GetFirstRow and GetNextRow only walk the rows the last Search stored.
 */
#include "system/network/TLdapSearch.h"

#include "core/log/TDebug.h"
#include "core/network/TNetwork.h"

#include <QFile>

#include <ldap.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Bounds each connection attempt, set as LDAP_OPT_NETWORK_TIMEOUT in Search.
constexpr int cNetworkTimeoutSeconds = 5;
// Bounds each ldap_search_ext_s call in Run, the naming-context lookup and the main search alike.
constexpr int cSearchTimeoutSeconds = 15;

// The interaction record of the SASL library, which is all a quiet bind needs of it.
struct TSaslInteract
{
    // The fields must keep this order and these types, because AcceptDefaults walks the library's
    // array of records through this layout; a record with id 0 ends the array.
    unsigned long id;
    const char* challenge;
    const char* prompt;
    const char* defresult;
    const void* result;
    unsigned len;
};

// A quiet Kerberos bind asks nothing but may want its defaults confirmed.
int AcceptDefaults(LDAP*, unsigned, void*, void* pInteract)
{
    // Fills every record before the one with id 0. Each prompt gets the library's default or,
    // without one, an empty text, with the length strlen gives, so nothing is ever asked of the
    // user.
    for (auto* item = static_cast<TSaslInteract*>(pInteract); item && item->id != 0; ++item)
    {
        item->result = item->defresult ? item->defresult : "";
        item->len = unsigned(std::strlen(static_cast<const char*>(item->result)));
    }
    return LDAP_SUCCESS;
}

// Guesses whether a Kerberos ticket cache exists, so a GSSAPI bind is tried only when one may
// succeed. With KRB5CCNAME unset the path is /tmp/krb5cc_ plus the user id, e.g. /tmp/krb5cc_1000;
// "FILE:/tmp/krb5cc_1000" is cut to that path before the file is looked for.
bool HasKerberosTicket()
{
    QString cache = qEnvironmentVariable("KRB5CCNAME");
    if (cache.isEmpty())
        cache = QStringLiteral("/tmp/krb5cc_") + QString::number(::getuid());
    if (cache.startsWith(QLatin1String("FILE:")))
        cache = cache.mid(5);
    // Caches kept by the keyring or a daemon cannot be seen from here; the bind tells.
    return !cache.startsWith(u'/') || QFile::exists(cache);
}

// Unbinds the handle when the owning TLdapHandle goes out of scope, so a throw from Fail still
// closes the connection.
struct TLdapCloser
{
    void operator()(LDAP* pLdap) const { ldap_unbind_ext_s(pLdap, nullptr, nullptr); }
};
using TLdapHandle = std::unique_ptr<LDAP, TLdapCloser>;

struct TMessageFree
{
    void operator()(LDAPMessage* pMessage) const { ldap_msgfree(pMessage); }
};
using TLdapResult = std::unique_ptr<LDAPMessage, TMessageFree>;

// The message names the stage, the server list and the library's text for the code; the code
// itself stays readable through Code().
[[noreturn]] void Fail(const QString& pWhat, const QString& pServers, int pCode)
{
    throw ELdapSearchError(QStringLiteral("TLdapSearch: %1 at %2 failed: %3 (LDAP error %4)")
                               .arg(pWhat, pServers, QString::fromUtf8(ldap_err2string(pCode)),
                                    QString::number(pCode)),
                           pCode);
}

// The values of each attribute of one entry, as "attribute=value".
QStringList RowOf(LDAP* pLdap, LDAPMessage* pEntry)
{
    QStringList row;
    // ber holds the attribute iteration state and is freed once after the loop; each attribute
    // name is freed as soon as its values are copied.
    BerElement* ber = nullptr;
    for (char* attribute = ldap_first_attribute(pLdap, pEntry, &ber); attribute;
         attribute = ldap_next_attribute(pLdap, pEntry, ber))
    {
        const QString name = QString::fromUtf8(attribute);
        if (berval** values = ldap_get_values_len(pLdap, pEntry, attribute))
        {
            // Values are length-counted, not terminated, so bv_len decides how much is read; an
            // attribute with two values gives two texts such as "mail=a" and "mail=b".
            for (int i = 0; values[i]; ++i)
                row.append(name + u'=' +
                           QString::fromUtf8(values[i]->bv_val, qsizetype(values[i]->bv_len)));
            ldap_value_free_len(values);
        }
        ldap_memfree(attribute);
    }
    if (ber)
        ber_free(ber, 0);
    return row;
}

QList<QStringList> Run(LDAP* pLdap, const QString& pServers, const QByteArray& pBase, int pScope,
                       const QByteArray& pFilter, const QStringList& pAttributes)
{
    // The byte arrays stay alive in names for the whole call because list only points into them;
    // list ends with the null entry the attribute array needs.
    std::vector<QByteArray> names;
    for (const QString& attribute : pAttributes)
        names.push_back(attribute.toUtf8());
    std::vector<char*> list;
    for (QByteArray& name : names)
        list.push_back(name.data());
    list.push_back(nullptr);
    timeval timeout{cSearchTimeoutSeconds, 0};
    LDAPMessage* raw = nullptr;
    const int code =
        ldap_search_ext_s(pLdap, pBase.constData(), pScope, pFilter.constData(), list.data(), 0,
                          nullptr, nullptr, &timeout, LDAP_NO_LIMIT, &raw);
    // Owning the message before the code is checked frees it on every path, including when Fail
    // throws.
    TLdapResult result(raw);
    // A size-limit answer still carries the entries received so far; the shortfall is only logged
    // and those entries are returned.
    if (code == LDAP_SIZELIMIT_EXCEEDED)
        TDebug::Write(QStringLiteral("TLdapSearch: the directory at %1 gave only part of the "
                                     "answer (size limit)")
                          .arg(pServers));
    else if (code != LDAP_SUCCESS)
        Fail(QStringLiteral("search below \"%1\"").arg(QString::fromUtf8(pBase)), pServers, code);
    QList<QStringList> rows;
    for (LDAPMessage* entry = ldap_first_entry(pLdap, result.get()); entry;
         entry = ldap_next_entry(pLdap, entry))
        rows.append(RowOf(pLdap, entry));
    return rows;
}
} // namespace

ELdapSearchError::ELdapSearchError(const QString& pMessage, int pCode)
    : EQuorException(pMessage), fCode(pCode)
{}

TLdapSearch::TLdapSearch(const QString& pBasePath, const QString& pFilter,
                         const QStringList& pAttributes)
    : fBasePath(pBasePath), fFilter(pFilter), fAttributes(pAttributes)
{}

void TLdapSearch::Search()
{
    // Rows of an earlier search are dropped first, so a search that throws leaves nothing to read.
    fRows.clear();
    fRow = -1;
    QString rest = fBasePath;
    if (rest.startsWith(QLatin1String("LDAP://"), Qt::CaseInsensitive))
        rest = rest.mid(7);
    const QString domain = rest.section(u'/', 0, 0);
    QString base = rest.section(u'/', 1);
    const QString servers = TNetwork::GetDirectoryServers(domain).join(u' ');
    if (servers.isEmpty())
        throw ELdapSearchError(
            QStringLiteral("TLdapSearch: no directory server for \"%1\"").arg(fBasePath),
            LDAP_PARAM_ERROR);

    LDAP* raw = nullptr;
    // The servers reach ldap_initialize as one blank-separated list; the handle is owned at once,
    // so any later throw unbinds it.
    int code = ldap_initialize(&raw, servers.toUtf8().constData());
    TLdapHandle ldap(raw);
    if (code != LDAP_SUCCESS)
        Fail(QStringLiteral("opening"), servers, code);
    const int version = LDAP_VERSION3;
    ldap_set_option(raw, LDAP_OPT_PROTOCOL_VERSION, &version);
    // A directory domain refers clients to other servers of the forest; those would ask again
    // with credentials they cannot have.
    ldap_set_option(raw, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval networkTimeout{cNetworkTimeoutSeconds, 0};
    ldap_set_option(raw, LDAP_OPT_NETWORK_TIMEOUT, &networkTimeout);

    // Starting from a failure code makes the anonymous bind below run both when no ticket is seen
    // and when the Kerberos bind fails.
    code = LDAP_OTHER;
    if (HasKerberosTicket())
    {
        code = ldap_sasl_interactive_bind_s(raw, nullptr, "GSSAPI", nullptr, nullptr,
                                            LDAP_SASL_QUIET, AcceptDefaults, nullptr);
        if (code != LDAP_SUCCESS)
            TDebug::Write(QStringLiteral("TLdapSearch: Kerberos bind at %1 failed (%2), trying "
                                         "an anonymous one")
                              .arg(servers, QString::fromUtf8(ldap_err2string(code))));
    }
    if (code != LDAP_SUCCESS)
    {
        // An empty name with an empty credential makes this an anonymous simple bind.
        berval anonymous{0, nullptr};
        code = ldap_sasl_bind_s(raw, nullptr, LDAP_SASL_SIMPLE, &anonymous, nullptr, nullptr,
                                nullptr);
        if (code != LDAP_SUCCESS)
            Fail(QStringLiteral("bind"), servers, code);
    }

    if (base.isEmpty())
    {
        // The directory's own naming context, as its root entry tells.
        const QList<QStringList> root =
            Run(raw, servers, QByteArray(), LDAP_SCOPE_BASE, "(objectClass=*)",
                {QStringLiteral("defaultNamingContext"), QStringLiteral("namingContexts")});
        // value(0) gives an empty list when no root entry came back, which ends in the failure
        // below.
        const QStringList values = root.value(0);
        // The outer loop lets defaultNamingContext win over namingContexts, and within a key the
        // first value in server order is kept. Example: "namingContexts=DC=x" then
        // "defaultNamingContext=DC=y" gives "DC=y".
        for (const QString& key : {QStringLiteral("defaultNamingContext="),
                                   QStringLiteral("namingContexts=")})
        {
            for (const QString& value : values)
                if (base.isEmpty() && value.startsWith(key, Qt::CaseInsensitive))
                    base = value.mid(key.size());
        }
        if (base.isEmpty())
            Fail(QStringLiteral("reading the naming context"), servers, LDAP_NO_SUCH_OBJECT);
    }
    // The main search always covers the whole subtree below the base.
    fRows = Run(raw, servers, base.toUtf8(), LDAP_SCOPE_SUBTREE, fFilter.toUtf8(), fAttributes);
}

bool TLdapSearch::GetFirstRow(QStringList& pRow)
{
    fRow = -1;
    return GetNextRow(pRow);
}

bool TLdapSearch::GetNextRow(QStringList& pRow)
{
    // fRow is the index of the last row handed out and -1 means none yet, so the first call gives
    // row 0 and a call past the end returns false without moving.
    if (fRow + 1 >= fRows.size())
        return false;
    pRow = fRows.at(++fRow);
    return true;
}
