/*
 * Checks CoBlzInfo, the IBACBankInfo built over a TBankDirectory, which answers with XML text. It
 * returns one bank's record by bank code, lists of banks chosen by an XPath, text read from XML by
 * an XPath, a BIC for a bank code or German IBAN, and German IBANs created and checked. The
 * fixture loads the small test directory for each test, and CodesOf reads bank codes out of a
 * query answer. Each query answer is compared both with expected codes and, string for string,
 * with TXPathDocument run on the whole list. Bad XML or XPath raises EOleException.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TXPathDocument.h"

#include <gtest/gtest.h>

namespace
{
class BlzInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDirectory = TBankDirectory::LoadFromFile(
            QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/directory.tsv"));
        fInfo = CoBlzInfo::Create(fDirectory);
    }

    // The bank codes in an answer of QueryBanksXML, in order.
    std::string CodesOf(const QString& pXML)
    {
        // An empty answer means no bank matched, and it is not parsed as XML.
        if (pXML.isEmpty())
            return {};
        const TXPathDocument document(pXML);
        QStringList codes;
        // XPath positions count from 1. The loop stops at the first position that yields no code.
        for (int i = 1;; ++i)
        {
            const QString code = document.Text(QStringLiteral("/BAC/BANK[%1]/BLZ").arg(i));
            if (code.isEmpty())
                break;
            codes << code;
        }
        return codes.join(u',').toStdString();
    }

    std::shared_ptr<const TBankDirectory> fDirectory;
    std::shared_ptr<IBACBankInfo> fInfo;
};

TEST_F(BlzInfo, BankRecordReadsBackThroughTheXPathsOfTheDirectory)
{
    // Fields the directory lacks, such as the HBCI and PIN/TAN IDs and the PIN/TAN user, read back
    // as empty text rather than failing.
    const QString xml = fInfo->GetBankInfoXML("37050198");
    const auto read = [&](const char* pXPath) {
        return fInfo->GetXPathText(xml, QLatin1String(pXPath)).toStdString();
    };
    EXPECT_EQ(read("//BANK/BLZ"), "37050198");
    EXPECT_EQ(read("//BANK/BIC"), "COLSDE33XXX");
    EXPECT_EQ(read("//BANK/NAME"), "Sparkasse KölnBonn");
    EXPECT_EQ(read("//BANK/PAN"), "37050");
    EXPECT_EQ(read("//BANK/HBCI/IP"), "hbci.sparkasse.example");
    EXPECT_EQ(read("//BANK/HBCI/VER"), "300");
    EXPECT_EQ(read("//BANK/HBCI/ID"), "");
    EXPECT_EQ(read("//BANK/PTAN/URL"), "https://banking.sparkasse.example/fints");
    EXPECT_EQ(read("//BANK/PTAN/VER"), "300");
    EXPECT_EQ(read("//BANK/PTAN/USR"), "");
    EXPECT_EQ(read("//BANK/PTAN/ID"), "");
}

TEST_F(BlzInfo, MarkupInBankNamesStaysText)
{
    // The characters & < > in a name are escaped when the record is built, so the XPath reads them
    // back as plain text.
    const QString xml = fInfo->GetBankInfoXML("60000000");
    EXPECT_EQ(fInfo->GetXPathText(xml, "//BANK/NAME").toStdString(), "Bundesbank & <Filiale>");
}

TEST_F(BlzInfo, UnknownBankCodeGivesEmptyXML)
{
    // Unknown and empty codes give an empty string, not an XML skeleton.
    EXPECT_TRUE(fInfo->GetBankInfoXML("99999999").isEmpty());
    EXPECT_TRUE(fInfo->GetBankInfoXML("").isEmpty());
}

TEST_F(BlzInfo, WholeListInsideOneEnclosingElement)
{
    const QString answer = fInfo->QueryBanksXML("/*");
    ASSERT_TRUE(answer.startsWith("<BAC>"));
    ASSERT_TRUE(answer.endsWith("</BAC>"));
    // The directory strips the enclosing element by its length and reads the rest as a list.
    const QString list = answer.mid(5, answer.size() - 11);
    const TXPathDocument document(list);
    // count() yields a number, which Text returns as a string. The first bank is the lowest code
    // of the test data, matching bank-code order.
    EXPECT_EQ(document.Text("count(/BANKS/BANK)").toInt(), fDirectory->Banks().size());
    EXPECT_EQ(document.Text("/BANKS/BANK[1]/BLZ").toStdString(), "10010010");
}

struct QueryCase
{
    const char* name;
    const char* xpath;
    const char* codes;
};

class BlzInfoQuery : public BlzInfo, public ::testing::WithParamInterface<QueryCase>
{
};

// Indexed answers and the XPath engine must agree: each query is also run on the whole list.
TEST_P(BlzInfoQuery, SelectsTheBanks)
{
    const QString xpath = QString::fromUtf8(GetParam().xpath);
    const QString answer = fInfo->QueryBanksXML(xpath);
    EXPECT_EQ(CodesOf(answer), GetParam().codes);

    const QString all = fInfo->QueryBanksXML("/*");
    // Built the same way the answer is framed: nothing when no node matches, otherwise the nodes
    // inside BAC. Comparing strings means escaping and element order must agree as well.
    const TXPathDocument whole(all.mid(5, all.size() - 11));
    const QString nodes = whole.NodesXML(xpath);
    const QString expected = nodes.isEmpty() ? QString() : "<BAC>" + nodes + "</BAC>";
    EXPECT_EQ(answer.toStdString(), expected.toStdString());
}

// The cases cover exact and prefix matches on BIC, bank code and card number, and an empty BIC,
// which selects the one bank without a BIC. They also cover a field outside those three and blanks
// around and inside the predicate. starts-with stays case-sensitive as in XPath.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlzInfoQuery,
    ::testing::Values(
        QueryCase{"BICDoubleQuoted", R"(//BANK[BIC="COBADEFFXXX"])", "37040044"},
        QueryCase{"BICSharedByTwoBanks", R"(//BANK[BIC="BFSWDE33BER"])", "10020500,10020510"},
        QueryCase{"BICEightCharactersIsNotEqual", R"(//BANK[BIC="BFSWDE33"])", ""},
        QueryCase{"BICPrefixOfEight", "//BANK[starts-with(BIC,'BFSWDE33')]", "10020500,10020510"},
        QueryCase{"BICPrefixOfSix", "//BANK[starts-with(BIC,'MARKDE')]", "60000000,70000000"},
        QueryCase{"BICPrefixIsCaseSensitive", "//BANK[starts-with(BIC,'cobadeff')]", ""},
        QueryCase{"BankCode", "//BANK[BLZ='37040044']", "37040044"},
        QueryCase{"BankCodePrefix", "//BANK[starts-with(BLZ,'1002')]", "10020500,10020510"},
        QueryCase{"CardNumberSharedByTwoBanks", R"(//BANK[PAN="20100"])", "60000000,70000000"},
        QueryCase{"UnknownCardNumber", R"(//BANK[PAN="99999"])", ""},
        QueryCase{"EmptyBIC", R"(//BANK[BIC=""])", "80000000"},
        QueryCase{"OtherField", "//BANK[CITY='Köln']", "37040044,37050198"},
        QueryCase{"WithBlanks", R"(  //BANK[ BIC = "COLSDE33XXX" ] )", "37050198"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlzInfo, BadXPathOrXMLRaisesOleException)
{
    // An unclosed predicate and a query yielding a number instead of nodes both raise, as do
    // malformed XML and a malformed path.
    EXPECT_THROW(fInfo->QueryBanksXML("//BANK[BIC="), EOleException);
    EXPECT_THROW(fInfo->QueryBanksXML("count(//BANK)"), EOleException);
    EXPECT_THROW(fInfo->GetXPathText("<BANK><BIC>", "//BANK/BIC"), EOleException);
    EXPECT_THROW(fInfo->GetXPathText("<BANK/>", "//BANK[["), EOleException);
}

TEST_F(BlzInfo, XPathTextOfEmptyXMLIsEmpty)
{
    // XML of blanks only gives empty text instead of a parse error.
    EXPECT_EQ(fInfo->GetXPathText("  ", "//BANK/BIC"), "");
}

TEST_F(BlzInfo, XMLWithExternalEntityIsNotResolved)
{
    const QString xml = "<!DOCTYPE BANK [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
                        "<BANK><NAME>&x;</NAME></BANK>";
    // The entity points at an outside file. It stays unresolved, so the name reads as empty.
    EXPECT_EQ(fInfo->GetXPathText(xml, "//BANK/NAME"), "");
}

struct BicCase
{
    const char* name;
    const char* input;
    const char* bic;
};

class BlzInfoBIC : public BlzInfo, public ::testing::WithParamInterface<BicCase>
{
};

TEST_P(BlzInfoBIC, ForBankCodeOrGermanIBAN)
{
    // Blanks are removed and a lower-case country is accepted. For a German IBAN, the bank code is
    // the eight characters after country and check digits, so DE89 3704 0044 ... gives 37040044.
    EXPECT_EQ(fInfo->GetBIC(QString::fromUtf8(GetParam().input)).toStdString(), GetParam().bic);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlzInfoBIC,
    ::testing::Values(BicCase{"BankCode", "37040044", "COBADEFFXXX"},
                      BicCase{"BankCodeWithBlanks", "370 400 44", "COBADEFFXXX"},
                      BicCase{"IBAN", "DE89370400440532013000", "COBADEFFXXX"},
                      BicCase{"IBANInGroupsOfFour", "DE89 3704 0044 0532 0130 00", "COBADEFFXXX"},
                      BicCase{"IBANLowerCaseCountry", "de89370400440532013000", "COBADEFFXXX"},
                      BicCase{"AustrianIBAN", "AT611904300234573201", ""},
                      BicCase{"UnknownBankCode", "99999999", ""},
                      BicCase{"BankWithoutBIC", "80000000", ""},
                      BicCase{"SevenDigits", "3704004", ""}, BicCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct CreateCase
{
    const char* name;
    const char* country;
    const char* blz;
    const char* account;
    const char* iban;
};

class BlzInfoCreateIBAN : public BlzInfo, public ::testing::WithParamInterface<CreateCase>
{
};

TEST_P(BlzInfoCreateIBAN, GermanOnly)
{
    const CreateCase& tc = GetParam();
    // The last two arguments are left empty for every case.
    EXPECT_EQ(fInfo->CreateIBAN(tc.country, tc.blz, tc.account, {}, {}).toStdString(), tc.iban);
}

// Creation does not look the bank up: 99999999 still gets an IBAN by the standard rule. Only DE,
// in any case, and an eight-digit code give a result.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlzInfoCreateIBAN,
    ::testing::Values(
        CreateCase{"German", "DE", "37040044", "0532013000", "DE89370400440532013000"},
        CreateCase{"LowerCaseCountry", "de", "37040044", "0532013000", "DE89370400440532013000"},
        CreateCase{"UnknownBankStillFollowsTheRule", "DE", "99999999", "0000000001",
                   "DE93999999990000000001"},
        CreateCase{"Austria", "AT", "19043", "00234573201", ""},
        CreateCase{"BadBankCode", "DE", "3704004X", "0532013000", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlzInfo, IBANCheckIsOurs)
{
    // Changing only the last digit must break the mod-97 check.
    EXPECT_TRUE(fInfo->IsValidIBAN("DE89370400440532013000"));
    EXPECT_FALSE(fInfo->IsValidIBAN("DE89370400440532013001"));
    EXPECT_FALSE(fInfo->IsValidIBAN(""));
}

TEST(CoBlzInfoInstalled, FindsTheGeneratedBankData)
{
    // The test programs lie in bin/ of the build tree, the bank data in share/remitra.
    const std::shared_ptr<IBACBankInfo> info = CoBlzInfo::Create();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetBIC("DE89 3704 0044 0532 0130 00").toStdString(), "COBADEFFXXX");
    // A card-number query picks the bank, whose code is then read back with GetXPathText.
    const QString postbank = info->QueryBanksXML(R"(//BANK[PAN="10010"])");
    EXPECT_EQ(info->GetXPathText(postbank, "//BANK/BLZ").toStdString(), "10010010");
}

TEST(CoBlzInfoInstalled, NilDirectoryRaises)
{
    // A null directory is refused when the object is created, not at the first lookup.
    EXPECT_THROW(CoBlzInfo::Create(nullptr), EArgumentNilException);
}
} // namespace
