#include "platform/bac/bankinfo/TIbanRules.h"

#include <array>
#include <cstdint>

namespace
{
// BBAN structure per country, as the IBAN registry writes it: length, "!" for a fixed length,
// and n (digits), a (upper-case letters) or c (letters and digits). All countries of the
// registry, release of 2025.
struct TRegistryEntry
{
    const char* country;
    const char* bban;
};

constexpr TRegistryEntry cRegistry[] = {
    {"AD", "4!n4!n12!c"},
    {"AE", "3!n16!n"},
    {"AL", "8!n16!c"},
    {"AT", "5!n11!n"},
    {"AZ", "4!a20!c"},
    {"BA", "3!n3!n8!n2!n"},
    {"BE", "3!n7!n2!n"},
    {"BG", "4!a4!n2!n8!c"},
    {"BH", "4!a14!c"},
    {"BI", "5!n5!n11!n2!n"},
    {"BR", "8!n5!n10!n1!a1!c"},
    {"BY", "4!c4!n16!c"},
    {"CH", "5!n12!c"},
    {"CR", "4!n14!n"},
    {"CY", "3!n5!n16!c"},
    {"CZ", "4!n6!n10!n"},
    {"DE", "8!n10!n"},
    {"DJ", "5!n5!n11!n2!n"},
    {"DK", "4!n9!n1!n"},
    {"DO", "4!c20!n"},
    {"EE", "2!n14!n"},
    {"EG", "4!n4!n17!n"},
    {"ES", "4!n4!n1!n1!n10!n"},
    {"FI", "3!n11!n"},
    {"FK", "2!a12!n"},
    {"FO", "4!n9!n1!n"},
    {"FR", "5!n5!n11!c2!n"},
    {"GB", "4!a6!n8!n"},
    {"GE", "2!a16!n"},
    {"GI", "4!a15!c"},
    {"GL", "4!n9!n1!n"},
    {"GR", "3!n4!n16!c"},
    {"GT", "4!c20!c"},
    {"HN", "4!a20!n"},
    {"HR", "7!n10!n"},
    {"HU", "3!n4!n1!n15!n1!n"},
    {"IE", "4!a6!n8!n"},
    {"IL", "3!n3!n13!n"},
    {"IQ", "4!a3!n12!n"},
    {"IS", "4!n2!n6!n10!n"},
    {"IT", "1!a5!n5!n12!c"},
    {"JO", "4!a4!n18!c"},
    {"KW", "4!a22!c"},
    {"KZ", "3!n13!c"},
    {"LB", "4!n20!c"},
    {"LC", "4!a24!c"},
    {"LI", "5!n12!c"},
    {"LT", "5!n11!n"},
    {"LU", "3!n13!c"},
    {"LV", "4!a13!c"},
    {"LY", "3!n3!n15!n"},
    {"MC", "5!n5!n11!c2!n"},
    {"MD", "2!c18!c"},
    {"ME", "3!n13!n2!n"},
    {"MK", "3!n10!c2!n"},
    {"MN", "4!n12!n"},
    {"MR", "5!n5!n11!n2!n"},
    {"MT", "4!a5!n18!c"},
    {"MU", "4!a2!n2!n12!n3!n3!a"},
    {"NI", "4!a20!n"},
    {"NL", "4!a10!n"},
    {"NO", "4!n6!n1!n"},
    {"OM", "3!n16!c"},
    {"PK", "4!a16!c"},
    {"PL", "8!n16!n"},
    {"PS", "4!a21!c"},
    {"PT", "4!n4!n11!n2!n"},
    {"QA", "4!a21!c"},
    {"RO", "4!a16!c"},
    {"RS", "3!n13!n2!n"},
    {"RU", "9!n5!n15!c"},
    {"SA", "2!n18!c"},
    {"SC", "4!a2!n2!n16!n3!a"},
    {"SD", "2!n12!n"},
    {"SE", "3!n16!n1!n"},
    {"SI", "5!n8!n2!n"},
    {"SK", "4!n6!n10!n"},
    {"SM", "1!a5!n5!n12!c"},
    {"SO", "4!n3!n12!n"},
    {"ST", "8!n11!n2!n"},
    {"SV", "4!a20!n"},
    {"TL", "3!n14!n2!n"},
    {"TN", "2!n3!n13!n2!n"},
    {"TR", "5!n1!n16!c"},
    {"UA", "6!n19!c"},
    {"VA", "3!n15!n"},
    {"VG", "4!a16!n"},
    {"XK", "4!n10!n2!n"},
    {"YE", "4!a4!n18!c"},
};

constexpr int cMaxIBANLength = 34;

// Character classes of one position, as bits, so that a position test is one AND.
// The registry's "c" admits lower-case letters too; "a" admits upper-case letters only.
enum : std::uint8_t
{
    ccDigit = 1,
    ccLetter = 2,
    ccLowerLetter = 4,
    ccAlnum = ccDigit | ccLetter | ccLowerLetter
};

struct TCountryRule
{
    int length = 0; // whole IBAN; 0 for no IBAN country
    std::array<std::uint8_t, cMaxIBANLength> classes{};
};

// The registry compiled into a table indexed by the two letters of the country code.
class TRuleTable
{
public:
    TRuleTable()
    {
        for (const TRegistryEntry& entry : cRegistry)
        {
            TCountryRule& rule = fRules[Index(entry.country[0], entry.country[1])];
            int pos = 4;
            for (const char* p = entry.bban; *p;)
            {
                int count = 0;
                while (*p >= '0' && *p <= '9')
                    count = count * 10 + (*p++ - '0');
                if (*p == '!')
                    ++p;
                const std::uint8_t cls = *p == 'n' ? ccDigit : *p == 'a' ? ccLetter : ccAlnum;
                ++p;
                for (int i = 0; i < count; ++i)
                    rule.classes[pos++] = cls;
            }
            rule.length = pos;
        }
    }
    static int Index(char16_t pFirst, char16_t pSecond)
    {
        return (pFirst - 'A') * 26 + pSecond - 'A';
    }
    const TCountryRule* Find(QStringView pIBAN) const
    {
        if (pIBAN.size() < 2)
            return nullptr;
        const char16_t first = pIBAN[0].unicode();
        const char16_t second = pIBAN[1].unicode();
        if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z')
            return nullptr;
        const TCountryRule& rule = fRules[Index(first, second)];
        return rule.length ? &rule : nullptr;
    }

private:
    std::array<TCountryRule, 26 * 26> fRules{};
};

const TRuleTable& Rules()
{
    static const TRuleTable table;
    return table;
}

inline std::uint8_t ClassOf(char16_t pChar)
{
    if (pChar >= '0' && pChar <= '9')
        return ccDigit;
    if (pChar >= 'A' && pChar <= 'Z')
        return ccLetter;
    if (pChar >= 'a' && pChar <= 'z')
        return ccLowerLetter;
    return 0;
}

// Feeds one IBAN character into the running remainder (letters of either case count as 10 to
// 35). The remainder is reduced mod 97 only when it could overflow on the next step, which saves
// most divisions; the caller has checked that the character is a digit or a Latin letter.
inline std::uint64_t Feed(std::uint64_t pRemainder, char16_t pChar)
{
    if (pRemainder >= (std::uint64_t(1) << 56))
        pRemainder %= 97;
    if (pChar <= '9')
        return pRemainder * 10 + (pChar - '0');
    if (pChar >= 'a')
        return pRemainder * 100 + (pChar - 'a' + 10);
    return pRemainder * 100 + (pChar - 'A' + 10);
}

// Remainder of BBAN + country code + check digits, the rearranged IBAN.
std::uint32_t Mod97(QStringView pBBAN, QStringView pHead)
{
    std::uint64_t remainder = 0;
    for (const QChar c : pBBAN)
        remainder = Feed(remainder, c.unicode());
    for (const QChar c : pHead)
        remainder = Feed(remainder, c.unicode());
    return std::uint32_t(remainder % 97);
}

// Spanish BBAN: bank (4), branch (4), two check digits, account (10). The first check digit
// covers "00" + bank + branch, the second the account, each weighted mod 11.
int SpanishCheckDigit(QStringView pDigits)
{
    static constexpr int cWeights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (pDigits[i].unicode() - '0') * cWeights[i];
    const int digit = 11 - sum % 11;
    return digit == 11 ? 0 : digit == 10 ? 1 : digit;
}

bool NationalCheckHolds(QStringView pIBAN)
{
    if (pIBAN.startsWith(u"ES"))
    {
        const QStringView bban = pIBAN.mid(4);
        const QString bankBranch = QStringLiteral("00") + bban.left(8).toString();
        return SpanishCheckDigit(bankBranch) == bban[8].unicode() - '0' &&
               SpanishCheckDigit(bban.mid(10, 10)) == bban[9].unicode() - '0';
    }
    return true;
}

bool IsDigits(QStringView pText)
{
    for (const QChar c : pText)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
} // namespace

bool TIbanRules::IsValid(QStringView pIBAN)
{
    const TCountryRule* rule = Rules().Find(pIBAN);
    if (!rule || pIBAN.size() != rule->length)
        return false;
    const char16_t check1 = pIBAN[2].unicode();
    const char16_t check2 = pIBAN[3].unicode();
    if (ClassOf(check1) != ccDigit || ClassOf(check2) != ccDigit)
        return false;
    // 00, 01 and 99 can pass mod 97 (they equal 97, 98 and 2 there) but are never issued.
    const int checkDigits = (check1 - '0') * 10 + (check2 - '0');
    if (checkDigits < 2 || checkDigits > 98)
        return false;
    for (qsizetype i = 4; i < pIBAN.size(); ++i)
        if (!(ClassOf(pIBAN[i].unicode()) & rule->classes[i]))
            return false;
    if (Mod97(pIBAN.mid(4), pIBAN.left(4)) != 1)
        return false;
    return NationalCheckHolds(pIBAN);
}

int TIbanRules::Length(QStringView pCountryCode)
{
    if (pCountryCode.size() != 2)
        return 0;
    const TCountryRule* rule = Rules().Find(pCountryCode);
    return rule ? rule->length : 0;
}

QString TIbanRules::CheckDigits(QStringView pCountryCode, QStringView pBBAN)
{
    const QString head = pCountryCode.toString() + QStringLiteral("00");
    const std::uint32_t check = 98 - Mod97(pBBAN, head);
    return QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0'));
}

QString TIbanRules::GenerateGermanIBAN(QStringView pBLZ, QStringView pAccountNo)
{
    if (pBLZ.size() != 8 || !IsDigits(pBLZ) || pAccountNo.isEmpty() || pAccountNo.size() > 10 ||
        !IsDigits(pAccountNo))
        return {};
    const QString bban = pBLZ.toString() + pAccountNo.toString().rightJustified(10, u'0');
    return QStringLiteral("DE") + CheckDigits(u"DE", bban) + bban;
}

int TIbanRules::CountryCount()
{
    return static_cast<int>(std::size(cRegistry));
}

QString TIbanRules::BankCodeOfIBANOrBLZ(const QString& pIBAN_BLZ)
{
    // Asked for every account of an export: a value without blanks, as nearly all are, is read
    // where it stands.
    if (pIBAN_BLZ.contains(u' '))
        return BankCodeOfIBANOrBLZ(QString(pIBAN_BLZ).remove(u' '));
    if (pIBAN_BLZ.size() == 8)
        return pIBAN_BLZ;
    if (pIBAN_BLZ.size() != 22)
        return {};
    return pIBAN_BLZ.startsWith(QLatin1String("DE"), Qt::CaseInsensitive) ? pIBAN_BLZ.mid(4, 8)
                                                                          : QString();
}
