// The field rules of TBaseData: validators, normalisers, query, result and converter forms.
#include "payments/records/TBaseData.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/Format.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/utils/StringUtils.h"
#include "payments/records/TLatinText.h"
#include "payments/rules/TBankData.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace
{
// The patterns match the whole text: "^" and "\z", so that a trailing line break (which "$"
// would let through) never passes into a payment file.
bool Matches(const QRegularExpression& pPattern, const QString& pText)
{
    return pPattern.match(pText).hasMatch();
}

const QRegularExpression& NonSEPAChar()
{
    static const QRegularExpression pattern(QStringLiteral("[^A-Za-z0-9\\+\\?/\\-:\\(\\)\\.,' ]"));
    return pattern;
}

const QRegularExpression& NonDTAChar()
{
    static const QRegularExpression pattern(QStringLiteral("[^A-Z0-9 \\.,\\-/\\+&\\*\\$%ÄÖÜß]"));
    return pattern;
}

// The character classes above as plain tests: an import checks every field of every row, and a
// pattern match costs many times a look at each character. Both must say the same.
constexpr bool IsDigit(char16_t pChar)
{
    return pChar >= u'0' && pChar <= u'9';
}

constexpr bool IsUpperLetter(char16_t pChar)
{
    return pChar >= u'A' && pChar <= u'Z';
}

// The ASCII characters of the two sets as tables, looked up for every character of every text
// of a booking.
struct TCharTables
{
    std::array<bool, 128> SEPA{};
    std::array<bool, 128> DTA{};
};
constexpr TCharTables MakeCharTables()
{
    TCharTables tables;
    for (char16_t c = 0; c < 128; ++c)
    {
        tables.SEPA[c] = IsUpperLetter(c) || (c >= u'a' && c <= u'z') || IsDigit(c) || c == u'+' ||
                         c == u'?' || c == u'/' || c == u'-' || c == u':' || c == u'(' ||
                         c == u')' || c == u'.' || c == u',' || c == u'\'' || c == u' ';
        tables.DTA[c] = IsUpperLetter(c) || IsDigit(c) || c == u' ' || c == u'.' || c == u',' ||
                        c == u'-' || c == u'/' || c == u'+' || c == u'&' || c == u'*' ||
                        c == u'$' || c == u'%';
    }
    return tables;
}
constexpr TCharTables cCharTables = MakeCharTables();

constexpr bool IsSEPAChar(char16_t pChar)
{
    return pChar < 128 && cCharTables.SEPA[pChar];
}

constexpr bool IsDTAChar(char16_t pChar)
{
    return pChar < 128 ? cCharTables.DTA[pChar]
                       : pChar == u'Ä' || pChar == u'Ö' || pChar == u'Ü' || pChar == u'ß';
}

template <typename TPredicate> bool AllChars(QStringView pText, TPredicate pPredicate)
{
    return std::all_of(pText.begin(), pText.end(),
                       [&pPredicate](QChar pChar) { return pPredicate(pChar.unicode()); });
}

// The tests through lambdas, whose calls are inlined, not through pointers to the functions.
bool AllSEPAChars(QStringView pText)
{
    return AllChars(pText, [](char16_t pChar) { return IsSEPAChar(pChar); });
}

bool AllDTAChars(QStringView pText)
{
    return AllChars(pText, [](char16_t pChar) { return IsDTAChar(pChar); });
}

// Blank, "-" and "_": what people put between groups of digits.
QString RemoveSeparators(const QString& pText)
{
    static const QString separators = QStringLiteral(" -_");
    const bool any = std::any_of(pText.begin(), pText.end(), [](QChar pChar) {
        return pChar == u' ' || pChar == u'-' || pChar == u'_';
    });
    return any ? RemoveChars(pText, separators) : pText;
}

// Removes control characters and blanks at both ends, as the run-time library's Trim does.
QString Trim(const QString& pText)
{
    qsizetype first = 0;
    qsizetype last = pText.size();
    while (first < last && pText[first] <= u' ')
        ++first;
    while (last > first && pText[last - 1] <= u' ')
        --last;
    return pText.mid(first, last - first);
}

// Character by character, so that "ß" stays one character (a DTA character) instead of "SS". A
// text without lower-case letters is returned as it is, without a copy.
QString UpperCase(const QString& pText)
{
    const auto lower = std::find_if(pText.begin(), pText.end(), [](QChar pChar) {
        const char16_t c = pChar.unicode();
        return c < 128 ? (c >= u'a' && c <= u'z') : pChar != pChar.toUpper();
    });
    if (lower == pText.end())
        return pText;
    QString result = pText;
    for (QChar& c : result)
    {
        const char16_t code = c.unicode();
        if (code >= u'a' && code <= u'z')
            c = QChar(char16_t(code - (u'a' - u'A')));
        else if (code >= 128)
            c = c.toUpper();
    }
    return result;
}

// The records never judge an IBAN themselves: the bank directory asks the banking component.
// When the component is broken the directory has told the user, and the IBAN counts as invalid.
bool DirectoryIsIBANValid(const QString& pIBAN)
{
    return TBankData::GetInstance()->IsIBANValid(pIBAN);
}

// ISO 7064 mod 97-10 over the national identifier, the country code and the check digits; the
// business code (positions 5 to 7) is not part of it. Only letters and digits carry a value, so
// an identifier with any other character from position 5 on cannot have valid check digits.
bool CreditorIDCheckDigitsValid(const QString& pID)
{
    if (pID.size() < 8)
        return false;
    int remainder = 0;
    auto add = [&remainder](QChar pChar) {
        const char16_t c = pChar.toUpper().unicode();
        if (c >= u'0' && c <= u'9')
            remainder = (remainder * 10 + (c - u'0')) % 97;
        else if (c >= u'A' && c <= u'Z')
            remainder = (remainder * 100 + (c - u'A' + 10)) % 97;
        else
            return false;
        return true;
    };
    for (qsizetype i = 4; i < 7; ++i)
    {
        const char16_t c = pID[i].toUpper().unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    for (qsizetype i = 7; i < pID.size(); ++i)
        if (!add(pID[i]))
            return false;
    for (qsizetype i = 0; i < 4; ++i)
        if (!add(pID[i]))
            return false;
    return remainder == 1;
}

[[noreturn]] void RaiseConvertError(const char* pPrefix, const QString& pInput)
{
    throw EConvertError(QLatin1String(pPrefix) + pInput);
}
} // namespace

// --- Validators ---

bool TBaseData::IsValidAmount(Currency pAmount)
{
    return pAmount > Currency() && pAmount < Currency::FromUnits(1000000000) &&
           pAmount == pAmount.Rounded(2);
}

bool TBaseData::IsValidBIC(const QString& pText)
{
    // [A-Z]{6} [A-Z2-9] [A-NP-Z0-9] ([A-Z0-9]{3})?
    if (pText.size() != 8 && pText.size() != 11)
        return false;
    const QStringView text(pText);
    const char16_t location1 = text[6].unicode();
    const char16_t location2 = text[7].unicode();
    return AllChars(text.first(6), IsUpperLetter) &&
           (IsUpperLetter(location1) || (location1 >= u'2' && location1 <= u'9')) &&
           ((IsUpperLetter(location2) && location2 != u'O') || IsDigit(location2)) &&
           AllChars(text.sliced(8),
                    [](char16_t pChar) { return IsUpperLetter(pChar) || IsDigit(pChar); });
}

bool TBaseData::IsValidBLZ(const QString& pText)
{
    // [1-8][0-9]{7}
    return pText.size() == 8 && pText[0] >= u'1' && pText[0] <= u'8' &&
           AllChars(QStringView(pText).sliced(1), IsDigit);
}

bool TBaseData::IsValidCreditorID(const QString& pText)
{
    // "|" is not one of the permitted characters, whatever a pattern with alternatives inside its
    // character classes would let through.
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z]{2,2}[0-9]{2,2}[A-Za-z0-9\\+\\?/\\-:\\(\\)\\.,']{3,3}"
                       "[A-Za-z0-9\\+\\?/\\-:\\(\\)\\.,']{1,28}\\z"));
    return Matches(pattern, pText) && CreditorIDCheckDigitsValid(pText);
}

