/*
 * Collects the library's string helpers. It covers case-insensitive regular-expression searches
 * and a replace whose replacement text understands group and context references. It also covers
 * quote-aware splitting and joining, prefix, suffix and enclosure edits, and character trimming
 * and replacement. Numbers and dates are checked against the current format settings, and bytes
 * can be scrambled reversibly into upper-case hex. The helpers keep no state beyond function-local
 * constants; patterns are compiled anew on each call, and an invalid one raises
 * ERegularExpressionError. Positions handed back are 1-based, with 0 or -1 meaning not found.
 */
#include "core/utils/StringUtils.h"

#include "core/rtl/DateTimeText.h"
#include "core/rtl/ERegularExpressionError.h"
#include "core/rtl/Format.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/rtl/TStrings.h"

#include <QRegularExpression>

#include <algorithm>

#include <cctype>

namespace
{
// Every regex helper goes through here, so a malformed pattern throws with its error offset
// instead of silently matching nothing.
QRegularExpression Compile(const QString& pPattern, QRegularExpression::PatternOptions pOptions)
{
    QRegularExpression expression(pPattern, pOptions);
    if (!expression.isValid())
        throw ERegularExpressionError(QStringLiteral("Error in regular expression at offset %1: %2")
                                          .arg(expression.patternErrorOffset())
                                          .arg(expression.errorString()));
    return expression;
}

QRegularExpressionMatch FirstMatchIgnoringCase(const QString& pPattern, const QString& pText)
{
    return Compile(pPattern, QRegularExpression::CaseInsensitiveOption).match(pText);
}

// The replacement text of one match: group references by "\" or "$".
QString ExpandReplacement(const QString& pReplacement, const QRegularExpressionMatch& pMatch,
                          const QString& pSubject)
{
    QString result;
    const qsizetype length = pReplacement.size();
    const int groups = pMatch.regularExpression().captureCount();
    for (qsizetype i = 0; i < length; ++i)
    {
        const QChar c = pReplacement[i];
        // A lone "\" or "$" at the end of the replacement, or one followed by no known code, is
        // copied as it is.
        if ((c != u'\\' && c != u'$') || i + 1 >= length)
        {
            result += c;
            continue;
        }
        const QChar next = pReplacement[i + 1];
        // A doubled marker, "\\" or "$$", yields one literal marker.
        if (next == c)
        {
            result += c;
            ++i;
        }
        else if (next.isDigit() && next.unicode() < 128)
        {
            int group = next.unicode() - u'0';
            ++i;
            // A second digit belongs to the reference when that group exists.
            if (i + 1 < length && pReplacement[i + 1].isDigit() &&
                pReplacement[i + 1].unicode() < 128)
            {
                const int twoDigits = group * 10 + (pReplacement[i + 1].unicode() - u'0');
                // Example: with 12 groups "$12" is group 12; with 3 groups it is group 1 followed
                // by a literal "2".
                if (twoDigits <= groups)
                {
                    group = twoDigits;
                    ++i;
                }
            }
            result += pMatch.captured(group);
        }
        else if (next == u'{')
        {
            const qsizetype close = pReplacement.indexOf(u'}', i + 2);
            if (close < 0)
            {
                // An unclosed "${" keeps the "$" and lets the "{" be copied on the next pass.
                result += c;
                continue;
            }
            const QString name = pReplacement.mid(i + 2, close - i - 2);
            bool isNumber = false;
            // A numeric name such as "${2}" selects by index, anything else by group name.
            const int group = name.toInt(&isNumber);
            result += isNumber ? pMatch.captured(group) : pMatch.captured(name);
            i = close;
        }
        else if (next == u'&')
        {
            result += pMatch.captured(0);
            ++i;
        }
        else if (next == u'`')
        {
            // $` and $' insert the subject before and after the whole match, and $_ inserts the
            // whole subject.
            result += pSubject.left(pMatch.capturedStart(0));
            ++i;
        }
        else if (next == u'\'')
        {
            result += pSubject.mid(pMatch.capturedEnd(0));
            ++i;
        }
        else if (next == u'_')
        {
            result += pSubject;
            ++i;
        }
        else
            result += c;
    }
    return result;
}

bool StartsWithNoCase(const QString& pText, const QString& pPrefix)
{
    return pText.startsWith(pPrefix, Qt::CaseInsensitive);
}

bool EndsWithNoCase(const QString& pText, const QString& pSuffix)
{
    return pText.endsWith(pSuffix, Qt::CaseInsensitive);
}

// Folds only a to z, so PosText compares all other letters exactly.
char16_t AsciiUpper(QChar pChar)
{
    const char16_t c = pChar.unicode();
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}
} // namespace

