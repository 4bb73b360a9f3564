#include "payments/records/TLatinText.h"

#include "platform/bac/sepa/TSepaText.h"

#include <algorithm>
#include <string>

namespace
{
enum TLetters : quint8
{
    lsAll,    // German letters spelt out, the signs replaced, foreign letters to their base
    lsText,   // as lsAll, and the signs outside the SEPA set written with signs of the set
    lsForeign // only letters outside the DTA set to their base
};

bool IsASCIILetter(QChar pChar)
{
    const char16_t c = pChar.unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "ß" has no capital of its own in texts people type; it never decides the case of a word.
bool IsCasedLower(QChar pChar)
{
    return pChar.isLower() && pChar != u'ß';
}

// Whether a letter spelt out at pIndex is written in capitals: its word (the run of letters
// around it) holds capitals and no small letters. A letter standing alone follows the whole text.
bool InCapitals(const QString& pText, qsizetype pIndex)
{
    qsizetype first = pIndex;
    while (first > 0 && pText[first - 1].isLetter())
        --first;
    qsizetype last = pIndex + 1;
    while (last < pText.size() && pText[last].isLetter())
        ++last;
    bool upper = false;
    for (qsizetype i = first; i < last; ++i)
    {
        if (i == pIndex)
            continue;
        if (IsCasedLower(pText[i]))
            return false;
        upper = upper || pText[i].isUpper();
    }
    if (upper)
        return true;
    return std::none_of(pText.begin(), pText.end(), IsCasedLower) &&
           std::any_of(pText.begin(), pText.end(), [](QChar pChar) { return pChar.isUpper(); });
}

// A spelling in mixed case ("Ae") and in capitals ("AE"); the same for letters without capitals.
struct TSpelling
{
    char16_t From;
    const char16_t* Mixed;
    const char16_t* Capitals;
};

// The German letters and signs of the transliteration table, then the letters whose base is not
// found by decomposition.
constexpr TSpelling cGerman[] = {
    {u'ä', u"ae", u"ae"}, {u'Ä', u"Ae", u"AE"}, {u'ö', u"oe", u"oe"}, {u'Ö', u"Oe", u"OE"},
    {u'ü', u"ue", u"ue"}, {u'Ü', u"Ue", u"UE"}, {u'ß', u"ss", u"SS"}, {u'&', u"+", u"+"},
    {u'*', u".", u"."},   {u'$', u".", u"."},   {u'%', u".", u"."}};
constexpr TSpelling cForeign[] = {
    {u'æ', u"ae", u"ae"}, {u'Æ', u"Ae", u"AE"}, {u'œ', u"oe", u"oe"}, {u'Œ', u"Oe", u"OE"},
    {u'ı', u"i", u"i"},   {u'ł', u"l", u"l"},   {u'Ł', u"L", u"L"},   {u'ø', u"o", u"o"},
    {u'Ø', u"O", u"O"},   {u'đ', u"d", u"d"},   {u'Đ', u"D", u"D"},   {u'ð', u"d", u"d"},
    {u'Ð', u"D", u"D"},   {u'ħ', u"h", u"h"},   {u'Ħ', u"H", u"H"},   {u'ŧ', u"t", u"t"},
    {u'Ŧ', u"T", u"T"},   {u'þ', u"th", u"th"}, {u'Þ', u"Th", u"TH"}, {u'ẞ', u"SS", u"SS"}};

template <std::size_t N>
const TSpelling* Find(const TSpelling (&pTable)[N], QChar pChar)
{
    const auto it = std::find_if(std::begin(pTable), std::end(pTable),
                                 [pChar](const TSpelling& pRow) { return pRow.From == pChar; });
    return it == std::end(pTable) ? nullptr : it;
}

// The Latin letters a letter decomposes into without its marks ("Ş" gives "S"); empty when the
// letter has no Latin base.
QString DecomposedBase(QChar pChar)
{
    const QString decomposed = QString(pChar).normalized(QString::NormalizationForm_D);
    QString base;
    for (const QChar c : decomposed)
    {
        if (c.isMark())
            continue;
        if (!IsASCIILetter(c))
            return QString();
        base += c;
    }
    return base;
}

bool IsDTALetter(QChar pChar)
{
    return pChar == u'Ä' || pChar == u'Ö' || pChar == u'Ü' || pChar == u'ß';
}

// A spelling of the tables, which live as long as the program: used where it stands.
QString Spelled(const char16_t* pSpelling)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(pSpelling),
                                qsizetype(std::char_traits<char16_t>::length(pSpelling)));
}

// What replaces the character at pIndex; a null string when it stays.
QString Replacement(const QString& pText, qsizetype pIndex, TLetters pLetters)
{
    const QChar c = pText[pIndex];
    if (pLetters != lsForeign)
    {
        if (const TSpelling* german = Find(cGerman, c))
            return Spelled(InCapitals(pText, pIndex) ? german->Capitals : german->Mixed);
        // The file writes other signs this way too, so an edit, an import and the file agree.
        if (pLetters == lsText)
            if (const char* sign = TSepaText::SignSpelling(c))
                return QLatin1String(sign);
    }
    if (c.unicode() < 128 || !c.isLetter() || (pLetters == lsForeign && IsDTALetter(c)))
        return QString();
    if (const TSpelling* foreign = Find(cForeign, c))
        return Spelled(InCapitals(pText, pIndex) ? foreign->Capitals : foreign->Mixed);
    return DecomposedBase(c);
}

// The ASCII characters that are replaced: the signs of the German table, and in free text those
// the SEPA set lacks but can spell.
bool IsReplacedSign(char16_t pChar, TLetters pLetters)
{
    return pChar == u'&' || pChar == u'*' || pChar == u'$' || pChar == u'%' ||
           (pLetters == lsText && TSepaText::IsSignSpelt(pChar));
}

QString Convert(const QString& pText, TLetters pLetters)
{
    QString result;
    bool copied = false;
    const qsizetype size = pText.size();
    const QChar* const chars = pText.constData();
    // The characters from kept on stay as they are; they are copied as one run when a
    // replacement or the end follows.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < size; ++i)
    {
        // Plain ASCII is the rule; only the signs of the table are looked at there.
        const char16_t c = chars[i].unicode();
        if (c < 128 && (pLetters == lsForeign || !IsReplacedSign(c, pLetters)))
            continue;
        const QString replacement = Replacement(pText, i, pLetters);
        if (replacement.isNull())
            continue;
        // Most texts need nothing and are returned as they are, without a copy.
        if (!copied)
        {
            copied = true;
            result.reserve(size + 8);
        }
        result.append(QStringView(chars + kept, i - kept));
        result.append(replacement);
        kept = i + 1;
    }
    if (!copied)
        return pText;
    result.append(QStringView(chars + kept, size - kept));
    return result;
}
} // namespace

QString TLatinText::Transliterate(const QString& pText)
{
    return Convert(pText, lsAll);
}

QString TLatinText::TransliterateText(const QString& pText)
{
    return Convert(pText, lsText);
}

QString TLatinText::ForDTA(const QString& pText)
{
    return Convert(pText, lsForeign);
}

QString TLatinText::Spelling(const QString& pText, qsizetype pIndex)
{
    if (pIndex < 0 || pIndex >= pText.size())
        return QString();
    const char16_t c = pText[pIndex].unicode();
    if (c < 128 && !IsReplacedSign(c, lsText))
        return QString();
    return Replacement(pText, pIndex, lsText);
}
