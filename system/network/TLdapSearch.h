#pragma once

#include "core/errors/Exceptions.h"

#include <QList>
#include <QStringList>

// A failed directory search: the server could not be reached, refused the bind or the search.
// Code is the LDAP result code.
class ELdapSearchError : public EQuorException
{
public:
    ELdapSearchError(const QString& pMessage, int pCode);
    int Code() const { return fCode; }

private:
    int fCode;
};

// One search in a domain's directory: the base path "LDAP://" + domain, optionally followed by
// "/" + the distinguished name to search below (else the directory's own naming context), a
// filter and the attributes wanted. The domain's directory servers are those TNetwork names;
// the bind uses the user's Kerberos ticket when there is one, else an anonymous bind. Each found
// object is a row of "attribute=value" texts, one per value, in the server's order.
class TLdapSearch
{
public:
    TLdapSearch(const QString& pBasePath, const QString& pFilter, const QStringList& pAttributes);

    const QString& BasePath() const { return fBasePath; }
    // Asks the directory; raises ELdapSearchError. A server that returns only part of the answer
    // (a size limit) gives that part.
    void Search();
    bool GetFirstRow(QStringList& pRow);
    bool GetNextRow(QStringList& pRow);

private:
    QString fBasePath;
    QString fFilter;
    QStringList fAttributes;
    QList<QStringList> fRows;
    qsizetype fRow = -1;
};
