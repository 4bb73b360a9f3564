/*
 * Keeps a case-insensitively sorted list of patterns without duplicates, with a parallel list of
 * objects. Every public change goes through Changed, which recomputes the MatchesAll and
 * MatchesNothing flags, drops the converted patterns TPatterns caches, and then calls the change
 * handler. TPatterns builds that cache on its first Matches after a change: it expands environment
 * placeholders and adds the automatic path wildcards. It joins the results with ";" for
 * PathMatchSpecMultiple. Constructors call SetPatterns and UpdateFlags rather than Changed,
 * because ResetConvertedPatterns is pure virtual while the base is being constructed.
 */
#include "core/enum/TPatterns.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/rtl/FormatSettings.h"
#include "core/utils/PlatformApi.h"
#include "core/utils/TSystem.h"

#include <QDomDocument>
#include <QDomElement>

namespace
{
// The same ordering drives both lower_bound and duplicate detection, which keeps fPatterns sorted
// as Insert expects.
bool LessWithoutCase(const QString& pA, const QString& pB)
{
    return pA.compare(pB, Qt::CaseInsensitive) < 0;
}

// The list separator of the user's format settings; ";" when it has none.
QChar ListSeparator()
{
    const auto settings = FormatSettings();
    return settings && !settings->ListSeparator.isNull() ? settings->ListSeparator : QChar(u';');
}

// Only spaces are skipped; tabs and other blanks stay.
QString TrimLeadingBlanks(const QString& pText)
{
    qsizetype start = 0;
    while (start < pText.size() && pText[start] == u' ')
        ++start;
    return pText.mid(start);
}
} // namespace

TCustomPatterns::TCustomPatterns(const QString& aName, bool pEmptyPatternsMatchAll)
    : fName(aName), fEmptyPatternsMatchAll(pEmptyPatternsMatchAll)
{
    fMatchesAll = pEmptyPatternsMatchAll;
    fMatchesNothing = !pEmptyPatternsMatchAll;
}

// Name and EmptyPatternsMatchAll are not taken from pSource: the copy is unnamed and has the flag
// off. Objects travel with their patterns because both lists are indexed alike.
TCustomPatterns::TCustomPatterns(const TCustomPatterns& pSource, bool pExcludeUnchecked)
    : TCustomPatterns(QString(), false)
{
    QStringList patterns;
    QList<QVariant> objects;
    for (int i = 0; i < pSource.Count(); ++i)
    {
        if (!pExcludeUnchecked || !PatternIsUnchecked(pSource.fPatterns.at(i)))
        {
            patterns.append(pSource.fPatterns.at(i));
            objects.append(pSource.fObjects.at(i));
        }
    }
    SetPatterns(patterns, objects);
    UpdateFlags();
}

TCustomPatterns::TCustomPatterns(const QStringList& pSource) : TCustomPatterns(QString(), false)
{
    SetPatterns(pSource);
    UpdateFlags();
}

bool TCustomPatterns::PatternIsUnchecked(const QString& pPattern)
{
    return pPattern.startsWith(QLatin1String("<||"), Qt::CaseInsensitive);
}

// Binary search over the sorted list. With ["a.txt", "B.csv"], inserting "b.CSV" finds the equal
// entry at index 1, inserts nothing and returns 1.
int TCustomPatterns::Insert(const QString& S, const QVariant& AObject, bool& pInserted)
{
    const auto at = std::lower_bound(fPatterns.cbegin(), fPatterns.cend(), S, LessWithoutCase);
    const int index = static_cast<int>(at - fPatterns.cbegin());
    pInserted = at == fPatterns.cend() || at->compare(S, Qt::CaseInsensitive) != 0;
    if (pInserted)
    {
        fPatterns.insert(index, S);
        fObjects.insert(index, AObject);
    }
    return index;
}

int TCustomPatterns::Add(const QString& S)
{
    return AddObject(S, QVariant());
}

int TCustomPatterns::AddObject(const QString& S, const QVariant& AObject)
{
    // The count returned here is one past the last index, not the position of an existing pattern.
    if (S.isEmpty() && AObject.isNull())
        return Count();
    bool inserted = false;
    const int index = Insert(S, AObject, inserted);
    if (inserted)
        Changed();
    return index;
}