bool TBaseData::IsValidDTAText(const QString& pText)
{
    return !pText.isEmpty() && pText.size() <= 27 && AllDTAChars(pText);
}

bool TBaseData::IsValidEndToEndId(const QString& pText)
{
    return !pText.isEmpty() && pText.size() <= 35 && AllSEPAChars(pText) && HasValidSlashes(pText);
}

bool TBaseData::IsValidPaymentInformationID(const QString& pText)
{
    return IsValidEndToEndId(pText);
}

bool TBaseData::IsValidIBAN(const QString& pText)
{
    return !pText.isEmpty() && DirectoryIsIBANValid(pText);
}

bool TBaseData::IsGermanIBAN(const QString& pText)
{
    return IsValidIBAN(pText) && pText.startsWith(QLatin1String("DE"), Qt::CaseInsensitive);
}

bool TBaseData::IsForeignIBAN(const QString& pText)
{
    return IsValidIBAN(pText) && !pText.startsWith(QLatin1String("DE"), Qt::CaseInsensitive);
}

bool TBaseData::IsValidKTO(const QString& pText)
{
    return !pText.isEmpty() && pText.size() <= 10 && AllChars(pText, IsDigit);
}

bool TBaseData::IsValidMandateReference(const QString& pText)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9\\+\\?/\\-:\\(\\)\\.,']{1,35}\\z"));
    return Matches(pattern, pText);
}

