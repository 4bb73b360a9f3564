#pragma once

#include "core/rtl/DateTime.h"
#include "core/rtl/FormatArg.h"
#include "core/rtl/StringReplace.h"
#include "core/rtl/TSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <span>

// The library's plain string routines: regular-expression shortcuts, splitting and joining with
// quotes, prefixes and suffixes, replacing, character tests, number and date tests, formatting
// with escapes, and the reversible scrambling of stored texts. Positions are 1-based (0 or -1 for
// none, as stated per routine). Comparisons "without case" use Unicode case folding. No routine
// keeps state, so all may be called from any thread.

// Regular expressions (PCRE). An invalid pattern raises ERegularExpressionError.

// True when pPattern matches somewhere in pText, letter case ignored.
bool RegExIsMatch(const QString& pPattern, const QString& pText);
// The 1-based position and the length of the first match, letter case ignored; -1 and a length
// of -1 when nothing matches.
int RegExPos(const QString& pPattern, const QString& pText, int& pLength);
// Group pGroupIndex (0 = the whole match) of the first match, letter case ignored; empty without a
// match or when the pattern has no such group.
QString RegExGroup(const QString& pPattern, const QString& pText, int pGroupIndex);
// Every match replaced. "^" and "$" match at line breaks; with pSingleLine "." matches line breaks
// too. In pReplacement "\n" and "$n" (also "${n}" and "${name}") stand for a group, "$&" for the
// match, "\\" and "$$" for the character itself.
QString RegExReplace(const QString& pInput, const QString& pPattern, const QString& pReplacement,
                     bool pSingleLine, bool pCaseSensitive);

// Splitting and joining.

// Clears pList and fills it with the items of pText separated by pDelimiter. An item that starts
// with pQuote runs to its closing quote (a doubled quote is one quote character) and keeps its
// quotes only with pKeepQuotes; a delimiter inside quotes does not split an unquoted item either.
// With pTrim items are trimmed, and (unless pKeepQuotes) a trimmed item that starts with pQuote
// is unquoted, followed by whatever came after its closing quote. A delimiter at the end adds an
// empty last item; an empty text gives no items.
void SplitString(const QString& pText, QStringList& pList, QChar pDelimiter, QChar pQuote = u'"',
                 bool pKeepQuotes = false, bool pTrim = false);
// The parts of pText between the occurrences of pDelimiter that stand outside double quotes, in
// order and untrimmed, empty ones included (an empty text gives one empty part). The quotes stay
// in the parts only with pKeepQuotes.
QStringList SplitOutsideQuotes(const QString& pText, QChar pDelimiter, bool pKeepQuotes);
// Appends (does not clear) each trimmed part before an occurrence of pSeparator, empty parts
// included, and the trimmed rest after the last one unless it is empty.
void SplitTrimmed(const QString& pText, QStringList& pList, const QString& pSeparator);
// Every item enclosed in pQuote, joined with pSeparator; empty for an empty list.
QString JoinQuoted(const QStringList& pList, const QString& pSeparator, const QString& pQuote);
// pFirst + pSeparator + pSecond without doubling the separator (compared without case), and
// without it when either side is empty.
QString ConcatWithSeparator(const QString& pFirst, const QString& pSecond,
                            const QString& pSeparator);
// The text before the pCount-th pChar (0 and 1: the first); the whole text when there are fewer.
QString ExtractBeforeNthChar(const QString& pText, QChar pChar, int pCount);
// The text after the last pSeparator; the whole text when there is none.
QString ExtractAfterLast(const QString& pText, const QString& pSeparator);
// The 1-based start of the last occurrence (occurrences may overlap); 0 when none.
int LastPos(const QString& pText, const QString& pSubText);
// The 1-based position of pSubText in pText from pOffset on, ASCII letters compared without case;
// 0 when none.
int PosText(const QString& pText, const QString& pSubText, int pOffset = 1);

// Prefixes, suffixes and enclosing characters. "Without case" unless a parameter says otherwise.

bool StartsWith(const QString& pText, const QString& pPrefix, bool pCaseSensitive);
bool EndsWith(const QString& pText, const QString& pSuffix, bool pCaseSensitive);
// An empty text stays empty.
QString EnsureStartsWith(const QString& pText, const QString& pPrefix);
QString EnsureEndsWith(const QString& pText, const QString& pSuffix);
// One occurrence at that end.
QString RemovePrefix(const QString& pText, const QString& pPrefix);
QString RemoveSuffix(const QString& pText, const QString& pSuffix);
// Every repetition at the start, without case; an empty prefix removes nothing.
QString RemoveLeading(const QString& pText, const QString& pPrefix);
// Every repetition at the end, with case; an empty suffix removes nothing.
QString RemoveTrailing(const QString& pText, const QString& pSuffix);
// An empty text stays empty.
QString EnsureStartsWithChar(const QString& pText, QChar pChar);
QString EnsureEndsWithChar(const QString& pText, QChar pChar);
QString EnsureEnclosedIn(const QString& pText, QChar pChar);
QString RemoveLeadingChar(const QString& pText, QChar pChar);
QString RemoveTrailingChar(const QString& pText, QChar pChar);
bool IsEnclosedIn(const QString& pText, const QString& pEnclosure);
// Unquoting: without the first and last character when the text is enclosed in pChar (a text of
// that one character becomes empty).
QString RemoveEnclosingChar(const QString& pText, QChar pChar);
// Removes from the chosen ends the characters found in pChars (with pInvert: not found in it).
QString TrimChars(const QString& pText, const QString& pChars, bool pTrimStart, bool pTrimEnd,
                  bool pInvert);