// The index is ignored; any real insertion is refused because it would break the sort order.
void TCustomPatterns::InsertObject(int, const QString& S, const QVariant& AObject)
{
    if (S.isEmpty() && AObject.isNull())
        return;
    throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

void TCustomPatterns::Delete(int pIndex)
{
    // An index out of range is ignored without notification.
    if (pIndex < 0 || pIndex >= Count())
        return;
    fPatterns.removeAt(pIndex);
    fObjects.removeAt(pIndex);
    Changed();
}

void TCustomPatterns::Clear()
{
    fPatterns.clear();
    fObjects.clear();
    // Notifies even when the list was already empty.
    Changed();
}

void TCustomPatterns::Assign(const TCustomPatterns& Source)
{
    // The change handler is not copied; this list keeps its own and is notified once after the
    // copy.
    fName = Source.fName;
    fEmptyPatternsMatchAll = Source.fEmptyPatternsMatchAll;
    SetPatterns(Source.fPatterns, Source.fObjects);
    Changed();
}

void TCustomPatterns::Assign(const QStringList& Source)
{
    SetPatterns(Source);
    Changed();
}

void TCustomPatterns::SetPatterns(const QStringList& pPatterns, const QList<QVariant>& pObjects)
{
    fPatterns.clear();
    fObjects.clear();
    for (qsizetype i = 0; i < pPatterns.size(); ++i)
    {
        // value() gives a null QVariant past the end of pObjects, so a list without objects is
        // allowed. The first of any duplicates is kept.
        const QVariant object = pObjects.value(i);
        if (pPatterns.at(i).isEmpty() && object.isNull())
            continue;
        bool inserted = false;
        Insert(pPatterns.at(i), object, inserted);
    }
}

// Only texts are carried over; the objects of the checked patterns are dropped.
void TCustomPatterns::AssignWithoutUnchecked(const TCustomPatterns& pSource)
{
    fName = pSource.fName;
    fEmptyPatternsMatchAll = pSource.fEmptyPatternsMatchAll;
    QStringList checked;
    for (const QString& pattern : pSource.fPatterns)
        if (!PatternIsUnchecked(pattern))
            checked.append(pattern);
    Assign(checked);
}

void TCustomPatterns::AssignFromString(const QString& pString)
{
    // All accepted separators become the user's list separator first. With "*.txt, *.csv" and
    // separator ";", the items become "*.txt" and "*.csv" once the blank after the separator is
    // skipped. A text such as "a b" with no separator at all is split at its blanks.
    const QChar separator = ListSeparator();
    QString text = pString;
    text.replace(u',', separator);
    text.replace(u';', separator);
    text.replace(QLatin1String("#9"), QString(separator));
    if (!text.contains(separator))
        text.replace(u' ', separator);
    // The trailing separator makes every item, including the last, end in a separator, so each
    // pass of the loop finds one.
    text = text.trimmed() + separator;
    QStringList patterns;
    while (!text.isEmpty())
    {
        const qsizetype at = text.indexOf(separator);
        const QString item = at < 0 ? text : text.left(at);
        if (!item.isEmpty())
            patterns.append(item);
        text = at < 0 ? QString() : TrimLeadingBlanks(text.mid(at + 1).left(9999));
    }
    Assign(patterns);
}

// The order of the lists does not matter. Since neither list holds duplicates, equal counts plus
// every pattern being found in the other means both hold the same set. Names and objects are not
// compared.
bool TCustomPatterns::Equals(const TCustomPatterns* pPatterns) const
{
    if (!pPatterns || pPatterns->Count() != Count() ||
        pPatterns->fEmptyPatternsMatchAll != fEmptyPatternsMatchAll)
        return false;
    for (const QString& pattern : fPatterns)
        if (!pPatterns->fPatterns.contains(pattern, Qt::CaseInsensitive))
            return false;
    return true;
}

void TCustomPatterns::WriteToXMLNode(QDomNode& pParentNode) const
{
    // The owner document is null when pParentNode is itself a document, so the node is then used
    // as the document.
    QDomDocument document = pParentNode.ownerDocument();
    if (document.isNull())
        document = pParentNode.toDocument();
    QDomElement list = document.createElement(fName);
    for (const QString& pattern : fPatterns)
    {
        QDomElement element = document.createElement(QStringLiteral("pattern"));
        element.appendChild(document.createTextNode(pattern));
        list.appendChild(element);
    }
    pParentNode.appendChild(list);
}

QString TCustomPatterns::GetMatchingPattern(const QString& pString) const
{
    // Returns the first match in sorted order. Each pattern is tested as written, without the
    // environment expansion or automatic wildcards that TPatterns::Matches applies.
    for (const QString& pattern : fPatterns)
        if (!PatternIsUnchecked(pattern) && MatchesPatternList(pString, pattern))
            return pattern;
    return {};
}

void TCustomPatterns::SetEmptyPatternsMatchAll(bool pValue)
{
    fEmptyPatternsMatchAll = pValue;
    // With an empty list the flags follow the switch directly and no handler is called. Otherwise
    // Changed recomputes them, because a list of only unchecked patterns also depends on the
    // switch.
    if (fPatterns.isEmpty())
    {
        fMatchesAll = pValue;
        fMatchesNothing = !pValue;
    }
    else
        Changed();
}

QString TCustomPatterns::DelimitedTextNoUnchecked() const
{
    QStringList checked;
    for (const QString& pattern : fPatterns)
        if (!PatternIsUnchecked(pattern))
            checked.append(pattern);
    return checked.join(u';');
}

void TCustomPatterns::Changed()
{
    // Flags come first and the cache is dropped next, so the handler already sees the new state.
    UpdateFlags();
    ResetConvertedPatterns();
    if (fOnChange)
        fOnChange();
}

void TCustomPatterns::UpdateFlags()
{
    bool allUnchecked = true;
    // Stays true for an empty list. An empty list, or one holding only unchecked patterns,
    // therefore matches everything when the switch is on. MatchesNothing holds only for an empty
    // list with the switch off.
    for (const QString& pattern : fPatterns)
        allUnchecked = allUnchecked && PatternIsUnchecked(pattern);
    fMatchesAll = (fPatterns.size() == 1 && fPatterns.first() == QLatin1String("*")) ||
                  (allUnchecked && fEmptyPatternsMatchAll);
    fMatchesNothing = fPatterns.isEmpty() && !fEmptyPatternsMatchAll;
}

TPatterns::TPatterns(const QString& pName, bool pEmptyPatternsMatchAll)
    : TCustomPatterns(pName, pEmptyPatternsMatchAll)
{}

TPatterns::TPatterns(const TCustomPatterns& pSource, bool pExcludeUnchecked)
    : TCustomPatterns(pSource, pExcludeUnchecked)
{}

TPatterns::TPatterns(const QStringList& pSource) : TCustomPatterns(pSource) {}

TPatterns::~TPatterns() = default;

void TPatterns::Assign(const TCustomPatterns& Source)
{
    // AutoWildcard is taken only from another TPatterns. The base Assign then calls Changed, which
    // drops the cache built with the old setting.
    if (const auto* patterns = dynamic_cast<const TPatterns*>(&Source))
        fAutoWildcard = patterns->fAutoWildcard;
    TCustomPatterns::Assign(Source);
}

void TPatterns::SetAutoWildcard(bool pValue)
{
    fAutoWildcard = pValue;
    // The cached conversion depends on AutoWildcard, so it is rebuilt on the next Matches.
    ResetConvertedPatterns();
}

void TPatterns::ResetConvertedPatterns()
{
    fConvertedPatterns.clear();
    fConvertedPatternsVista.clear();
}

void TPatterns::ConvertPatterns()
{
    // A non-empty conversion is kept until Changed or SetAutoWildcard clears it.
    if (!fConvertedPatterns.isEmpty())
        return;
    for (QString pattern : Patterns())
    {
        // Unchecked patterns are left out here: "<" and "|" may occur in names on this system,
        // so their prefix alone would not keep them from matching.
        if (PatternIsUnchecked(pattern))
            continue;
        if (pattern.right(3).compare(QLatin1String("*.*"), Qt::CaseInsensitive) == 0)
            pattern += QLatin1String(".*");
        // Placeholders are expanded before the wildcard test, so a placeholder that expands to a
        // text with "*" or "?" gets no automatic variants.
        pattern = TSystem::ExpandEnvironmentStrings(pattern);
        fConvertedPatterns.append(pattern);
        if (fAutoWildcard && !pattern.contains(u'*') && !pattern.contains(u'?'))
        {
            fConvertedPatterns.append(QStringLiteral("*/") + pattern + QStringLiteral("/*"));
            fConvertedPatterns.append(QStringLiteral("*/") + pattern);
        }
    }
    fConvertedPatternsVista = fConvertedPatterns.join(u';');
}

bool TPatterns::Matches(const QString& pString)
{
    // The flags answer without building the cache, so a list that matches everything or nothing is
    // never converted.
    if (MatchesAll())
        return true;
    if (MatchesNothing())
        return false;
    ConvertPatterns();
    return PathMatchSpecMultiple(pString, fConvertedPatternsVista);
}

bool MatchesPatternList(const QString& pFileName, const QString& pSpec)
{
    // "*." also accepts any name without a dot, such as "README"; names with a dot go to
    // PathMatchSpec.
    if (pSpec == QLatin1String("*."))
        return !pFileName.contains(u'.') || PathMatchSpec(pFileName, pSpec);
    return PathMatchSpecMultiple(pFileName, pSpec);
}