// Case is always ignored and only the first match is needed.
bool RegExIsMatch(const QString& pPattern, const QString& pText)
{
    return FirstMatchIgnoringCase(pPattern, pText).hasMatch();
}

// Example: RegExPos("b+", "aBBc", len) returns 2 with len 2, since matching ignores case and the
// start is 1-based; with no match both are -1.
int RegExPos(const QString& pPattern, const QString& pText, int& pLength)
{
    const QRegularExpressionMatch match = FirstMatchIgnoringCase(pPattern, pText);
    if (!match.hasMatch())
    {
        pLength = -1;
        return -1;
    }
    pLength = int(match.capturedLength(0));
    return int(match.capturedStart(0)) + 1;
}

QString RegExGroup(const QString& pPattern, const QString& pText, int pGroupIndex)
{
    const QRegularExpressionMatch match = FirstMatchIgnoringCase(pPattern, pText);
    // A group beyond the last one that took part in the match gives an empty text rather than an
    // error.
    if (!match.hasMatch() || pGroupIndex < 0 || pGroupIndex > match.lastCapturedIndex())
        return {};
    return match.captured(pGroupIndex);
}

QString RegExReplace(const QString& pInput, const QString& pPattern, const QString& pReplacement,
                     bool pSingleLine, bool pCaseSensitive)
{
    // Multiline is always on, so ^ and $ match at every line; pSingleLine also lets "." cross line
    // breaks.
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
    if (!pCaseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (pSingleLine)
        options |= QRegularExpression::DotMatchesEverythingOption;
    const QRegularExpression expression = Compile(pPattern, options);
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = expression.globalMatch(pInput);
    while (matches.hasNext())
    {
        const QRegularExpressionMatch match = matches.next();
        // Text between matches is copied untouched; copied tracks where the previous match ended.
        result += QStringView(pInput).mid(copied, match.capturedStart(0) - copied);
        result += ExpandReplacement(pReplacement, match, pInput);
        copied = match.capturedEnd(0);
    }
    result += QStringView(pInput).mid(copied);
    return result;
}

void SplitString(const QString& pText, QStringList& pList, QChar pDelimiter, QChar pQuote,
                 bool pKeepQuotes, bool pTrim)
{
    // The list is cleared first, unlike SplitTrimmed, which appends.
    pList.clear();
    const qsizetype length = pText.size();
    qsizetype pos = 0;
    while (pos < length)
    {
        QString item;
        if (pText[pos] == pQuote)
        {
            // ExtractQuotedStr advances pos past the quoted section.
            item = TStrings::ExtractQuotedStr(pText, pos, pQuote);
            if (pKeepQuotes)
                item = pQuote + item + pQuote;
        }
        else
        {
            const qsizetype start = pos;
            while (pos < length && pText[pos] != pDelimiter)
            {
                if (pText[pos] == pQuote)
                {
                    // A quoted section inside the item is passed over whole.
                    const qsizetype close = pText.indexOf(pQuote, pos + 1);
                    // An unclosed quote runs to the end of the text, so the rest becomes this
                    // item.
                    pos = close < 0 ? length : close + 1;
                }
                else
                    ++pos;
            }
            item = pText.mid(start, pos - start);
        }
        if (pTrim)
        {
            item = item.trimmed();
            // Trimming can bring a quote to the front, as in "  'a' x"; the quotes are then
            // removed, and any text after the closing quote is kept.
            if (!pKeepQuotes && item.startsWith(pQuote))
            {
                qsizetype end = 0;
                const QString inner = TStrings::ExtractQuotedStr(item, end, pQuote);
                item = inner + item.mid(end);
            }
        }
        pList << item;
        if (pos < length && pText[pos] == pDelimiter)
        {
            ++pos;
            // A delimiter at the very end adds a final empty item: "a,b," gives "a", "b" and "".
            if (pos == length)
                pList << QString();
        }
    }
}

// Only double quotes protect delimiters, and each one toggles, so an unbalanced quote shields the
// rest of the text; an empty input still yields one empty part.
QStringList SplitOutsideQuotes(const QString& pText, QChar pDelimiter, bool pKeepQuotes)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar character : pText)
    {
        if (character == u'"')
        {
            quoted = !quoted;
            if (pKeepQuotes)
                part += character;
        }
        else if (character == pDelimiter && !quoted)
        {
            parts << part;
            part.clear();
        }
        else
            part += character;
    }
    parts << part;
    return parts;
}

