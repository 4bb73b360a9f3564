/*
 * Checks TIbanRules: IsValid against a shared reference list from the test data and against edge
 * cases, Length per country code, the count of countries known, and GenerateGermanIBAN. IsValid
 * does no normalising itself. It judges country, length, which positions hold letters or digits,
 * the mod-97 check digits and, as the Spanish cases show, a national check. Every IBAN that
 * GenerateGermanIBAN builds must also pass IsValid.
 */
#include "platform/bac/bankinfo/TIbanRules.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace
{
// Every case of the shared IBAN reference list; the list writes IBANs as people do, so blanks,
// dashes and dots are removed first, as the program's normaliser does before it asks.
TEST(IbanReferenceCases, EveryCaseGetsItsVerdict)
{
    REMITRA_REQUIRE_TESTDATA("iban/iban_cases.tsv");
    QFile file(TTestEnvironment::TestDataDir() + "/iban/iban_cases.tsv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    int cases = 0;
    while (!in.atEnd())
    {
        const QString line = in.readLine();
        // Comment lines and blank lines carry no case.
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        // Each case line holds a verdict, a description and an IBAN, separated by tabs; any
        // verdict other than "valid" means invalid.
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        QString iban = fields[2];
        iban.remove(u' ').remove(u'-').remove(u'.');
        const bool expected = fields[0] == QLatin1String("valid");
        EXPECT_EQ(TIbanRules::IsValid(iban), expected)
            << fields[2].toStdString() << " (" << fields[1].toStdString() << ")";
        ++cases;
    }
    // Guards against the loop passing after reading only a few lines.
    EXPECT_GT(cases, 200);
}

struct IbanCase
{
    const char* name;
    const char* iban;
    bool valid;
};

class IbanEdgeCases : public ::testing::TestWithParam<IbanCase>
{
};

TEST_P(IbanEdgeCases, Verdict)
{
    EXPECT_EQ(TIbanRules::IsValid(QString::fromLatin1(GetParam().iban)), GetParam().valid);
}

// Blanks and a lower-case country fail. Lower case passes only in positions where the country's
// format allows letters or digits. A country code with no IBAN, such as US, fails like an unknown
// one, and only ASCII digits count.
INSTANTIATE_TEST_SUITE_P(
    Cases, IbanEdgeCases,
    ::testing::Values(
        IbanCase{"German", "DE89370400440532013000", true}, IbanCase{"Empty", "", false},
        IbanCase{"CountryOnly", "DE", false},
        IbanCase{"PaperFormWithBlanks", "DE89 3704 0044 0532 0130 00", false},
        IbanCase{"LowerCaseCountry", "de89370400440532013000", false},
        IbanCase{"LowerCaseWhereOnlyCapitalsBelong", "GB29nwbk60161331926819", false},
        IbanCase{"LowerCaseWhereAlphanumericsBelong", "MC1112739000700011111000h79", true},
        IbanCase{"LetterWhereDigitsBelong", "DE8937040044053201300A", false},
        IbanCase{"DigitWhereLettersBelong", "GB29NW1K60161331926819", false},
        IbanCase{"OneDigitShort", "DE8937040044053201300", false},
        IbanCase{"OneDigitLong", "DE893704004405320130000", false},
        IbanCase{"UnknownCountry", "XX89370400440532013000", false},
        IbanCase{"CountryWithoutIBAN", "US64SVBKUS6S3300958879", false},
        IbanCase{"CheckDigitsNotDigits", "DEAB370400440532013000", false},
        // 98 and 01 (97 and 00, 02 and 99) leave the same remainder; only 02 to 98 are issued.
        IbanCase{"CheckDigits98", "DE98370400440000000042", true},
        IbanCase{"CheckDigits01", "DE01370400440000000042", false},
        IbanCase{"CheckDigits97", "DE97370400440000000060", true},
        IbanCase{"CheckDigits00", "DE00370400440000000060", false},
        IbanCase{"CheckDigits02", "DE02370400440000000024", true},
        IbanCase{"CheckDigits99", "DE99370400440000000024", false},
        IbanCase{"NonLatinDigit", "DE89370400440532013\u0660\u0660\u0660", false},
        IbanCase{"Honduras", "HN88CABF00000000000250005469", true},
        IbanCase{"Yemen", "YE15CBYE0001018861234567891234", true},
        IbanCase{"Ukraine", "UA213223130000026007233566001", true},
        IbanCase{"Russia", "RU3704452522504070281040012345678", true},
        IbanCase{"SaintLuciaLongest", "LC55HEMM000100010012001200023015", true},
        IbanCase{"Somalia", "SO211000001001000100141", true},
        IbanCase{"FalklandIslands", "FK88SC123456789012", true},
        IbanCase{"SpainNationalCheckRight", "ES9121000418450200051332", true},
        IbanCase{"SpainNationalCheckWrong", "ES2121000418450200051331", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LengthCase
{
    const char* name;
    const char* country;
    int length;
};

class IbanLength : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(IbanLength, PerCountry)
{
    // Length gives 0 for any code not in the registry, including lower case, three letters and
    // empty input, so 0 means unknown.
    EXPECT_EQ(TIbanRules::Length(QString::fromLatin1(GetParam().country)), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IbanLength,
    ::testing::Values(LengthCase{"Germany", "DE", 22}, LengthCase{"Norway", "NO", 15},
                      LengthCase{"Russia", "RU", 33}, LengthCase{"SaintLucia", "LC", 32},
                      LengthCase{"Finland", "FI", 18}, LengthCase{"UnitedStates", "US", 0},
                      LengthCase{"LowerCase", "de", 0}, LengthCase{"ThreeLetters", "DEU", 0},
                      LengthCase{"Empty", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IbanRegistry, HoldsEveryCountryOfTheRegistry)
{
    // 89 countries in the registry; the Length cases above sample some of them.
    EXPECT_EQ(TIbanRules::CountryCount(), 89);
}

struct GermanCase
{
    const char* name;
    const char* blz;
    const char* account;
    const char* iban;
};

class GermanIban : public ::testing::TestWithParam<GermanCase>
{
};

TEST_P(GermanIban, StandardRule)
{
    const QString iban = TIbanRules::GenerateGermanIBAN(QString::fromLatin1(GetParam().blz),
                                                        QString::fromLatin1(GetParam().account));
    EXPECT_EQ(iban.toStdString(), GetParam().iban);
    // Validity is checked only when an IBAN was produced, since an empty result marks refused
    // input.
    if (!iban.isEmpty())
    {
        EXPECT_TRUE(TIbanRules::IsValid(iban));
    }
}

// Accounts of one to ten digits are left-padded with zeros, so 532013000 becomes 0532013000 and 1
// becomes 0000000001. Check digits below ten keep their leading zero, as in 02. A bank code other
// than exactly eight digits, or an account with a letter or blank, gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Cases, GermanIban,
    ::testing::Values(GermanCase{"ShortAccountPadded", "37040044", "532013000",
                                 "DE89370400440532013000"},
                      GermanCase{"FullAccount", "37040044", "0532013000", "DE89370400440532013000"},
                      GermanCase{"OneDigitAccount", "10010010", "1", "DE36100100100000000001"},
                      GermanCase{"CheckDigitsBelowTen", "37040044", "24", "DE02370400440000000024"},
                      GermanCase{"BankCodeTooShort", "3704004", "532013000", ""},
                      GermanCase{"BankCodeTooLong", "370400440", "532013000", ""},
                      GermanCase{"AccountTooLong", "37040044", "12345678901", ""},
                      GermanCase{"AccountEmpty", "37040044", "", ""},
                      GermanCase{"AccountWithLetter", "37040044", "53201300A", ""},
                      GermanCase{"AccountWithBlank", "37040044", "532 013000", ""}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
