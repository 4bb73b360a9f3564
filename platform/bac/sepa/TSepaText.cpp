#include "platform/bac/sepa/TSepaText.h"

#include <array>

namespace
{
// The characters each kind keeps as they are, by kind: the SEPA character set (letters A-Z a-z,
// digits, / - ? : ( ) . , ' + and the blank), without the blank, and for codes upper-case letters
// and digits. A table, because every value of every payment is run through it.
using TAllowed = std::array<bool, 128>;
constexpr std::array<TAllowed, 4> MakeAllowed()
{
    TAllowed text{};
    for (char c = 'A'; c <= 'Z'; ++c)
        text[c] = true;
    for (char c = 'a'; c <= 'z'; ++c)
        text[c] = true;
    for (char c = '0'; c <= '9'; ++c)
        text[c] = true;
    for (char c : {'/', '-', '?', ':', '(', ')', '.', ',', '\'', '+', ' '})
        text[c] = true;
    TAllowed noBlank = text;
    noBlank[' '] = false;
    TAllowed code{};
    for (char c = 'A'; c <= 'Z'; ++c)
        code[c] = true;
    for (char c = '0'; c <= '9'; ++c)
        code[c] = true;
    std::array<TAllowed, 4> allowed{};
    allowed[TSepaText::tkText] = text;
    allowed[TSepaText::tkIdentifier] = text;
    allowed[TSepaText::tkNoBlank] = noBlank;
    allowed[TSepaText::tkCode] = code;
    return allowed;
}
constexpr std::array<TAllowed, 4> Allowed = MakeAllowed();

bool IsAllowed(char16_t pChar, TSepaText::TKind pKind)
{
    return pChar < 128 && Allowed[pKind][pChar];
}

// Letters without a decomposition that have a usual Latin spelling.
struct TSpelling
{
    char16_t fChar;
    const char* fSpelling;
};
constexpr TSpelling Spellings[] = {
    {u'Ä', "AE"}, {u'Ö', "OE"}, {u'Ü', "UE"}, {u'ä', "ae"}, {u'ö', "oe"}, {u'ü', "ue"},
    {u'ß', "ss"}, {u'ẞ', "SS"}, {u'&', "+"},  {u'Æ', "AE"}, {u'æ', "ae"}, {u'Ø', "O"},
    {u'ø', "o"},  {u'Œ', "OE"}, {u'œ', "oe"}, {u'Ł', "L"},  {u'ł', "l"},  {u'Đ', "D"},
    {u'đ', "d"},  {u'Ð', "D"},  {u'ð', "d"},  {u'Þ', "TH"}, {u'þ', "th"}, {u'Ħ', "H"},
    {u'ħ', "h"},  {u'ı', "i"},  {u'Ŀ', "L"},  {u'ŀ', "l"},  {u'Ŋ', "N"},  {u'ŋ', "n"},
    {u'Ŧ', "T"},  {u'ŧ', "t"},  {u'ſ', "s"},  {u'ĸ', "k"},  {u'Ǝ', "E"},  {u'ǝ', "e"},
};

// Signs outside the set, written with signs of the set that keep what the text says: "§ 3" as
// "Par. 3", "5 €" as "5 EUR", brackets and quotes of every kind as parentheses and apostrophes.
// Dropping them would change the sense ("Rechnung #12" losing its "Nr.").
constexpr TSpelling SignSpellings[] = {
    {u'§', "Par."}, {u'€', "EUR"}, {u'#', "Nr."}, {u'@', "(at)"}, {u'[', "("},  {u']', ")"},
    {u'{', "("},    {u'}', ")"},   {u'<', "("},   {u'>', ")"},    {u'"', "'"},  {u'„', "'"},
    {u'“', "'"},    {u'”', "'"},   {u'«', "'"},   {u'»', "'"},    {u'‹', "'"},  {u'›', "'"},
    {u'‘', "'"},    {u'’', "'"},   {u'‚', "'"},   {u'´', "'"},    {u'`', "'"},  {u'_', "-"},
    {u'~', "-"},    {u'‐', "-"},   {u'‑', "-"},   {u'‒', "-"},    {u'–', "-"},  {u'—', "-"},
    {u'−', "-"},    {u';', ","},   {u'!', "."},   {u'\\', "/"},  {u'|', "/"},  {u'…', "..."},
    {u'·', "."},    {u'×', "x"},
};

// Appends the spelt-out form of characters the set lacks; false when there is none.
bool AppendTransliteration(QString& pOut, QChar pChar)
{
    for (const TSpelling& spelling : Spellings)
        if (spelling.fChar == pChar.unicode())
        {
            pOut += QLatin1String(spelling.fSpelling);
            return true;
        }
    if (const char* sign = TSepaText::SignSpelling(pChar))
    {
        pOut += QLatin1String(sign);
        return true;
    }
    if (pChar.isSpace())
    {
        pOut += u' ';
        return true;
    }
    // Other accented Latin letters keep their base letter (é -> e).
    const QString decomposed = QString(pChar).normalized(QString::NormalizationForm_D);
    if (decomposed.size() > 1 && decomposed.at(0).unicode() < 128)
    {
        pOut += decomposed.at(0);
        return true;
    }
    return false;
}
} // namespace

