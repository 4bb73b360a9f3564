#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The text views of a string list as the run-time library's TStrings has them, as operations on
// QStringList: the delimited text with its quoting, the comma text, and "name=value" lines.
class TStrings
{
public:
    struct TDelimiterOptions
    {
        QChar Delimiter = u',';
        // A null quote character writes items unquoted.
        QChar QuoteChar = u'"';
        // Strict: only the delimiter separates items. Otherwise blanks and control characters
        // separate them too and are dropped around items.
        bool StrictDelimiter = false;
    };

    // Items joined by the delimiter; an item holding the delimiter or the quote character (or,
    // unless strict, a blank or control character) is enclosed in quotes with inner quotes
    // doubled. A list of one empty item is two quote characters, so that it reads back as one.
    static QString DelimitedText(const QStringList& pList, const TDelimiterOptions& pOptions);
    static QString DelimitedText(const QStringList& pList) { return DelimitedText(pList, {}); }
    // Replaces the list's items by the items of pText. A quoted item runs to its closing quote (a
    // doubled quote is one quote character, a missing closing quote takes the rest of the text);
    // a delimiter at the very end adds an empty last item.
    static void SetDelimitedText(QStringList& pList, const QString& pText,
                                 const TDelimiterOptions& pOptions);
    static void SetDelimitedText(QStringList& pList, const QString& pText)
    {
        SetDelimitedText(pList, pText, {});
    }
    static QStringList FromDelimitedText(const QString& pText, const TDelimiterOptions& pOptions);

    // The delimited text with "," and double quotes, blanks separating too.
    static QString CommaText(const QStringList& pList) { return DelimitedText(pList, {}); }
    static void SetCommaText(QStringList& pList, const QString& pText)
    {
        SetDelimitedText(pList, pText, {});
    }

    // "name=value" lines. Names compare without regard to case. A line without the separator has
    // an empty name and an empty value.
    static QString Names(const QStringList& pList, qsizetype pIndex, QChar pSeparator = u'=');
    static QString ValueFromIndex(const QStringList& pList, qsizetype pIndex,
                                  QChar pSeparator = u'=');
    // -1 when no line has that name.
    static qsizetype IndexOfName(const QStringList& pList, const QString& pName,
                                 QChar pSeparator = u'=');
    // Empty when no line has that name.
    static QString Values(const QStringList& pList, const QString& pName, QChar pSeparator = u'=');
    // Replaces the line of that name or appends one; an empty value deletes the line.
    static void SetValues(QStringList& pList, const QString& pName, const QString& pValue,
                          QChar pSeparator = u'=');

    // The text up to the closing quote when pText[pPos] is pQuote (a doubled quote is one quote
    // character, a missing closing quote takes the rest); pPos moves past the closing quote. Empty
    // and pPos unchanged when no quote stands there.
    static QString ExtractQuotedStr(const QString& pText, qsizetype& pPos, QChar pQuote);
    // pText enclosed in pQuote with every pQuote inside doubled.
    static QString QuotedStr(const QString& pText, QChar pQuote);
};