bool TBaseData::IsValidPAN(const QString& pText)
{
    return pText.size() == 5 && AllChars(pText, IsDigit);
}

bool TBaseData::IsValidName(const QString& pText)
{
    return !pText.isEmpty() && pText.size() <= 70 && AllSEPAChars(pText);
}

bool TBaseData::LooksLikeIBAN(const QString& pText)
{
    static const QRegularExpression pattern(
        QStringLiteral("[A-Z]{2,2}[0-9]{2,2}[a-zA-Z0-9]{1,30}"));
    return Matches(pattern, pText);
}

bool TBaseData::HasValidSlashes(const QString& pText)
{
    return !pText.startsWith(u'/') && !pText.endsWith(u'/') && !pText.contains(QLatin1String("//"));
}

// --- Normalisers ---

namespace
{
// The plain form of an amount: an optional minus, up to 13 digits, then perhaps pDecimalSeparator
// and one to four places. Such a text is read here as the full reading would read it; false for
// any other text, which the full reading then takes.
bool ReadPlainAmount(QStringView pText, QChar pDecimalSeparator, Currency& pAmount)
{
    constexpr int cMaxWholeDigits = 13;
    constexpr int cPlaces = 4; // of the raw value
    qsizetype i = pText.startsWith(u'-') ? 1 : 0;
    const bool negative = i == 1;
    qint64 raw = 0;
    int whole = 0;
    for (; i < pText.size() && IsDigit(pText.at(i).unicode()); ++i)
    {
        if (++whole > cMaxWholeDigits)
            return false;
        raw = raw * 10 + (pText.at(i).unicode() - u'0');
    }
    if (whole == 0)
        return false;
    int places = 0;
    if (i < pText.size() && pText.at(i) == pDecimalSeparator)
    {
        for (++i; i < pText.size() && IsDigit(pText.at(i).unicode()); ++i)
        {
            if (++places > cPlaces)
                return false;
            raw = raw * 10 + (pText.at(i).unicode() - u'0');
        }
        if (places == 0)
            return false;
    }
    if (i != pText.size())
        return false;
    for (; places < cPlaces; ++places)
        raw *= 10;
    pAmount = Currency::FromRaw(negative ? -raw : raw);
    return true;
}
} // namespace

bool TBaseData::NormalizeAmount(const QString& pText, Currency& pResult)
{
    Currency plain;
    if (ReadPlainAmount(pText, FormatSettings()->DecimalSeparator, plain))
        return NormalizeAmount(plain, pResult);
    QString text;
    text.reserve(pText.size());
    for (const QChar c : pText)
        if (c != u' ' && c != u'+' && c != u'€' && c != u'E' && c != u'U' && c != u'R')
            text += c;
    Currency amount;
    if (!TryStrToCurr(text, amount))
        amount = Currency::FromCents(-100);
    return NormalizeAmount(amount, pResult);
}

