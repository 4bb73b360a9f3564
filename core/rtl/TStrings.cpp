/*
 * Implements the delimited-text and name=value helpers of TStrings as static functions over
 * QStringList. When a quote character is set, writing quotes the items that reading would
 * otherwise split or trim, and reading removes those quotes through ExtractQuotedStr, the
 * counterpart of QuotedStr. The name=value functions split a line at its first separator; Values
 * and SetValues find their line through IndexOfName.
 */
#include "core/rtl/TStrings.h"

namespace
{
// Blanks and control characters, the separators of a non-strict delimited text.
bool IsBlank(QChar pChar)
{
    // Every code unit up to the space: the space itself and the control characters below it.
    return pChar.unicode() <= u' ';
}
} // namespace

QString TStrings::DelimitedText(const QStringList& pList, const TDelimiterOptions& pOptions)
{
    const QChar quote = pOptions.QuoteChar;
    // One empty item would otherwise give an empty text, which reads back as an empty list;
    // without a quote character it still does.
    if (pList.size() == 1 && pList[0].isEmpty())
        return quote.isNull() ? QString() : QString(2, quote);
    QString result;
    for (qsizetype i = 0; i < pList.size(); ++i)
    {
        const QString& item = pList[i];
        bool needsQuotes = false;
        // Empty items in longer lists stay unquoted: ["a", ""] writes "a,", and the final
        // delimiter reads back as the empty item.
        if (!quote.isNull())
            for (const QChar c : item)
                if (c == quote || c == pOptions.Delimiter ||
                    (!pOptions.StrictDelimiter && IsBlank(c)))
                {
                    needsQuotes = true;
                    break;
                }
        if (i > 0)
            result += pOptions.Delimiter;
        result += needsQuotes ? QuotedStr(item, quote) : item;
    }
    return result;
}

void TStrings::SetDelimitedText(QStringList& pList, const QString& pText,
                                const TDelimiterOptions& pOptions)
{
    pList = FromDelimitedText(pText, pOptions);
}

QStringList TStrings::FromDelimitedText(const QString& pText, const TDelimiterOptions& pOptions)
{
    QStringList list;
    const bool strict = pOptions.StrictDelimiter;
    const qsizetype length = pText.size();
    qsizetype pos = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (pos < length && IsBlank(pText[pos]))
                ++pos;
    };
    // Strict reading keeps blanks inside items; otherwise they are skipped at the start and
    // between items.
    skipBlanks();
    while (pos < length)
    {
        // A quoted item needs no delimiter after it: "a"b reads as "a" and "b".
        if (!pOptions.QuoteChar.isNull() && pText[pos] == pOptions.QuoteChar)
            list << ExtractQuotedStr(pText, pos, pOptions.QuoteChar);
        else
        {
            const qsizetype start = pos;
            // In non-strict reading an unquoted item also ends at a blank, so "a b" gives two
            // items.
            while (pos < length && pText[pos] != pOptions.Delimiter &&
                   (strict || !IsBlank(pText[pos])))
                ++pos;
            list << pText.mid(start, pos - start);
        }
        skipBlanks();
        if (pos < length && pText[pos] == pOptions.Delimiter)
        {
            // Only a delimiter that is the last character adds an empty item; non-strict "a, "
            // gives just "a", since blanks follow the comma.
            if (pos + 1 == length)
                list << QString();
            ++pos;
            skipBlanks();
        }
    }
    return list;
}

QString TStrings::Names(const QStringList& pList, qsizetype pIndex, QChar pSeparator)
{
    // pIndex must be a valid index, as QList::at requires. The name ends at the first separator,
    // so a value may contain it.
    const QString& line = pList.at(pIndex);
    const qsizetype at = line.indexOf(pSeparator);
    return at < 0 ? QString() : line.left(at);
}

QString TStrings::ValueFromIndex(const QStringList& pList, qsizetype pIndex, QChar pSeparator)
{
    const QString& line = pList.at(pIndex);
    const qsizetype at = line.indexOf(pSeparator);
    return at < 0 ? QString() : line.mid(at + 1);
}

qsizetype TStrings::IndexOfName(const QStringList& pList, const QString& pName, QChar pSeparator)
{
    for (qsizetype i = 0; i < pList.size(); ++i)
    {
        const qsizetype at = pList[i].indexOf(pSeparator);
        // The first matching line wins, and lines without the separator never match; an empty
        // pName matches a line that starts with the separator.
        if (at >= 0 && QStringView(pList[i]).left(at).compare(pName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStrings::Values(const QStringList& pList, const QString& pName, QChar pSeparator)
{
    const qsizetype index = IndexOfName(pList, pName, pSeparator);
    return index < 0 ? QString() : ValueFromIndex(pList, index, pSeparator);
}

void TStrings::SetValues(QStringList& pList, const QString& pName, const QString& pValue,
                         QChar pSeparator)
{
    const qsizetype index = IndexOfName(pList, pName, pSeparator);
    // Only the first line of that name is removed.
    if (pValue.isEmpty())
    {
        if (index >= 0)
            pList.removeAt(index);
        return;
    }
    const QString line = pName + pSeparator + pValue;
    if (index >= 0)
        pList[index] = line;
    else
        pList << line;
}

QString TStrings::ExtractQuotedStr(const QString& pText, qsizetype& pPos, QChar pQuote)
{
    if (pPos >= pText.size() || pText[pPos] != pQuote)
        return {};
    QString result;
    qsizetype pos = pPos + 1;
    while (pos < pText.size())
    {
        if (pText[pos] == pQuote)
        {
            // A doubled quote stands for one quote character and does not close the item.
            if (pos + 1 < pText.size() && pText[pos + 1] == pQuote)
            {
                result += pQuote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        result += pText[pos++];
    }
    // For an unclosed quote, pPos ends at the size of pText.
    pPos = pos;
    return result;
}

QString TStrings::QuotedStr(const QString& pText, QChar pQuote)
{
    QString quoted = pText;
    // Inner quotes are doubled, so ExtractQuotedStr reads the result back as pText.
    quoted.replace(pQuote, QString(2, pQuote));
    return pQuote + quoted + pQuote;
}