// Appends to pList without clearing it. Inner empty parts are kept but an empty last part is
// dropped: "a, ,b," with "," adds "a", "" and "b".
void SplitTrimmed(const QString& pText, QStringList& pList, const QString& pSeparator)
{
    qsizetype pos = 0;
    if (!pSeparator.isEmpty())
        for (qsizetype at = pText.indexOf(pSeparator); at >= 0; at = pText.indexOf(pSeparator, pos))
        {
            pList << pText.mid(pos, at - pos).trimmed();
            pos = at + pSeparator.size();
        }
    const QString rest = pText.mid(pos).trimmed();
    if (!rest.isEmpty())
        pList << rest;
}

// Each item is wrapped as given, even an empty one: ("", "a") with "," and "'" gives "'','a'".
QString JoinQuoted(const QStringList& pList, const QString& pSeparator, const QString& pQuote)
{
    QString result;
    for (qsizetype i = 0; i < pList.size(); ++i)
    {
        if (i > 0)
            result += pSeparator;
        result += pQuote + pList[i] + pQuote;
    }
    return result;
}

QString ConcatWithSeparator(const QString& pFirst, const QString& pSecond,
                            const QString& pSeparator)
{
    if (pSecond.isEmpty())
        return pFirst;
    if (pFirst.isEmpty())
        return pSecond;
    // Example: ("dir/", "file", "/") and ("dir", "/file", "/") both give "dir/file"; when either
    // side is empty, the other is returned unchanged.
    if (pSeparator.isEmpty() || EndsWithNoCase(pFirst, pSeparator) ||
        StartsWithNoCase(pSecond, pSeparator))
        return pFirst + pSecond;
    return pFirst + pSeparator + pSecond;
}

QString ExtractBeforeNthChar(const QString& pText, QChar pChar, int pCount)
{
    qsizetype at = -1;
    // A count below 1 counts as 1. Example: ("a.b.c", '.', 2) gives "a.b", and fewer occurrences
    // than asked give the whole text.
    for (int n = 0; n < qMax(1, pCount); ++n)
    {
        at = pText.indexOf(pChar, at + 1);
        if (at < 0)
            return pText;
    }
    return pText.left(at);
}

QString ExtractAfterLast(const QString& pText, const QString& pSeparator)
{
    const qsizetype at = pSeparator.isEmpty() ? -1 : pText.lastIndexOf(pSeparator);
    return at < 0 ? pText : pText.mid(at + pSeparator.size());
}

int LastPos(const QString& pText, const QString& pSubText)
{
    // 1-based like PosText; lastIndexOf's -1 for a missing text becomes 0.
    if (pSubText.isEmpty())
        return 0;
    return int(pText.lastIndexOf(pSubText)) + 1;
}

int PosText(const QString& pText, const QString& pSubText, int pOffset)
{
    if (pSubText.isEmpty() || pOffset < 1)
        return 0;
    const qsizetype last = pText.size() - pSubText.size();
    // pOffset is 1-based and the scan stops where the rest is shorter than pSubText. Example:
    // ("abcABC", "abc", 2) gives 4.
    for (qsizetype start = pOffset - 1; start <= last; ++start)
    {
        qsizetype k = 0;
        while (k < pSubText.size() && AsciiUpper(pText[start + k]) == AsciiUpper(pSubText[k]))
            ++k;
        if (k == pSubText.size())
            return int(start) + 1;
    }
    return 0;
}