bool TBaseData::NormalizeAmount(Currency pAmount, Currency& pResult)
{
    pResult = pAmount.Rounded(2);
    if (IsValidAmount(pResult))
        return true;
    pResult = Currency::FromCents(-100);
    return false;
}

bool TBaseData::NormalizeBIC(const QString& pText, QString& pResult)
{
    QString text = Trim(RemoveSeparators(pText));
    // Branch BICs of these two banks are not reachable for payments; their head offices are.
    // The first letter tells most BICs from both at a glance.
    const char16_t first = text.isEmpty() ? u'\0' : text.at(0).unicode();
    if (first == u'C' && text.startsWith(QLatin1String("COBADE")) &&
        text != QLatin1String("COBADEFF") && !text.startsWith(QLatin1String("COBADEHD")))
        text = QStringLiteral("COBADEFFXXX");
    else if (first == u'P' && text.startsWith(QLatin1String("PBNKDE")) &&
             text != QLatin1String("PBNKDEFF") && text != QLatin1String("PBNKDEFFDSL") &&
             text != QLatin1String("PBNKDEFF380"))
        text = QStringLiteral("PBNKDEFFXXX");
    if (IsValidBIC(text))
    {
        pResult = text;
        return true;
    }
    pResult.clear();
    return false;
}

namespace
{
// A bank code or account number is digits, and no separator is a letter: a text that starts
// with one (an IBAN, a BIC, as every account of an export brings along) is neither, with or
// without separators, and is refused without looking for them.
bool StartsWithLetter(const QString& pText)
{
    if (pText.isEmpty())
        return false;
    const char16_t first = pText.front().unicode();
    return IsUpperLetter(first) || (first >= u'a' && first <= u'z');
}

// Valid as given, else valid once the group separators are gone, else nothing.
bool NormalizeDigits(const QString& pText, QString& pResult, bool (*pIsValid)(const QString&))
{
    if (pIsValid(pText))
    {
        pResult = pText;
        return true;
    }
    // Without separators there is nothing to repair.
    const QString text = RemoveSeparators(pText);
    if (text.size() != pText.size() && pIsValid(text))
    {
        pResult = text;
        return true;
    }
    pResult.clear();
    return false;
}
} // namespace

bool TBaseData::NormalizeBLZ(const QString& pText, QString& pResult)
{
    if (StartsWithLetter(pText))
    {
        pResult.clear();
        return false;
    }
    return NormalizeDigits(pText, pResult, &TBaseData::IsValidBLZ);
}

bool TBaseData::NormalizeKTO(const QString& pText, QString& pResult)
{
    if (StartsWithLetter(pText))
    {
        pResult.clear();
        return false;
    }
    return NormalizeDigits(pText, pResult, &TBaseData::IsValidKTO);
}

bool TBaseData::NormalizePAN(const QString& pText, QString& pResult)
{
    return NormalizeDigits(pText, pResult, &TBaseData::IsValidPAN);
}

bool TBaseData::NormalizeIBAN(const QString& pText, QString& pResult)
{
    return NormalizeDigits(UpperCase(pText), pResult, &TBaseData::IsValidIBAN);
}

bool TBaseData::NormalizeCreditorID(const QString& pText, QString& pResult)
{
    if (IsValidCreditorID(pText))
    {
        pResult = pText;
        return true;
    }
    const QString text = RemoveSeparators(Transliterate(pText));
    if (IsValidCreditorID(text))
    {
        pResult = text;
        return true;
    }
    pResult.clear();
    return false;
}

bool TBaseData::NormalizeMandateReference(const QString& pText, QString& pResult)
{
    if (IsValidMandateReference(pText))
    {
        pResult = pText;
        return true;
    }
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9\\+\\?/\\-:\\(\\)\\.,']"));
    const QString text = Transliterate(pText).remove(outside);
    if (IsValidMandateReference(text))
    {
        pResult = text;
        return true;
    }
    pResult.clear();
    return false;
}

