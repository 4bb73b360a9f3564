/*
 * Builds, parses, prints and compares security identifiers made of a 48-bit authority and a list
 * of 32-bit sub-authorities. Only the constructor sets validity, and a default identifier is
 * invalid. Unix users and groups store their kind (1 or 2) as the first sub-authority and the id
 * as the second. Hashing goes through the text form, so identifiers that are equal always hash
 * alike.
 */
#include "core/security/TSid.h"

#include <QHash>

TSid::TSid(quint64 pAuthority, QList<quint32> pSubAuthorities)
    : fValid(pAuthority < (quint64(1) << 48)), fAuthority(pAuthority),
      fSubAuthorities(std::move(pSubAuthorities))
{}

TSid TSid::User(uid_t pUid)
{
    // Example: uid 1000 gives authority 22 with sub-authorities {1, 1000}, printed
    // "S-1-22-1-1000".
    return TSid(cUnixAuthority, {1, quint32(pUid)});
}

TSid TSid::Group(gid_t pGid)
{
    return TSid(cUnixAuthority, {2, quint32(pGid)});
}

TSid TSid::Everyone()
{
    return TSid(cWorldAuthority, {0});
}

TSid TSid::FromString(const QString& pText)
{
    // "s-1-22-2-100" splits into five parts; the "S" may be either case, but the revision must be
    // exactly "1".
    const QStringList parts = pText.trimmed().split(u'-');
    if (parts.size() < 3 || parts[0].compare(QLatin1String("S"), Qt::CaseInsensitive) != 0 ||
        parts[1] != u"1")
        return {};
    bool ok = false;
    // An authority that parses but is 2^48 or larger still yields an invalid identifier through
    // the constructor.
    const quint64 authority = parts[2].toULongLong(&ok);
    if (!ok)
        return {};
    QList<quint32> subAuthorities;
    for (qsizetype i = 3; i < parts.size(); ++i)
    {
        // A part that is not an unsigned 32-bit decimal makes the whole text invalid.
        const quint32 value = parts[i].toUInt(&ok);
        if (!ok)
            return {};
        subAuthorities.append(value);
    }
    // Windows identifiers hold at most fifteen sub-authorities.
    if (subAuthorities.size() > 15)
        return {};
    return TSid(authority, subAuthorities);
}

bool TSid::IsUser() const
{
    return fValid && fAuthority == cUnixAuthority && fSubAuthorities.size() == 2 &&
           fSubAuthorities[0] == 1;
}

bool TSid::IsGroup() const
{
    return fValid && fAuthority == cUnixAuthority && fSubAuthorities.size() == 2 &&
           fSubAuthorities[0] == 2;
}

bool TSid::IsEveryone() const
{
    // Equal only to a valid identifier with authority 1 and the single sub-authority 0.
    return *this == Everyone();
}

QString TSid::ToString() const
{
    if (!fValid)
        return {};
    QString text = QStringLiteral("S-1-") + QString::number(fAuthority);
    for (const quint32 value : fSubAuthorities)
        text += u'-' + QString::number(value);
    return text;
}

bool TSid::operator==(const TSid& pOther) const
{
    // Two invalid identifiers are equal only if their authorities and sub-authorities are also
    // equal.
    return fValid == pOther.fValid && fAuthority == pOther.fAuthority &&
           fSubAuthorities == pOther.fSubAuthorities;
}

std::size_t TSidHash::operator()(const TSid& pSid) const
{
    return qHash(pSid.ToString());
}
