#include "platform/bac/sepa/TSepaText.h"

#include <array>

namespace
{
// The SEPA character set: letters A-Z a-z, digits, / - ? : ( ) . , ' + and the blank.
constexpr std::array<bool, 128> MakeAllowed()
{
    std::array<bool, 128> allowed{};
    for (char c = 'A'; c <= 'Z'; ++c)
        allowed[c] = true;
    for (char c = 'a'; c <= 'z'; ++c)
        allowed[c] = true;
    for (char c = '0'; c <= '9'; ++c)
        allowed[c] = true;
    for (char c : {'/', '-', '?', ':', '(', ')', '.', ',', '\'', '+', ' '})
        allowed[c] = true;
    return allowed;
}
constexpr std::array<bool, 128> Allowed = MakeAllowed();

bool IsAllowed(char16_t pChar, TSepaText::TKind pKind)
{
    switch (pKind)
    {
    case TSepaText::tkText:
    case TSepaText::tkIdentifier:
        return pChar < 128 && Allowed[pChar];
    case TSepaText::tkNoBlank:
        return pChar < 128 && pChar != u' ' && Allowed[pChar];
    case TSepaText::tkCode:
        return (pChar >= u'A' && pChar <= u'Z') || (pChar >= u'0' && pChar <= u'9');
    }
    return false;
}

// Appends the spelt-out form of characters the set lacks; false when there is none.
bool AppendTransliteration(QString& pOut, QChar pChar)
{
    switch (pChar.unicode())
    {
    case u'Ä':
        pOut += QLatin1String("AE");
        return true;
    case u'Ö':
        pOut += QLatin1String("OE");
        return true;
    case u'Ü':
        pOut += QLatin1String("UE");
        return true;
    case u'ä':
        pOut += QLatin1String("ae");
        return true;
    case u'ö':
        pOut += QLatin1String("oe");
        return true;
    case u'ü':
        pOut += QLatin1String("ue");
        return true;
    case u'ß':
        pOut += QLatin1String("ss");
        return true;
    case u'&':
        pOut += u'+';
        return true;
    default:
        break;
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

bool TSepaText::IsSepaText(QStringView pText)
{
    for (QChar c : pText)
        if (!IsAllowed(c.unicode(), tkText))
            return false;
    return true;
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

    QString result;
    result.reserve(spelt.size());
    for (QChar c : spelt)
        if (IsAllowed(c.unicode(), pKind))
            result += c;
    if (pMaxLength > 0 && result.size() > pMaxLength)
        result.truncate(pMaxLength);
    return result;
}