bool TBaseData::NormalizeDTAText(const QString& pText, QString& pResult)
{
    if (IsValidDTAText(pText))
    {
        pResult = Trim(pText);
        return true;
    }
    // Most texts are plain ASCII without a colon, which only needs its letters in capitals: the
    // same result as the full rules below, in one pass instead of several copies.
    if (!pText.isEmpty() && pText.size() < 28)
    {
        QString upper(pText.size(), Qt::Uninitialized);
        char16_t* const out = reinterpret_cast<char16_t*>(upper.data());
        bool plain = true;
        for (qsizetype i = 0; plain && i < pText.size(); ++i)
        {
            char16_t c = pText.at(i).unicode();
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - (u'a' - u'A'));
            out[i] = c;
            plain = c < 128 && IsDTAChar(c);
        }
        if (plain)
        {
            pResult = Trim(upper);
            return true;
        }
    }
    static const QRegularExpression time(QStringLiteral("(\\d{2,2}):(\\d{2,2})"));
    // Letters outside the set go to their Latin base before anything is dropped.
    QString text = TLatinText::ForDTA(UpperCase(pText));
    // Only a text with a colon can hold a time.
    if (text.contains(u':'))
        text.replace(time, QStringLiteral("\\1.\\2"));
    if (text.size() >= 28 || !AllDTAChars(text))
    {
        text.remove(NonDTAChar());
        text.truncate(27);
        pResult = Trim(text);
        return false;
    }
    pResult = Trim(text);
    return true;
}

bool TBaseData::NormalizeText(const QString& pText, int pMaxLength, QString& pResult)
{
    if (pText.size() <= pMaxLength && AllSEPAChars(pText))
    {
        pResult = Trim(pText);
        return true;
    }
    QString text = TLatinText::TransliterateText(pText);
    if (text.size() <= pMaxLength && AllSEPAChars(text))
    {
        pResult = Trim(text);
        return true;
    }
    text.remove(NonSEPAChar());
    text.truncate(qMax(pMaxLength, 0));
    pResult = Trim(text);
    return false;
}

namespace
{
QString RepairSEPAId(const QString& pText)
{
    return Trim(TBaseData::FixSlashes(TBaseData::Transliterate(pText)).remove(NonSEPAChar()));
}
} // namespace

bool TBaseData::NormalizeEndToEndId(const QString& pText, QString& pResult)
{
    static const QString notProvided = QStringLiteral("NOTPROVIDED");
    const QString text = pText.isEmpty() ? notProvided : pText;
    if (text == notProvided || IsValidEndToEndId(text))
    {
        pResult = text;
        return true;
    }
    // Every id that needed a repair counts as altered, even when the repair worked.
    pResult = RepairSEPAId(text);
    if (!IsValidEndToEndId(pResult))
        pResult.clear();
    return false;
}

bool TBaseData::NormalizePaymentInformationID(const QString& pText, QString& pResult)
{
    if (IsValidPaymentInformationID(pText))
    {
        pResult = pText;
        return true;
    }
    pResult = RepairSEPAId(pText);
    if (IsValidPaymentInformationID(pResult))
        return true;
    pResult.clear();
    return false;
}

bool TBaseData::NormalizeDate(const QString& pText, TDateTime& pResult)
{
    pResult = NoDateTime;
    if (pText.isEmpty())
        return false;
    const QString text = Trim(pText);
    TDateTime value = NoDateTime;
    if (IsInteger(text))
    {
        // A whole number holds no date separator, so date reading refuses it and it counts as a
        // day number as spreadsheets keep dates (42000 is 2014-12-27). Only a decimal number is a
        // day count: a hexadecimal one ("$FF", "0x1F") is a conversion error, never day 0.
        bool isDecimal = false;
        if (TryStrToDate(text, value))
            pResult = value;
        else if (const TDateTime days = text.toInt(&isDecimal);
                 isDecimal && DateTimeToQDate(days).isValid())
            pResult = days;
    }
    else if (TryStrToDateTime(text, value))
    {
        pResult = value;
    }
    return pResult != NoDateTime;
}

// --- Query forms ---

bool TBaseData::CanNormalizeAmount(const QString& pText)
{
    Currency result;
    return NormalizeAmount(pText, result);
}

