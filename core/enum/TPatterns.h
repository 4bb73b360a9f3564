#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QDomNode;

// A named, sorted list of wildcard patterns ("*.csv", "Temp") without duplicates (compared without
// case), with a switch for what an empty list means. A pattern starting with "<||" is unchecked:
// it stays in the list but never matches.
class TCustomPatterns
{
public:
    TCustomPatterns(const QString& aName, bool pEmptyPatternsMatchAll);
    TCustomPatterns(const TCustomPatterns& pSource, bool pExcludeUnchecked);
    explicit TCustomPatterns(const QStringList& pSource);
    virtual ~TCustomPatterns() = default;
    TCustomPatterns& operator=(const TCustomPatterns&) = delete;

    int Count() const { return static_cast<int>(fPatterns.size()); }
    QString Strings(int pIndex) const { return fPatterns.at(pIndex); }
    const QStringList& Patterns() const { return fPatterns; }
    // An empty text is not added; the result is the index, or the count when nothing was added.
    int Add(const QString& S);
    // The same with an object kept beside the pattern; an empty text is added only with an
    // object. A duplicate keeps the object it has.
    int AddObject(const QString& S, const QVariant& AObject);
    // The list is sorted, so no place can be chosen: an empty text without object is passed over,
    // anything else raises EStringListError.
    void InsertObject(int Index, const QString& S, const QVariant& AObject);
    // The object kept beside pattern pIndex; null when none was given.
    QVariant Objects(int pIndex) const { return fObjects.value(pIndex); }
    void Delete(int pIndex);
    void Clear();

    // From another pattern list also its name and EmptyPatternsMatchAll.
    virtual void Assign(const TCustomPatterns& Source);
    void Assign(const QStringList& Source);
    void AssignWithoutUnchecked(const TCustomPatterns& pSource);
    // Patterns separated by "," ";" or the text "#9"; by blanks only when none of those occurs.
    void AssignFromString(const QString& pString);
    bool Equals(const TCustomPatterns* pPatterns) const;
    // An element named after the list with one "pattern" element per pattern.
    void WriteToXMLNode(QDomNode& pParentNode) const;
    QString GetMatchingPattern(const QString& pString) const;

    bool MatchesAll() const { return fMatchesAll; }
    bool MatchesNothing() const { return fMatchesNothing; }
    bool EmptyPatternsMatchAll() const { return fEmptyPatternsMatchAll; }
    void SetEmptyPatternsMatchAll(bool pValue);
    QString Name() const { return fName; }
    void SetName(const QString& pName) { fName = pName; }
    QString DelimitedText() const { return fPatterns.join(u';'); }
    QString SpaceText() const { return fPatterns.join(u' '); }
    QString DelimitedTextNoUnchecked() const;
    void SetOnChange(std::function<void()> pHandler) { fOnChange = std::move(pHandler); }

    static bool PatternIsUnchecked(const QString& pPattern);

protected:
    virtual void ResetConvertedPatterns() = 0;
    virtual void ConvertPatterns() = 0;
    void Changed();

private:
    // Sorted, without empty texts and duplicates; no notification, so constructors may use it.
    // pObjects, when given, holds the object of each pattern (an empty text with an object stays).
    void SetPatterns(const QStringList& pPatterns, const QList<QVariant>& pObjects = {});
    // Inserts at the sorted place unless present; the index either way.
    int Insert(const QString& S, const QVariant& AObject, bool& pInserted);
    void UpdateFlags();

    QString fName;
    QStringList fPatterns;
    QList<QVariant> fObjects; // beside fPatterns, index for index
    bool fMatchesAll = false;
    bool fMatchesNothing = false;
    bool fEmptyPatternsMatchAll = false;
    std::function<void()> fOnChange;
};

// Pattern list that matches file names and paths, without regard to case, over the whole text.
// Patterns may hold environment placeholders; with AutoWildcard a pattern without wildcards also
// matches a path component of that name and everything below it.
class TPatterns : public TCustomPatterns
{
public:
    TPatterns(const QString& pName, bool pEmptyPatternsMatchAll);
    TPatterns(const TCustomPatterns& pSource, bool pExcludeUnchecked);
    explicit TPatterns(const QStringList& pSource);
    ~TPatterns() override;

    void Assign(const TCustomPatterns& Source) override;
    using TCustomPatterns::Assign;
    bool AutoWildcard() const { return fAutoWildcard; }
    void SetAutoWildcard(bool pValue);
    // Converts the patterns on first use after a change, so it is a writing operation: a list
    // is used by one thread at a time.
    bool Matches(const QString& pString);

protected:
    void ResetConvertedPatterns() override;
    void ConvertPatterns() override;

private:
    bool fAutoWildcard = true;
    QStringList fConvertedPatterns;
    QString fConvertedPatternsVista; // joined with ";"
};

// Whether a file name or path matches one list of patterns separated by ";".
bool MatchesPatternList(const QString& pFileName, const QString& pSpec);