const char* TSepaText::SignSpelling(QChar pChar)
{
    for (const TSpelling& spelling : SignSpellings)
        if (spelling.fChar == pChar.unicode())
            return spelling.fSpelling;
    return nullptr;
}

QString TSepaText::SpeltSigns()
{
    QString result;
    for (const TSpelling& spelling : SignSpellings)
        result += QChar(spelling.fChar);
    return result;
}

bool TSepaText::IsSignSpelt(char16_t pChar)
{
    // Asked for every ASCII character of every text an import normalises: a table, not a search.
    static const std::array<bool, 128> spelt = [] {
        std::array<bool, 128> result{};
        for (const TSpelling& spelling : SignSpellings)
            if (spelling.fChar < 128)
                result[spelling.fChar] = true;
        return result;
    }();
    return pChar < 128 ? spelt[pChar] : SignSpelling(QChar(pChar)) != nullptr;
}

bool TSepaText::IsSepaText(QStringView pText)
{
    for (QChar c : pText)
        if (!IsAllowed(c.unicode(), tkText))
            return false;
    return true;
}

bool TSepaText::HasContent(const QString& pText, TKind pKind)
{
    // A character the rules keep as it is, other than the blank, is content: no cleaning needed.
    for (QChar c : pText)
        if (c != u' ' && IsAllowed(c.unicode(), pKind))
            return true;
    return !Clean(pText, pKind).trimmed().isEmpty();
}

QString TSepaText::Clean(const QString& pText, TKind pKind, int pMaxLength)
{
    // Fast path: most texts are clean already and are returned shared, without a copy.
    bool clean = true;
    for (QChar c : pText)
        if (!IsAllowed(c.unicode(), pKind))
        {
            clean = false;
            break;
        }
    if (clean)
        return pMaxLength > 0 && pText.size() > pMaxLength ? pText.left(pMaxLength) : pText;

    QString spelt;
    spelt.reserve(pText.size() + 8);
    for (QChar c : pText)
    {
        if (pKind == tkCode && c.isSpace())
            continue;
        if (IsAllowed(c.unicode(), pKind == tkCode ? tkText : pKind) ||
            !AppendTransliteration(spelt, c))
            spelt += c;
    }
    if (pKind == tkCode)
        spelt = spelt.toUpper();

    // A dropped character between two blanks ("5 € netto") leaves one blank, not two.
    QString result;
    result.reserve(spelt.size());
    bool droppedAfterBlank = false;
    for (QChar c : spelt)
    {
        if (!IsAllowed(c.unicode(), pKind))
        {
            droppedAfterBlank = droppedAfterBlank || result.isEmpty() || result.back() == u' ';
            continue;
        }
        if (c == u' ' && droppedAfterBlank)
        {
            droppedAfterBlank = false;
            continue;
        }
        droppedAfterBlank = false;
        result += c;
    }
    if (pMaxLength > 0 && result.size() > pMaxLength)
        result.truncate(pMaxLength);
    return result;
}

bool TSepaText::FitsIdentifier(const QString& pText, TKind pKind, int pMaxLength)
{
    if (pMaxLength > 0 && pText.size() > pMaxLength)
        return false;
    for (QChar c : pText)
        if (!IsAllowed(c.unicode(), pKind))
            return false;
    return true;
}

QString TSepaText::IdentifierError(const QString& pWhat, const QString& pText, TKind pKind,
                                   int pMaxLength)
{
    const QString allowed = pKind == tkNoBlank
                                ? QStringLiteral("letters A-Z a-z, digits and / - ? : ( ) . , ' +")
                                : QStringLiteral("letters A-Z a-z, digits, blanks and "
                                                 "/ - ? : ( ) . , ' +");
    return QStringLiteral("SEPA message: the %1 \"%2\" does not fit the SEPA rules for "
                          "identifiers (at most %3 characters: %4). An identifier is never "
                          "changed to fit; correct it where it was entered.")
        .arg(pWhat, pText)
        .arg(pMaxLength)
        .arg(allowed);
}