bool TBaseData::CanNormalizeAmount(Currency pAmount)
{
    Currency result;
    return NormalizeAmount(pAmount, result);
}

#define REMITRA_CAN_NORMALIZE(Kind)                                                                \
    bool TBaseData::CanNormalize##Kind(const QString& pText)                                       \
    {                                                                                              \
        QString result;                                                                            \
        return Normalize##Kind(pText, result);                                                     \
    }

REMITRA_CAN_NORMALIZE(BIC)
REMITRA_CAN_NORMALIZE(BLZ)
REMITRA_CAN_NORMALIZE(CreditorID)
REMITRA_CAN_NORMALIZE(DTAText)
REMITRA_CAN_NORMALIZE(EndToEndId)
REMITRA_CAN_NORMALIZE(IBAN)
REMITRA_CAN_NORMALIZE(KTO)
REMITRA_CAN_NORMALIZE(MandateReference)
REMITRA_CAN_NORMALIZE(PAN)
#undef REMITRA_CAN_NORMALIZE

bool TBaseData::CanNormalizeDate(const QString& pText)
{
    TDateTime result = NoDateTime;
    return NormalizeDate(pText, result);
}

bool TBaseData::CanNormalizeText(const QString& pText)
{
    return CanNormalizeText(pText, 70);
}

bool TBaseData::CanNormalizeText140(const QString& pText)
{
    return CanNormalizeText(pText, 140);
}

bool TBaseData::CanNormalizeText(const QString& pText, int pMaxLength)
{
    QString result;
    return NormalizeText(pText, pMaxLength, result);
}

// --- Result forms ---

QString TBaseData::NormalizedDTAText(const QString& pText)
{
    QString result;
    NormalizeDTAText(pText, result);
    return result;
}

QString TBaseData::NormalizedEndToEndId(const QString& pText)
{
    QString result;
    NormalizeEndToEndId(pText, result);
    return result;
}

QString TBaseData::NormalizedPaymentInformationID(const QString& pText)
{
    QString result;
    NormalizePaymentInformationID(pText, result);
    return result;
}

QString TBaseData::NormalizedText(const QString& pText)
{
    return NormalizedText(pText, 70);
}

QString TBaseData::NormalizedText140(const QString& pText)
{
    return NormalizedText(pText, 140);
}

QString TBaseData::NormalizedText(const QString& pText, int pMaxLength)
{
    QString result;
    NormalizeText(pText, pMaxLength, result);
    return result;
}

// --- Converters ---

Currency TBaseData::ConvertAmount(const QString& pText)
{
    Currency result;
    if (!NormalizeAmount(pText, result))
        RaiseConvertError("Could not convert Amount ", pText);
    return result;
}

Currency TBaseData::ConvertAmount(Currency pAmount)
{
    Currency result;
    if (!NormalizeAmount(pAmount, result))
        RaiseConvertError("Could not convert Amount ", Format(QStringLiteral("%m"), {pAmount}));
    return result;
}

TDateTime TBaseData::ConvertDate(const QString& pText)
{
    TDateTime result = NoDateTime;
    if (!NormalizeDate(pText, result))
        RaiseConvertError("Could not convert Date ", pText);
    return result;
}

#define REMITRA_CONVERT(Kind, Prefix)                                                              \
    QString TBaseData::Convert##Kind(const QString& pText)                                         \
    {                                                                                              \
        QString result;                                                                            \
        if (!Normalize##Kind(pText, result))                                                       \
            RaiseConvertError(Prefix, pText);                                                      \
        return result;                                                                             \
    }

REMITRA_CONVERT(BIC, "Could not convert BIC ")
REMITRA_CONVERT(BLZ, "Could not convert BLZ ")
REMITRA_CONVERT(CreditorID, "Could not convert Creditor ID ")
REMITRA_CONVERT(EndToEndId, "Could not convert End To End ID ")
REMITRA_CONVERT(IBAN, "Could not convert IBAN ")
REMITRA_CONVERT(KTO, "Could not convert KTO ")
REMITRA_CONVERT(MandateReference, "Could not convert Mandate Reference ")
REMITRA_CONVERT(PAN, "Could not convert PAN ")
#undef REMITRA_CONVERT