// The leading characters both texts share, taken from pFirst.
QString CommonPrefix(const QString& pFirst, const QString& pSecond, bool pIgnoreCase);

// Replacing and removing.

// Every occurrence, without case; an empty pOld replaces nothing.
void ReplaceAll(QString& pText, const QString& pOld, const QString& pNew);
void ReplaceStrings(QString& pText, const QStringList& pOld, const QString& pNew);
// ReplaceAll(pOld[i], pNew[i]) pair by pair, in order.
void ReplaceStringPairs(QString& pText, const QStringList& pOld, const QStringList& pNew);
QString RemoveText(const QString& pText, const QString& pOld, TReplaceFlags pFlags);
QString RemoveChars(const QString& pText, const QString& pChars);
// CR LF, CR and LF each become pChar; then, unless pChar is null, every doubled pChar becomes one
// (one pass from the left, so four in a row become two).
QString ReplaceLineBreaks(const QString& pText, QChar pChar);
// The characters that XML and spreadsheet cells do not take (U+FDD0 .. U+FDEF, U+FFFE, U+FFFF and
// U+0005) replaced by pReplacement.
QString ReplaceNonCharacters(const QString& pText, const QString& pReplacement);
// "\t", "\r", "\n" and "\\" (also in upper case) turned into tab, CR, LF and one backslash, in
// that order; then Format with the arguments and the process format settings.
QString FormatWithEscapes(const QString& pFormat, std::initializer_list<TFormatArg> pArgs);
QString FormatWithEscapes(const QString& pFormat, std::span<const TFormatArg> pArgs);

// Tests and counts.

// An empty pSubText is never contained.
bool Contains(const QString& pText, const QString& pSubText, bool pIgnoreCase);
// Looks up to the first null character, as the text of a C string would end there.
bool ContainsChar(const QString& pText, QChar pChar);
bool ContainsAnyChar(const QString& pText, const QString& pChars);
bool ContainsWildcards(const QString& pText);
int CountChar(const QString& pText, QChar pChar);

enum TSameStringOption : quint8
{
    ssoIgnoreCase,
    ssoStripQuotes
};
using TSameStringOptions = TSet<TSameStringOption, 2>;

bool SameString(const QString& pFirst, const QString& pSecond, bool pIgnoreCase);
// With ssoStripQuotes, enclosing double quotes are removed from both texts first.
bool SameStringEx(const QString& pFirst, const QString& pSecond, TSameStringOptions pOptions);
// The trimmed text is a 32-bit integer.
bool IsInteger(const QString& pText);
// Not empty and only decimal digits, with pAllowSeparators also the process settings' decimal and
// thousands separators.
bool IsNumeric(const QString& pText, bool pAllowSeparators);
// pValue becomes 0; true when the text holds the date separator (and no backslash unless that is
// the separator) and reads as a date and time with the process format settings.
bool TryTextToDateTime(const QString& pText, TDateTime& pValue);
bool WideStringEquals(const QString& pWide, const QString& pText);
bool WideStringStartsWith(const QString& pWide, const QString& pText);

// Other.

void ClearText(QString& pText);

// Clears the variable first, then deletes what it held, so the object is never reachable half
// destroyed.
template <typename T> void FreeAndNilTyped(T*& pObject)
{
    T* object = pObject;
    pObject = nullptr;
    delete object;
}

template <typename T> void FreeAndNilTyped(std::unique_ptr<T>& pObject)
{
    std::unique_ptr<T> object = std::move(pObject);
    object.reset();
}

// Two upper-case hexadecimal digits per byte, high nibble first.
QByteArray BytesToHex(const QByteArray& pBytes);
// Scrambles the bytes with a 16-bit key (each byte depends on the key and on every byte before
// it) and returns them as BytesToHex text, twice as long as pText. Hides stored passwords from a
// casual look; it is no encryption against an attacker.
QByteArray EncryptString(const QByteArray& pText, quint16 pKey);
// The inverse; empty for text that is not an even number of hexadecimal digits.
QByteArray DecryptString(const QByteArray& pHex, quint16 pKey);