bool StartsWith(const QString& pText, const QString& pPrefix, bool pCaseSensitive)
{
    return pText.startsWith(pPrefix, pCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool EndsWith(const QString& pText, const QString& pSuffix, bool pCaseSensitive)
{
    return pText.endsWith(pSuffix, pCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString EnsureStartsWith(const QString& pText, const QString& pPrefix)
{
    // An empty text stays empty instead of becoming the prefix alone; the test ignores case, so
    // "PREFIXabc" is kept for "prefix".
    if (pText.isEmpty() || StartsWithNoCase(pText, pPrefix))
        return pText;
    return pPrefix + pText;
}

QString EnsureEndsWith(const QString& pText, const QString& pSuffix)
{
    if (pText.isEmpty() || EndsWithNoCase(pText, pSuffix))
        return pText;
    return pText + pSuffix;
}

QString RemovePrefix(const QString& pText, const QString& pPrefix)
{
    return StartsWithNoCase(pText, pPrefix) ? pText.mid(pPrefix.size()) : pText;
}

QString RemoveSuffix(const QString& pText, const QString& pSuffix)
{
    // Removes one copy only, ignoring case; RemoveTrailing removes every repetition.
    return EndsWithNoCase(pText, pSuffix) ? pText.left(pText.size() - pSuffix.size()) : pText;
}

QString RemoveLeading(const QString& pText, const QString& pPrefix)
{
    if (pPrefix.isEmpty())
        return pText;
    qsizetype start = 0;
    // Repeats the case-insensitive removal: ("//a", "/") gives "a".
    while (QStringView(pText).mid(start).startsWith(pPrefix, Qt::CaseInsensitive))
        start += pPrefix.size();
    return pText.mid(start);
}

QString RemoveTrailing(const QString& pText, const QString& pSuffix)
{
    if (pSuffix.isEmpty())
        return pText;
    qsizetype end = pText.size();
    // Also repeats, but compares with case: ("a..", ".") gives "a".
    while (end >= pSuffix.size() && QStringView(pText).left(end).endsWith(pSuffix))
        end -= pSuffix.size();
    return pText.left(end);
}

QString EnsureStartsWithChar(const QString& pText, QChar pChar)
{
    if (pText.isEmpty() || pText.front() == pChar)
        return pText;
    return pChar + pText;
}

QString EnsureEndsWithChar(const QString& pText, QChar pChar)
{
    if (pText.isEmpty() || pText.back() == pChar)
        return pText;
    return pText + pChar;
}

QString EnsureEnclosedIn(const QString& pText, QChar pChar)
{
    return EnsureEndsWithChar(EnsureStartsWithChar(pText, pChar), pChar);
}

QString RemoveLeadingChar(const QString& pText, QChar pChar)
{
    return !pText.isEmpty() && pText.front() == pChar ? pText.mid(1) : pText;
}

QString RemoveTrailingChar(const QString& pText, QChar pChar)
{
    return !pText.isEmpty() && pText.back() == pChar ? pText.chopped(1) : pText;
}

bool IsEnclosedIn(const QString& pText, const QString& pEnclosure)
{
    return StartsWithNoCase(pText, pEnclosure) && EndsWithNoCase(pText, pEnclosure);
}

QString RemoveEnclosingChar(const QString& pText, QChar pChar)
{
    if (!IsEnclosedIn(pText, QString(pChar)))
        return pText;
    // A text made of just the enclosing character, once or twice, becomes empty, since a single
    // '"' both starts and ends with it.
    return pText.size() <= 2 ? QString() : pText.mid(1, pText.size() - 2);
}

QString TrimChars(const QString& pText, const QString& pChars, bool pTrimStart, bool pTrimEnd,
                  bool pInvert)
{
    // pInvert flips the set, so the characters not in pChars are trimmed: ("xx12ab", digits, start
    // only, inverted) gives "12ab".
    auto trimmed = [&](QChar pChar) { return pChars.contains(pChar) != pInvert; };
    qsizetype start = 0;
    qsizetype end = pText.size();
    if (pTrimStart)
        while (start < end && trimmed(pText[start]))
            ++start;
    if (pTrimEnd)
        while (end > start && trimmed(pText[end - 1]))
            --end;
    return pText.mid(start, end - start);
}

QString CommonPrefix(const QString& pFirst, const QString& pSecond, bool pIgnoreCase)
{
    const qsizetype limit = qMin(pFirst.size(), pSecond.size());
    qsizetype k = 0;
    while (k < limit &&
           (pIgnoreCase ? pFirst[k].toUpper() == pSecond[k].toUpper() : pFirst[k] == pSecond[k]))
        ++k;
    // The prefix keeps the case of pFirst.
    return pFirst.left(k);
}

void ReplaceAll(QString& pText, const QString& pOld, const QString& pNew)
{
    // An empty pOld would match between every character, so it is skipped; matching ignores case.
    if (!pOld.isEmpty())
        pText.replace(pOld, pNew, Qt::CaseInsensitive);
}

void ReplaceStrings(QString& pText, const QStringList& pOld, const QString& pNew)
{
    for (const QString& old : pOld)
        ReplaceAll(pText, old, pNew);
}

void ReplaceStringPairs(QString& pText, const QStringList& pOld, const QStringList& pNew)
{
    Q_ASSERT(pOld.size() == pNew.size());
    // In builds without assertions, extra entries of the longer list are ignored.
    const qsizetype pairs = qMin(pOld.size(), pNew.size());
    for (qsizetype i = 0; i < pairs; ++i)
        ReplaceAll(pText, pOld[i], pNew[i]);
}

QString RemoveText(const QString& pText, const QString& pOld, TReplaceFlags pFlags)
{
    return StringReplace(pText, pOld, QString(), pFlags);
}

QString RemoveChars(const QString& pText, const QString& pChars)
{
    QString result;
    result.reserve(pText.size());
    for (const QChar c : pText)
        if (!pChars.contains(c))
            result += c;
    return result;
}

QString ReplaceLineBreaks(const QString& pText, QChar pChar)
{
    QString result = pText;
    const QString replacement(pChar);
    result.replace(QStringLiteral("\r\n"), replacement);
    result.replace(u'\r', pChar);
    result.replace(u'\n', pChar);
    // Collapses pairs of the new character, so "a\r\n\nb" with ' ' becomes "a b"; with a null
    // pChar this pairing step is skipped.
    if (!pChar.isNull())
        result.replace(QString(2, pChar), replacement);
    return result;
}

QString ReplaceNonCharacters(const QString& pText, const QString& pReplacement)
{
    auto isNonCharacter = [](char16_t pCode) {
        // Matches U+FDD0 to U+FDEF, U+FFFE, U+FFFF and also the control code U+0005.
        return (pCode >= 0xFDD0 && pCode <= 0xFDEF) || pCode == 0xFFFE || pCode == 0xFFFF ||
               pCode == 0x0005;
    };
    // Nearly every text has none; it is then handed back shared instead of copied.
    const auto first = std::find_if(pText.cbegin(), pText.cend(),
                                    [&](QChar pChar) { return isNonCharacter(pChar.unicode()); });
    if (first == pText.cend())
        return pText;
    QString result;
    result.reserve(pText.size());
    // The part before the first hit is copied in one block.
    result.append(QStringView(pText.cbegin(), first));
    for (auto it = first; it != pText.cend(); ++it)
    {
        if (isNonCharacter(it->unicode()))
            result += pReplacement;
        else
            result += *it;
    }
    return result;
}

QString FormatWithEscapes(const QString& pFormat, std::initializer_list<TFormatArg> pArgs)
{
    return FormatWithEscapes(pFormat, std::span<const TFormatArg>(pArgs.begin(), pArgs.size()));
}

QString FormatWithEscapes(const QString& pFormat, std::span<const TFormatArg> pArgs)
{
    static const QStringList escapes{QStringLiteral("\\t"), QStringLiteral("\\r"),
                                     QStringLiteral("\\n"), QStringLiteral("\\\\")};
    static const QStringList characters{QStringLiteral("\t"), QStringLiteral("\r"),
                                        QStringLiteral("\n"), QStringLiteral("\\")};
    QString format = pFormat;
    // The escapes are replaced before formatting and, through ReplaceAll, without regard to case,
    // so "\T" also becomes a tab.
    ReplaceStringPairs(format, escapes, characters);
    return Format(format, pArgs);
}

bool Contains(const QString& pText, const QString& pSubText, bool pIgnoreCase)
{
    // An empty pSubText counts as not contained.
    return !pSubText.isEmpty() &&
           pText.contains(pSubText, pIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool ContainsChar(const QString& pText, QChar pChar)
{
    if (pText.isEmpty())
        return false;
    for (const QChar c : pText)
    {
        if (c == pChar)
            return true;
        // The search stops at an embedded null character as at the end of a C string: text after
        // it is never examined, and a null pChar is found there or at the end.
        if (c.isNull())
            return false;
    }
    // The end of the text stands for the terminating null character.
    return pChar.isNull();
}

bool ContainsAnyChar(const QString& pText, const QString& pChars)
{
    for (const QChar c : pText)
        if (pChars.contains(c))
            return true;
    return false;
}

bool ContainsWildcards(const QString& pText)
{
    return ContainsAnyChar(pText, QStringLiteral("*?"));
}

int CountChar(const QString& pText, QChar pChar)
{
    return int(pText.count(pChar));
}

bool SameString(const QString& pFirst, const QString& pSecond, bool pIgnoreCase)
{
    return SameStringEx(pFirst, pSecond,
                        pIgnoreCase ? TSameStringOptions{ssoIgnoreCase} : TSameStringOptions());
}

bool SameStringEx(const QString& pFirst, const QString& pSecond, TSameStringOptions pOptions)
{
    QString first = pFirst;
    QString second = pSecond;
    // Quotes are removed only where a text both starts and ends with '"', and before the
    // comparison.
    if (pOptions.Contains(ssoStripQuotes))
    {
        first = RemoveEnclosingChar(first, u'"');
        second = RemoveEnclosingChar(second, u'"');
    }
    return first.compare(second, pOptions.Contains(ssoIgnoreCase) ? Qt::CaseInsensitive
                                                                  : Qt::CaseSensitive) == 0;
}

// Surrounding blanks are ignored, and an all-blank text is not an integer.
bool IsInteger(const QString& pText)
{
    int value = 0;
    const QString text = pText.trimmed();
    return !text.isEmpty() && TryStrToInt(text, value);
}

bool IsNumeric(const QString& pText, bool pAllowSeparators)
{
    if (pText.isEmpty())
        return false;
    QChar decimal, thousand;
    if (pAllowSeparators)
    {
        const auto settings = FormatSettings();
        decimal = settings->DecimalSeparator;
        thousand = settings->ThousandSeparator;
    }
    for (const QChar c : pText)
    {
        // Up to code 255 only the ASCII digits are decimal digits.
        const bool digit = c.unicode() <= 255 ? (c >= u'0' && c <= u'9') : c.isDigit();
        // The null check keeps a null separator setting from admitting a null character.
        // Separators are accepted any number of times and anywhere, so "1.2.3" passes with '.' as
        // the decimal separator.
        if (!digit && !(pAllowSeparators && !c.isNull() && (c == decimal || c == thousand)))
            return false;
    }
    return true;
}

bool TryTextToDateTime(const QString& pText, TDateTime& pValue)
{
    pValue = 0;
    const auto settings = FormatSettings();
    const QChar separator = settings->DateSeparator;
    // Text without the date separator is rejected before parsing, and so is one with a backslash
    // unless the backslash is the separator; pValue then stays 0.
    if (!pText.contains(separator))
        return false;
    if (separator != u'\\' && pText.contains(u'\\'))
        return false;
    return TryStrToDateTime(pText, pValue, *settings);
}

bool WideStringEquals(const QString& pWide, const QString& pText)
{
    return pWide == pText;
}

bool WideStringStartsWith(const QString& pWide, const QString& pText)
{
    return pWide.startsWith(pText, Qt::CaseSensitive);
}

void ClearText(QString& pText)
{
    pText.clear();
}

QByteArray BytesToHex(const QByteArray& pBytes)
{
    // Upper-case hex, two characters per byte.
    return pBytes.toHex().toUpper();
}

namespace
{
// The key schedule: every output byte feeds the key for the next one.
constexpr quint16 ScrambleMultiplier = 52845;
constexpr quint16 ScrambleIncrement = 22719;

quint16 NextKey(quint16 pKey, uchar pScrambled)
{
    // The arithmetic runs in int and is cut back to 16 bits, so the key wraps around.
    return quint16((pScrambled + pKey) * ScrambleMultiplier + ScrambleIncrement);
}
} // namespace

QByteArray EncryptString(const QByteArray& pText, quint16 pKey)
{
    QByteArray scrambled(pText.size(), Qt::Uninitialized);
    quint16 key = pKey;
    for (qsizetype i = 0; i < pText.size(); ++i)
    {
        // Only the key's high byte masks the data, and the key then advances from the scrambled
        // byte, so decrypting with the same start key reproduces the same sequence; the hex output
        // is twice the input length.
        const uchar out = uchar(pText[i]) ^ uchar(key >> 8);
        scrambled[i] = char(out);
        key = NextKey(key, out);
    }
    return BytesToHex(scrambled);
}

QByteArray DecryptString(const QByteArray& pHex, quint16 pKey)
{
    // An odd length or any non-hex character gives an empty result instead of partial text.
    if (pHex.size() % 2 != 0)
        return {};
    for (const char c : pHex)
        if (!std::isxdigit(uchar(c)))
            return {};
    const QByteArray scrambled = QByteArray::fromHex(pHex);
    QByteArray text(scrambled.size(), Qt::Uninitialized);
    quint16 key = pKey;
    for (qsizetype i = 0; i < scrambled.size(); ++i)
    {
        const uchar in = uchar(scrambled[i]);
        text[i] = char(in ^ uchar(key >> 8));
        // Advances from the scrambled input byte, exactly as EncryptString does from its output.
        key = NextKey(key, in);
    }
    return text;
}
