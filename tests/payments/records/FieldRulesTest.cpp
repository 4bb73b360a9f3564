// The field rules of the payment records: validators, normalisers and their query, result and
// converter forms, with the German locale that the test main pins.
#include "payments/records/TBaseData.h"
#include "payments/records/TLatinText.h"

#include "core/rtl/EConvertError.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{
using TValidator = bool (*)(const QString&);

// One validator case: the static check, the text fed to it as UTF-8, and the expected verdict.
struct ValidatorCase
{
    const char* name;
    // Only static members with this one-argument form fit the pointer type.
    TValidator validator;
    const char* text;
    bool expected;
};

class Validators : public ::testing::TestWithParam<ValidatorCase>
{
};

// IsForeignIBAN also needs valid check digits, so an Austrian IBAN with a wrong last digit is
// refused. LooksLikeIBAN finds an upper-case country code followed by digits anywhere in the text,
// but not a lower-case one. HasValidSlashes accepts the empty text.
TEST_P(Validators, Verdict)
{
    const ValidatorCase& tc = GetParam();
    // The input is streamed on failure, so the report shows which text broke.
    EXPECT_EQ(tc.validator(QString::fromUtf8(tc.text)), tc.expected) << tc.text;
}

// A BIC has 8 or 11 upper-case characters, with no '1' as seventh character, no 'O' as eighth, and
// no trailing line break. A BLZ has eight digits not starting with 0 or 9. A KTO has one to ten
// ASCII digits, and a PAN up to five. DTA text has 1 to 27 upper-case characters. An End-to-End ID
// has up to 35 SEPA characters, allows blanks, and has no leading, trailing or doubled slash. A
// mandate reference allows no blank. A name has up to 70 characters, without '&'. An IBAN must
// have no blanks and must pass its check digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Validators,
    ::testing::Values(
        ValidatorCase{"BIC8", &TBaseData::IsValidBIC, "COBADEFF", true},
        ValidatorCase{"BIC11", &TBaseData::IsValidBIC, "COBADEFFXXX", true},
        ValidatorCase{"BICLowerCase", &TBaseData::IsValidBIC, "cobadeffxxx", false},
        ValidatorCase{"BICNineChars", &TBaseData::IsValidBIC, "COBADEFFX", false},
        ValidatorCase{"BICLocationOneNotAllowed", &TBaseData::IsValidBIC, "COBADE1F", false},
        ValidatorCase{"BICLocationOLetterNotAllowed", &TBaseData::IsValidBIC, "COBADEFO", false},
        ValidatorCase{"BICTrailingLineBreak", &TBaseData::IsValidBIC, "COBADEFF\n", false},
        ValidatorCase{"BLZ", &TBaseData::IsValidBLZ, "37040044", true},
        ValidatorCase{"BLZStartsWithZero", &TBaseData::IsValidBLZ, "07040044", false},
        ValidatorCase{"BLZStartsWithNine", &TBaseData::IsValidBLZ, "97040044", false},
        ValidatorCase{"BLZSevenDigits", &TBaseData::IsValidBLZ, "3704004", false},
        ValidatorCase{"KTOTenDigits", &TBaseData::IsValidKTO, "0532013000", true},
        ValidatorCase{"KTOElevenDigits", &TBaseData::IsValidKTO, "05320130001", false},
        ValidatorCase{"KTOEmpty", &TBaseData::IsValidKTO, "", false},
        ValidatorCase{"KTOArabicIndicDigits", &TBaseData::IsValidKTO, "١٢٣", false},
        ValidatorCase{"PAN", &TBaseData::IsValidPAN, "12345", true},
        ValidatorCase{"PANSixDigits", &TBaseData::IsValidPAN, "123456", false},
        ValidatorCase{"DTAText", &TBaseData::IsValidDTAText, "MIETE 12.30 ÄÖÜß&*$%", true},
        ValidatorCase{"DTATextLowerCase", &TBaseData::IsValidDTAText, "Miete", false},
        ValidatorCase{"DTAText27", &TBaseData::IsValidDTAText, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0", true},
        ValidatorCase{"DTAText28", &TBaseData::IsValidDTAText, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01",
                      false},
        ValidatorCase{"DTATextEmpty", &TBaseData::IsValidDTAText, "", false},
        ValidatorCase{"EndToEndIdWithBlank", &TBaseData::IsValidEndToEndId, "ABC 123", true},
        ValidatorCase{"EndToEndIdSEPASigns", &TBaseData::IsValidEndToEndId, "a+?/-:().,'z", true},
        ValidatorCase{"EndToEndIdLeadingSlash", &TBaseData::IsValidEndToEndId, "/ABC", false},
        ValidatorCase{"EndToEndIdTrailingSlash", &TBaseData::IsValidEndToEndId, "ABC/", false},
        ValidatorCase{"EndToEndIdDoubleSlash", &TBaseData::IsValidEndToEndId, "A//B", false},
        ValidatorCase{"EndToEndId36", &TBaseData::IsValidEndToEndId,
                      "123456789012345678901234567890123456", false},
        ValidatorCase{"EndToEndIdUmlaut", &TBaseData::IsValidEndToEndId, "Müller", false},
        ValidatorCase{"PaymentInformationIdSlash", &TBaseData::IsValidPaymentInformationID, "/PMT1",
                      false},
        ValidatorCase{"MandateReference", &TBaseData::IsValidMandateReference, "ABC-123/4", true},
        ValidatorCase{"MandateReferenceBlank", &TBaseData::IsValidMandateReference, "ABC 123",
                      false},
        ValidatorCase{"Name70", &TBaseData::IsValidName,
                      "Mustermann GmbH + Co. KG (Niederlassung Nord), Abteilung 4-B: Buchhalt",
                      true},
        ValidatorCase{"Name71", &TBaseData::IsValidName,
                      "Mustermann GmbH + Co. KG (Niederlassung Nord), Abteilung 4-B: Buchhaltu",
                      false},
        ValidatorCase{"NameAmpersand", &TBaseData::IsValidName, "Max & Moritz", false},
        ValidatorCase{"IBAN", &TBaseData::IsValidIBAN, "DE89370400440532013000", true},
        ValidatorCase{"IBANEmpty", &TBaseData::IsValidIBAN, "", false},
        ValidatorCase{"IBANWithBlanks", &TBaseData::IsValidIBAN, "DE89 3704 0044 0532 0130 00",
                      false},
        ValidatorCase{"IBANWrongCheckDigits", &TBaseData::IsValidIBAN, "DE88370400440532013000",
                      false},
        ValidatorCase{"GermanIBAN", &TBaseData::IsGermanIBAN, "DE89370400440532013000", true},
        ValidatorCase{"GermanIBANForeign", &TBaseData::IsGermanIBAN, "AT611904300234573201", false},
        ValidatorCase{"ForeignIBAN", &TBaseData::IsForeignIBAN, "AT611904300234573201", true},
        ValidatorCase{"ForeignIBANGerman", &TBaseData::IsForeignIBAN, "DE89370400440532013000",
                      false},
        ValidatorCase{"ForeignIBANInvalid", &TBaseData::IsForeignIBAN, "AT611904300234573202",
                      false},
        ValidatorCase{"LooksLikeIBANInsideText", &TBaseData::LooksLikeIBAN, "IBAN: DE12x", true},
        ValidatorCase{"LooksLikeIBANLowerCountry", &TBaseData::LooksLikeIBAN, "de12345", false},
        ValidatorCase{"CreditorIDValid", &TBaseData::IsValidCreditorID, "DE98ZZZ09999999999", true},
        ValidatorCase{"CreditorIDPipeNotPermitted", &TBaseData::IsValidCreditorID,
                      "DE98Z|Z09999999999", false},
        ValidatorCase{"CreditorIDSevenChars", &TBaseData::IsValidCreditorID, "DE98ZZZ", false},
        ValidatorCase{"HasValidSlashes", &TBaseData::HasValidSlashes, "a/b/c", true},
        ValidatorCase{"HasValidSlashesEmpty", &TBaseData::HasValidSlashes, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest valid amount is 99999999999 cents, one cent below a billion units; zero and
// negatives are refused.
TEST(FieldRules, AmountValidity)
{
    EXPECT_TRUE(TBaseData::IsValidAmount(Currency::FromCents(1)));
    EXPECT_TRUE(TBaseData::IsValidAmount(Currency::FromCents(99999999999)));
    EXPECT_FALSE(TBaseData::IsValidAmount(Currency::FromUnits(1000000000)));
    EXPECT_FALSE(TBaseData::IsValidAmount(Currency()));
    EXPECT_FALSE(TBaseData::IsValidAmount(Currency::FromCents(-500)));
    // A third decimal place is not money a bank can move.
    EXPECT_FALSE(TBaseData::IsValidAmount(Currency::FromRaw(12345)));
}

// Each character alone, through the Latin-1 range and a little past it, is a SEPA or a DTA text
// exactly when the sets as written say so.
TEST(FieldRules, EveryCharacterIsInTheSetsThatNameIt)
{
    // Reference sets written as regular expressions; \z anchors at the true end, so a character
    // followed by a line break can never match.
    const QRegularExpression sepa(QStringLiteral("^[A-Za-z0-9+?/\\-:().,' ]\\z"));
    const QRegularExpression dta(QString::fromUtf8("^[A-Z0-9 .,\\-/+&*$%ÄÖÜß]\\z"));
    // Runs from 1 to 0x17F, so the NUL character is never checked.
    for (char16_t c = 1; c < 0x180; ++c)
    {
        // Each code point is tested alone, so this checks membership in the set, not length or
        // slash rules.
        const QString text(QChar{c});
        // Records the code point, so a failing character can be identified.
        SCOPED_TRACE(int(c));
        // IsValidName must accept exactly the SEPA set, so '&', umlauts and every other letter
        // outside A–Z and a–z are refused.
        EXPECT_EQ(TBaseData::IsValidName(text), sepa.match(text).hasMatch());
        // IsValidDTAText must accept exactly the DTA set: upper case only, plus Ä, Ö, Ü, ß and the
        // signs &, *, $ and %.
        EXPECT_EQ(TBaseData::IsValidDTAText(text), dta.match(text).hasMatch());
    }
}

// --- Normalisers of texts ---

using TNormalizer = bool (*)(const QString&, QString&);

struct NormalizeCase
{
    const char* name;
    TNormalizer normalize;
    const char* text;
    // Expected result; it is empty where the input cannot be repaired.
    const char* result;
    bool usable;
};

class Normalizers : public ::testing::TestWithParam<NormalizeCase>
{
};

TEST_P(Normalizers, ResultAndVerdict)
{
    const NormalizeCase& tc = GetParam();
    // The result starts as stale text, so each case also proves that the normaliser overwrites it,
    // with an empty text on failure.
    QString result = QStringLiteral("stale");
    const bool usable = tc.normalize(QString::fromUtf8(tc.text), result);
    EXPECT_EQ(result.toStdString(), tc.result);
    // The flag says whether the result can be used as it is; a repaired but altered result can
    // come back with false.
    EXPECT_EQ(usable, tc.usable);
}

// Fixes the maximum at 70, so NormalizeText fits the two-argument pointer type.
bool NormalizeText70(const QString& pText, QString& pResult)
{
    return TBaseData::NormalizeText(pText, 70, pResult);
}

// The same with a maximum of 10, for the cutting cases. "Jörg Müller" becomes "Joerg Muel", which
// shows that the cut happens after transliteration.
bool NormalizeText10(const QString& pText, QString& pResult)
{
    return TBaseData::NormalizeText(pText, 10, pResult);
}

// Removing separators, transliterating and spelling out signs keep the flag true for most fields,
// while cutting or deleting characters sets it false. The End-to-End ID is stricter: repaired
// slashes and spelled-out umlauts come back flagged false, while a payment information ID with its
// leading slash stripped stays usable. Some branch BICs are rewritten to a fixed BIC ending in
// XXX, while the listed branch codes and 8-character forms stay. DTA text is upper-cased and
// trimmed, ':' becomes '.', ß stays, and it is cut to 27.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalizers,
    ::testing::Values(
        NormalizeCase{"BICUnchanged", &TBaseData::NormalizeBIC, "DEUTDEFFXXX", "DEUTDEFFXXX", true},
        NormalizeCase{"BICSeparatorsRemoved", &TBaseData::NormalizeBIC, "DEUT DE-FF_XXX",
                      "DEUTDEFFXXX", true},
        NormalizeCase{"BICLowerCaseNotRaised", &TBaseData::NormalizeBIC, "deutdeffxxx", "", false},
        NormalizeCase{"BICCommerzbankBranch", &TBaseData::NormalizeBIC, "COBADEBBXXX",
                      "COBADEFFXXX", true},
        NormalizeCase{"BICCommerzbankHead8", &TBaseData::NormalizeBIC, "COBADEFF", "COBADEFF",
                      true},
        NormalizeCase{"BICCommerzbankHD", &TBaseData::NormalizeBIC, "COBADEHD055", "COBADEHD055",
                      true},
        NormalizeCase{"BICPostbank380", &TBaseData::NormalizeBIC, "PBNKDEFF380", "PBNKDEFF380",
                      true},
        NormalizeCase{"BICPostbankDSL", &TBaseData::NormalizeBIC, "PBNKDEFFDSL", "PBNKDEFFDSL",
                      true},
        NormalizeCase{"BICPostbankHead8", &TBaseData::NormalizeBIC, "PBNKDEFF", "PBNKDEFF", true},
        NormalizeCase{"BICPostbankBranch", &TBaseData::NormalizeBIC, "PBNKDEFF200", "PBNKDEFFXXX",
                      true},
        NormalizeCase{"BLZWithSeparators", &TBaseData::NormalizeBLZ, "123 456-78", "12345678",
                      true},
        NormalizeCase{"BLZLeadingZero", &TBaseData::NormalizeBLZ, "01234567", "", false},
        NormalizeCase{"BLZLeadingNine", &TBaseData::NormalizeBLZ, "9 1234567", "", false},
        NormalizeCase{"KTOWithUnderscore", &TBaseData::NormalizeKTO, "0532_013_000", "0532013000",
                      true},
        NormalizeCase{"KTOLetters", &TBaseData::NormalizeKTO, "12A", "", false},
        NormalizeCase{"PANWithBlank", &TBaseData::NormalizePAN, "123 45", "12345", true},
        NormalizeCase{"IBANGroupsOfFour", &TBaseData::NormalizeIBAN, "de89 3704 0044 0532 0130 00",
                      "DE89370400440532013000", true},
        NormalizeCase{"IBANWithDashes", &TBaseData::NormalizeIBAN, "AT61-1904-3002-3457-3201",
                      "AT611904300234573201", true},
        NormalizeCase{"IBANWrongCheckDigits", &TBaseData::NormalizeIBAN,
                      "DE88 3704 0044 0532 0130 00", "", false},
        NormalizeCase{"CreditorIDWithBlanks", &TBaseData::NormalizeCreditorID,
                      "DE98 ZZZ 0999 9999 999", "DE98ZZZ09999999999", true},
        NormalizeCase{"CreditorIDWrongCheckDigits", &TBaseData::NormalizeCreditorID,
                      "DE97ZZZ09999999999", "", false},
        NormalizeCase{"MandateReferenceBlank", &TBaseData::NormalizeMandateReference, "ABC 123",
                      "ABC123", true},
        NormalizeCase{"MandateReferenceUmlaut", &TBaseData::NormalizeMandateReference,
                      "Müller-1 & 2", "Mueller-1+2", true},
        NormalizeCase{"MandateReferenceTooLong", &TBaseData::NormalizeMandateReference,
                      "123456789012345678901234567890123456", "", false},
        NormalizeCase{"EndToEndIdEmpty", &TBaseData::NormalizeEndToEndId, "", "NOTPROVIDED", true},
        NormalizeCase{"EndToEndIdNotProvided", &TBaseData::NormalizeEndToEndId, "NOTPROVIDED",
                      "NOTPROVIDED", true},
        NormalizeCase{"EndToEndIdBlankAllowed", &TBaseData::NormalizeEndToEndId, "ABC 123",
                      "ABC 123", true},
        NormalizeCase{"EndToEndIdSlashesRepairedButAltered", &TBaseData::NormalizeEndToEndId,
                      "ab//cd/", "ab/cd", false},
        NormalizeCase{"EndToEndIdUmlautRepairedButAltered", &TBaseData::NormalizeEndToEndId,
                      "Rechnung Müller", "Rechnung Mueller", false},
        NormalizeCase{"EndToEndIdUnrepairable", &TBaseData::NormalizeEndToEndId,
                      "123456789012345678901234567890123456", "", false},
        NormalizeCase{"PaymentInformationIdRepaired", &TBaseData::NormalizePaymentInformationID,
                      "/PMT-1", "PMT-1", true},
        NormalizeCase{"PaymentInformationIdValid", &TBaseData::NormalizePaymentInformationID,
                      "PMT 1", "PMT 1", true},
        NormalizeCase{"PaymentInformationIdOnlyUmlautSigns",
                      &TBaseData::NormalizePaymentInformationID, "€€", "", false},
        NormalizeCase{"DTATextValidIsTrimmed", &TBaseData::NormalizeDTAText, "MIETE  ", "MIETE",
                      true},
        NormalizeCase{"DTATextTimeAndUpperCase", &TBaseData::NormalizeDTAText, "Miete 12:30",
                      "MIETE 12.30", true},
        NormalizeCase{"DTATextSharpSStays", &TBaseData::NormalizeDTAText, "Straße", "STRAßE", true},
        NormalizeCase{"DTAText30LowerCase", &TBaseData::NormalizeDTAText,
                      "abcdefghijklmnopqrstuvwxyzabcd", "ABCDEFGHIJKLMNOPQRSTUVWXYZA", false},
        NormalizeCase{"DTATextForeignSignDeleted", &TBaseData::NormalizeDTAText, "Miete #4",
                      "MIETE 4", false},
        NormalizeCase{"DTATextForeignLettersToTheirBase", &TBaseData::NormalizeDTAText,
                      "Zoë Łukasz Ørsted", "ZOE LUKASZ ORSTED", true},
        NormalizeCase{"DTATextGermanLettersStay", &TBaseData::NormalizeDTAText, "Özlem Yılmaz",
                      "ÖZLEM YILMAZ", true},
        NormalizeCase{"DTATextLettersWithoutLatinBaseDeleted", &TBaseData::NormalizeDTAText,
                      "Ωmega Nord", "MEGA NORD", false},
        NormalizeCase{"TextForeignLettersToTheirBase", &NormalizeText70, "Elif Şahin",
                      "Elif Sahin", true},
        NormalizeCase{"TextLettersWithoutLatinBaseDeleted", &NormalizeText70, "李 Wang",
                      "Wang", false},
        NormalizeCase{"TextClean", &NormalizeText70, " Max Mustermann ", "Max Mustermann", true},
        NormalizeCase{"TextTransliterated", &NormalizeText70, "Jörg & Söhne", "Joerg + Soehne",
                      true},
        NormalizeCase{"TextSignsSpelt", &NormalizeText70, "Max #1 Mustermann",
                      "Max Nr.1 Mustermann", true},
        NormalizeCase{"TextSignsWithoutSpellingDeleted", &NormalizeText70, "Max♥ Mustermann",
                      "Max Mustermann", false},
        NormalizeCase{"TextTransliterationTooLong", &NormalizeText10, "Jörg Müller", "Joerg Muel",
                      false},
        NormalizeCase{"TextCutToMaximum", &NormalizeText10, "Maximilian Mustermann", "Maximilian",
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Amounts ---

struct AmountTextCase
{
    const char* name;
    const char* text;
    // Expected cents, or -100 for a text that must be refused.
    qint64 cents;
    bool usable;
};

class AmountTexts : public ::testing::TestWithParam<AmountTextCase>
{
};

TEST_P(AmountTexts, ReadWithGermanSeparators)
{
    const AmountTextCase& tc = GetParam();
    Currency result;
    // NormalizeAmount and CanNormalizeAmount must agree on every text, and a refused text leaves
    // -100 cents in the result.
    EXPECT_EQ(TBaseData::NormalizeAmount(QString::fromUtf8(tc.text), result), tc.usable);
    EXPECT_EQ(result, Currency::FromCents(tc.cents));
    EXPECT_EQ(TBaseData::CanNormalizeAmount(QString::fromUtf8(tc.text)), tc.usable);
}

// The comma is the decimal separator; a point is refused, and so are grouped thousands. "EUR", "€"
// and a leading plus are accepted. Amounts round to cents: "0,005" gives 1 cent; "0,004" gives 0
// and fails as zero; "2,0050" gives 201; "1,00005" gives 100. The largest is "999999999,99", and
// one cent more fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountTexts,
    ::testing::Values(AmountTextCase{"WithEUR", "1234,56 EUR", 123456, true},
                      AmountTextCase{"WithEuroSignAndPlus", "+12,50 €", 1250, true},
                      AmountTextCase{"Negative", "-5", -100, false},
                      AmountTextCase{"Zero", "0,00", -100, false},
                      AmountTextCase{"Empty", "", -100, false},
                      AmountTextCase{"Largest", "999999999,99", 99999999999, true},
                      AmountTextCase{"OneBillion", "1000000000,00", -100, false},
                      AmountTextCase{"ThirdDecimalRoundsUp", "0,005", 1, true},
                      AmountTextCase{"ThirdDecimalRoundsToZero", "0,004", -100, false},
                      AmountTextCase{"PointIsNotTheDecimalSeparator", "1.5", -100, false},
                      AmountTextCase{"GroupedThousands", "1.234,56", -100, false},
                      AmountTextCase{"Letters", "zwölf", -100, false},
                      AmountTextCase{"LeadingZeros", "007,5", 750, true},
                      AmountTextCase{"FourPlacesRoundToCents", "2,0050", 201, true},
                      AmountTextCase{"FivePlaces", "1,00005", 100, true},
                      AmountTextCase{"SeparatorWithoutPlaces", "12,", 1200, true},
                      AmountTextCase{"OnlyPlaces", ",75", 75, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldRules, AmountFromCurrencyIsRoundedHalfAwayFromZero)
{
    Currency result;
    // Raw values carry four decimal places, so 12350 is 123.50 cents and rounds to 124.
    // 9999999999950 is 99999999999.50 cents, rounds to a billion units, is refused and leaves -100
    // cents.
    EXPECT_TRUE(TBaseData::NormalizeAmount(Currency::FromRaw(12350), result));
    EXPECT_EQ(result, Currency::FromCents(124));
    EXPECT_FALSE(TBaseData::NormalizeAmount(Currency::FromRaw(9999999999950), result));
    EXPECT_EQ(result, Currency::FromCents(-100));
}

// --- Dates ---

struct DateCase
{
    const char* name;
    const char* text;
    // Expected day count, or -1.0 for a text that must be refused.
    double serial;
};

class DateTexts : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateTexts, SerialDate)
{
    const DateCase& tc = GetParam();
    double result = 0;
    // result starts at 0, so a -1.0 after a failed read must come from NormalizeDate itself.
    EXPECT_EQ(TBaseData::NormalizeDate(QString::fromUtf8(tc.text), result), tc.serial != -1.0);
    EXPECT_DOUBLE_EQ(result, tc.serial);
}

// Accepted: German day.month.year text with short day and month allowed and an optional time,
// where noon adds half a day. A bare number is taken as a day count after blanks are trimmed.
// Refused: hex forms, ISO text, impossible days and counts that are too large.
INSTANTIATE_TEST_SUITE_P(Cases, DateTexts,
                         ::testing::Values(DateCase{"Empty", "", -1.0},
                                           DateCase{"GermanDate", "15.01.2024", 45306.0},
                                           DateCase{"ShortDay", "5.1.2024", 45296.0},
                                           DateCase{"DateAndTime", "15.01.2024 12:00", 45306.5},
                                           DateCase{"SpreadsheetSerial", "42000", 42000.0},
                                           DateCase{"SerialWithBlanks", " 42000 ", 42000.0},
                                           DateCase{"SerialBeyondYear9999", "3000000", -1.0},
                                           DateCase{"HexIsNoDayCount", "$FF", -1.0},
                                           DateCase{"HexWithPrefixIsNoDayCount", "0x1F", -1.0},
                                           DateCase{"NoDate", "morgen", -1.0},
                                           DateCase{"InvalidDay", "31.02.2024", -1.0},
                                           DateCase{"IsoIsNotTheLocaleFormat", "2024-01-15", -1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Converters ---

struct ConvertCase
{
    const char* name;
    std::function<void()> convert;
    const char* message;
};

class Converters : public ::testing::TestWithParam<ConvertCase>
{
};

TEST_P(Converters, RaiseWithInput)
{
    const ConvertCase& tc = GetParam();
    try
    {
        tc.convert();
        // Reaching this line means the converter returned instead of throwing.
        FAIL() << "no EConvertError";
    }
    catch (const EConvertError& e)
    {
        // Each message is "Could not convert", the field's label and the raw input. For a
        // Currency, the input is formatted with a thousands point, a decimal comma and the euro
        // sign, and an empty input leaves only the trailing blank.
        EXPECT_EQ(e.Message().toStdString(), tc.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Converters,
    ::testing::Values(
        ConvertCase{"AmountText", [] { TBaseData::ConvertAmount(QStringLiteral("-5 EUR")); },
                    "Could not convert Amount -5 EUR"},
        ConvertCase{"AmountCurrency",
                    [] { TBaseData::ConvertAmount(Currency::FromCents(-123456)); },
                    "Could not convert Amount -1.234,56 €"},
        ConvertCase{"BIC", [] { TBaseData::ConvertBIC(QStringLiteral("cobadeff")); },
                    "Could not convert BIC cobadeff"},
        ConvertCase{"BLZ", [] { TBaseData::ConvertBLZ(QStringLiteral("0123")); },
                    "Could not convert BLZ 0123"},
        ConvertCase{"CreditorID", [] { TBaseData::ConvertCreditorID(QStringLiteral("xxx")); },
                    "Could not convert Creditor ID xxx"},
        ConvertCase{"Date", [] { TBaseData::ConvertDate(QStringLiteral("gestern")); },
                    "Could not convert Date gestern"},
        ConvertCase{"EndToEndId", [] { TBaseData::ConvertEndToEndId(QStringLiteral("a//b")); },
                    "Could not convert End To End ID a//b"},
        ConvertCase{"IBAN", [] { TBaseData::ConvertIBAN(QStringLiteral("DE00 1234")); },
                    "Could not convert IBAN DE00 1234"},
        ConvertCase{"KTO", [] { TBaseData::ConvertKTO(QStringLiteral("12345678901")); },
                    "Could not convert KTO 12345678901"},
        ConvertCase{"MandateReference",
                    [] { TBaseData::ConvertMandateReference(QStringLiteral("")); },
                    "Could not convert Mandate Reference "},
        ConvertCase{"PAN", [] { TBaseData::ConvertPAN(QStringLiteral("1234")); },
                    "Could not convert PAN 1234"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldRules, ConvertersReturnTheRepairedValue)
{
    // Blanks are removed and the country code raised to upper case before the check.
    EXPECT_EQ(TBaseData::ConvertIBAN(QStringLiteral("de89 3704 0044 0532 0130 00")),
              QStringLiteral("DE89370400440532013000"));
    // "12,345" is 1234.5 cents and rounds up to 1235; the BIC comes back rewritten just as the
    // normaliser rewrites it.
    EXPECT_EQ(TBaseData::ConvertAmount(QStringLiteral("12,345")), Currency::FromCents(1235));
    EXPECT_EQ(TBaseData::ConvertDate(QStringLiteral("01.01.1999")), 36161.0);
    EXPECT_EQ(TBaseData::ConvertBIC(QStringLiteral("COBADEBBXXX")), QStringLiteral("COBADEFFXXX"));
}

// --- Result and query forms with their fixed maxima ---

TEST(FieldRules, TextFormsUseTheirMaxima)
{
    const QString name71 = QString(71, u'a');
    const QString purpose141 = QString(141, u'a');
    // The one-argument query uses a maximum of 70, the same as the name length, and NormalizedText
    // cuts to it.
    EXPECT_FALSE(TBaseData::CanNormalizeText(name71));
    EXPECT_EQ(TBaseData::NormalizedText(name71), QString(70, u'a'));
    EXPECT_TRUE(TBaseData::CanNormalizeText140(name71));
    EXPECT_FALSE(TBaseData::CanNormalizeText140(purpose141));
    EXPECT_EQ(TBaseData::NormalizedText140(purpose141), QString(140, u'a'));
    // Passing the largest int as the maximum lifts the limit.
    EXPECT_TRUE(TBaseData::CanNormalizeText(purpose141, std::numeric_limits<int>::max()));
    EXPECT_EQ(TBaseData::NormalizedDTAText(QStringLiteral("Miete 12:30")),
              QStringLiteral("MIETE 12.30"));
    // A null text gets the same NOTPROVIDED as an empty one.
    EXPECT_EQ(TBaseData::NormalizedEndToEndId(QString()), QStringLiteral("NOTPROVIDED"));
}

// --- Text helpers ---

struct TextCase
{
    const char* name;
    std::function<QString(const QString&)> apply;
    const char* text;
    const char* result;
};

class TextHelpers : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TextHelpers, Result)
{
    const TextCase& tc = GetParam();
    EXPECT_EQ(tc.apply(QString::fromUtf8(tc.text)).toStdString(), tc.result);
}

// Fixes the width at 10 for the cases below.
QString Cripple10(const QString& pText)
{
    return TBaseData::CrippleValue(pText, 10);
}

// Transliterate writes umlauts as two letters. Both are capitals in an all-capital word or in
// upper-case text ("Ö 2 A" gives "OE 2 A"); mixed text gets "Ae". ß becomes ss, & becomes +, and
// *, $ and % become points. Foreign letters go to their Latin base, with Æ and Þ becoming two
// letters. TLatinText::TransliterateText also spells §, #, brackets, quotes and €. FixSlashes
// collapses runs and strips end slashes. CrippleValue puts '!' last in an over-wide or exactly
// full value, but twelve '&' are only cut to ten.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextHelpers,
    ::testing::Values(
        TextCase{"TransliterateAll", &TBaseData::Transliterate, "äÄöÖüÜß&*$%",
                 "aeAeoeOeueUess+..."},
        TextCase{"TransliterateUpperCaseWordsInCapitals", &TBaseData::Transliterate,
                 "MÜLLER & SÖHNE, GROß Ärger", "MUELLER + SOEHNE, GROSS Aerger"},
        TextCase{"TransliterateLoneCapitalFollowsTheText", &TBaseData::Transliterate,
                 "Haus Ä / Block Ö", "Haus Ae / Block Oe"},
        TextCase{"TransliterateLoneCapitalInUpperCaseText", &TBaseData::Transliterate, "Ö 2 A",
                 "OE 2 A"},
        TextCase{"TransliterateForeignLetters", &TBaseData::Transliterate,
                 "Özlem Yılmaz, Zoë Łukasz Ørsted, Ævar Þórsson, Đorđe, Çağrı, Ñandú",
                 "Oezlem Yilmaz, Zoe Lukasz Orsted, Aevar Thorsson, Dorde, Cagri, Nandu"},
        TextCase{"TransliterateForeignCapitalsInUpperCaseWord", &TBaseData::Transliterate,
                 "ÆRØ ÞING", "AERO THING"},
        TextCase{"TransliterateTextSignsAsTheFileSpellsThem", &TLatinText::TransliterateText,
                 "§ 3 [Rg. #12] „Miete“ 5 €", "Par. 3 (Rg. Nr.12) 'Miete' 5 EUR"},
        TextCase{"TransliterateLeavesTheSignsOfAnIdentifier", &TBaseData::Transliterate,
                 "§ 3 #12", "§ 3 #12"},
        TextCase{"TransliterateKeepsLettersWithoutLatinBase", &TBaseData::Transliterate,
                 "Ωmega 李", "Ωmega 李"},
        TextCase{"FixSlashesRuns", &TBaseData::FixSlashes, "//a///b//", "a/b"},
        TextCase{"FixSlashesOneEachEnd", &TBaseData::FixSlashes, "/a/", "a"},
        TextCase{"CrippleElevenDigits", &Cripple10, "12345678901", "123456789!"},
        TextCase{"CrippleSevenDigitsKept", &Cripple10, "1234567", "1234567"},
        TextCase{"CrippleExactWidthMarked", &Cripple10, "1234567890", "123456789!"},
        TextCase{"CrippleDTAOnlySignsKeepWidth", &Cripple10, "&&&&&&&&&&&&", "&&&&&&&&&&"},
        TextCase{"CrippleForeignSignsMarked", &Cripple10, "############", "#########!"}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
