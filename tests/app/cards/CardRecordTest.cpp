/*
 * Checks the card data parsers without any window: the three chip record parsers of
 * TGiroCardReader, the check digit of TECCardInfo, stripe swipes fed through the on-the-fly
 * parser, and TECCardInfo built straight from track text. Chip cases compare the PAN, account and
 * expiry that a match writes into output parameters, and check that a failed match leaves them as
 * they were. Stripe cases expect bank number, account and country code from track 3, with the PAN
 * taken from track 2 only when it is present. The parser fixtures destroy the singleton after each
 * test so the next buffer starts empty.
 */
#include "app/cards/TECCardInfo.h"
#include "app/cards/TECCardOnTheFlyParser.h"
#include "app/cards/TGiroCardReader.h"
#include "tests/app/cards/StripeSamples.h"

#include <gtest/gtest.h>

namespace
{
using namespace StripeSamples;

// Picks which of the three chip record parsers a case runs through.
enum TParser : quint8
{
    pGiro,
    pVPAY,
    pVPAY4
};

struct TRecordCase
{
    const char* Name;
    TParser Parser;
    QString Record;
    // Whether the parser should accept the record; the remaining fields are only compared when it
    // does.
    bool Matches;
    QString PAN;
    QString Account;
    QDate Expiry;
};

class ChipRecordTest : public ::testing::TestWithParam<TRecordCase>
{
};

TEST_P(ChipRecordTest, YieldsShortBankNumberAccountAndLastDayOfMonth)
{
    const TRecordCase& row = GetParam();
    // Sentinel values, so that a failed match can be seen to write nothing into them.
    QString pan = QStringLiteral("untouched");
    QString account = QStringLiteral("untouched");
    QDate expiry(1999, 1, 1);
    bool matched = false;
    // Every enum value has its case, so matched stays false only if the chosen parser refuses the
    // record.
    switch (row.Parser)
    {
    case pGiro:
        matched = TGiroCardReader::Parse(row.Record, pan, account, expiry);
        break;
    case pVPAY:
        matched = TGiroCardReader::ParseVPAY(row.Record, pan, account, expiry);
        break;
    case pVPAY4:
        matched = TGiroCardReader::ParseVPAY_V4(row.Record, pan, account, expiry);
        break;
    }
    EXPECT_EQ(row.Matches, matched);
    if (!row.Matches)
    {
        // Without a match the outputs keep what they had.
        EXPECT_EQ(QStringLiteral("untouched"), pan);
        EXPECT_EQ(QDate(1999, 1, 1), expiry);
        return;
    }
    EXPECT_EQ(row.PAN, pan);
    EXPECT_EQ(row.Account, account);
    EXPECT_EQ(row.Expiry, expiry);
}

// The cases show that ten zero digits give an empty account, that expiries land on the month's
// last day, with February ending on the 29th in year 28, that month 13 gives an invalid QDate
// while the record still matches, and that a short account, a lower-case separator or an unknown
// VPay prefix make the parser refuse.
INSTANTIATE_TEST_SUITE_P(
    Records, ChipRecordTest,
    ::testing::Values(
        TRecordCase{"Girocard", pGiro, QStringLiteral("70185A0A6721234500012345670D2712"), true,
                    QStringLiteral("12345"), QStringLiteral("1234567"), QDate(2027, 12, 31)},
        TRecordCase{"AllZeroAccount", pGiro,
                    QStringLiteral("5A0A672"
                                   "50400"
                                   "0000000000"
                                   "F"
                                   "D3002"),
                    true, QStringLiteral("50400"), QString(), QDate(2030, 2, 28)},
        TRecordCase{"LeapFebruary", pGiro,
                    QStringLiteral("672"
                                   "50400"
                                   "0000012345"
                                   "F"
                                   "D2802"),
                    true, QStringLiteral("50400"), QStringLiteral("12345"), QDate(2028, 2, 29)},
        TRecordCase{"MonthThirteenIsNoDate", pGiro,
                    QStringLiteral("672"
                                   "50400"
                                   "0000012345"
                                   "F"
                                   "D2813"),
                    true, QStringLiteral("50400"), QStringLiteral("12345"), QDate()},
        TRecordCase{"ShortAccountIsNoGirocard",
                    pGiro,
                    QStringLiteral("672123450012345FD2712"),
                    false,
                    {},
                    {},
                    {}},
        TRecordCase{"LowerCaseSeparatorIsNoGirocard",
                    pGiro,
                    QStringLiteral("6721234500012345670d2712"),
                    false,
                    {},
                    {},
                    {}},
        TRecordCase{"VPayRecord3", pVPAY, QStringLiteral("5A084711234512345678FD2605"), true,
                    QStringLiteral("12345"), QStringLiteral("12345678"), QDate(2026, 5, 31)},
        TRecordCase{"VPayRecord3WithoutAccount", pVPAY, QStringLiteral("47112345FD2605"), true,
                    QStringLiteral("12345"), QString(), QDate(2026, 5, 31)},
        TRecordCase{"VPayRecord4", pVPAY4, QStringLiteral("2605ABCDEF471123450009876543"), true,
                    QStringLiteral("12345"), QStringLiteral("9876543"), QDate(2026, 5, 31)},
        TRecordCase{"VPayRecord4OtherPrefix", pVPAY4,
                    QStringLiteral("3011000000458543210000000042"), true, QStringLiteral("54321"),
                    QStringLiteral("42"), QDate(2030, 11, 30)},
        TRecordCase{"VPayUnknownPrefix",
                    pVPAY,
                    QStringLiteral("4991234512345678FD2605"),
                    false,
                    {},
                    {},
                    {}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TLuhnCase
{
    const char* Name;
    QString Digits;
    int CheckDigit;
};

class LuhnTest : public ::testing::TestWithParam<TLuhnCase>
{
};

TEST_P(LuhnTest, CheckDigit)
{
    // The expected digits follow the Luhn scheme: for 18 the 8 doubled is 16 with digit sum 7,
    // plus 1 makes 8, and 10 minus 8 gives 2; for 123, 6 + 2 + 2 makes 10, so 0; empty input and
    // all zeros give 0.
    EXPECT_EQ(GetParam().CheckDigit, TECCardInfo::CalcCheckDigit(GetParam().Digits));
}

INSTANTIATE_TEST_SUITE_P(Digits, LuhnTest,
                         ::testing::Values(TLuhnCase{"Eighteen", QStringLiteral("18"), 2},
                                           TLuhnCase{"OneTwoThree", QStringLiteral("123"), 0},
                                           TLuhnCase{"DoubledAboveNine",
                                                     QStringLiteral("7992739871"), 3},
                                           TLuhnCase{"Empty", QString(), 0},
                                           TLuhnCase{"Zeros", QStringLiteral("0000"), 0}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TStripeCase
{
    const char* Name;
    QString Typed;
    // Expected to be false for the sample with track characters and true for digits only.
    bool OnlyNumeric;
    QString Pan; // track 2's account data, absent without track 2
};

class StripeTest : public ::testing::TestWithParam<TStripeCase>
{
protected:
    void TearDown() override { TECCardOnTheFlyParser::DestroyInstance(); }
};

TEST_P(StripeTest, YieldsBankCodeAndAccountFromTrack3)
{
    TECCardOnTheFlyParser& parser = ECCardParser();
    ASSERT_TRUE(parser.AppendBuffer(GetParam().Typed));
    const std::unique_ptr<TECCardInfo> info = parser.GetEcCardInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(GetParam().OnlyNumeric, info->OnlyNumeric());
    EXPECT_TRUE(info->IsECCard());
    EXPECT_EQ(QStringLiteral("37040044"), info->BankNo());
    EXPECT_EQ(QStringLiteral("0532013000"), info->AccountNo());
    EXPECT_EQ(QStringLiteral("DE"), info->CountryCode());
    EXPECT_EQ(GetParam().Pan, info->Pan());
    // For the PAN 6723704400532013000, mid(3, 5) gives 37044 and mid(8, 10) gives 0053201300;
    // without track 2 the PAN is empty, and so are both parts.
    EXPECT_EQ(GetParam().Pan.mid(3, 5), info->PanInstitute());
    EXPECT_EQ(GetParam().Pan.mid(8, 10), info->PanAccountNo());
    // Bank number and account come from track 3 in every case, so validation must pass even when
    // no PAN is present.
    EXPECT_TRUE(info->ValidateBankAndAccountNo());
}

INSTANTIATE_TEST_SUITE_P(
    Swipes, StripeTest,
    ::testing::Values(TStripeCase{"TypedIntoTheMainWindow", WithTrackCharacters(), false,
                                  QStringLiteral("6723704400532013000")},
                      TStripeCase{"ThroughTheCardDialog", DigitsOnly(), true,
                                  QStringLiteral("6723704400532013000")},
                      TStripeCase{"Track3Alone", Track3(QString()) + QStringLiteral("\r"), true,
                                  QString()}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(StripeRecord, WrongCheckDigitOrCountryAreSeen)
{
    QString track3 = Track3(QStringLiteral("="));
    // Adds one to the digit at index 23, with 9 wrapping to 0, so that digit differs from the
    // sample in every case.
    track3[23] = track3[23] == u'9' ? u'0' : QChar(track3[23].unicode() + 1);
    // Puts 040 into the three characters from index 25; the checks below expect it as the numeric
    // country code with no letter code for it.
    track3.replace(25, 3, QStringLiteral("040"));
    const TECCardInfo info(QStringLiteral("`") + track3 + QStringLiteral("_\r"));
    EXPECT_TRUE(info.IsECCard());
    // The altered record is still taken for an EC card, yet bank number and account no longer
    // validate.
    EXPECT_FALSE(info.ValidateBankAndAccountNo());
    EXPECT_EQ(QStringLiteral("040"), info.NumericCountryCode());
    EXPECT_EQ(QString(), info.CountryCode());
}

TEST(StripeRecord, ACreditCardIsNoECCard)
{
    const TECCardInfo info(QStringLiteral("\u00f64111111111111111=2712_`0259123_\r"));
    EXPECT_FALSE(info.IsECCard());
    EXPECT_EQ(QString(), info.Pan());
    EXPECT_FALSE(info.ValidateBankAndAccountNo());
}

class StripeParserTest : public ::testing::Test
{
protected:
    void TearDown() override { TECCardOnTheFlyParser::DestroyInstance(); }
};

TEST_F(StripeParserTest, OnlyDigitsThatCanBeginCardDataStartReading)
{
    TECCardOnTheFlyParser& parser = ECCardParser();
    // Neither % nor 7 starts reading and both are refused; the 0 starts it, and from then on even
    // % is kept, which gives 0%.
    EXPECT_FALSE(parser.AppendBuffer(QChar(u'%')));
    EXPECT_FALSE(parser.AppendBuffer(QChar(u'7')));
    EXPECT_FALSE(parser.IsReading());
    EXPECT_TRUE(parser.AppendBuffer(QChar(u'0')));
    EXPECT_TRUE(parser.AppendBuffer(QChar(u'%')));
    EXPECT_EQ(QStringLiteral("0%"), parser.RawData());
}

TEST_F(StripeParserTest, NineteenCharactersWaitTwentyAreEvaluated)
{
    TECCardOnTheFlyParser& parser = ECCardParser();
    // Eighteen digits and a return make nineteen characters, which are kept while the parser waits
    // for more.
    parser.AppendBuffer(QStringLiteral("012345678901234567\r"));
    EXPECT_EQ(19, parser.RawData().size());
    EXPECT_FALSE(parser.IsEcData());
    EXPECT_TRUE(parser.IsReading());

    parser.ResetBuffer();
    // At twenty characters the buffer is evaluated, holds no card data and is dropped, so reading
    // stops.
    parser.AppendBuffer(QStringLiteral("0123456789012345678\r"));
    EXPECT_FALSE(parser.IsEcData());
    // Twenty characters without card data are thrown away.
    EXPECT_FALSE(parser.IsReading());
}

TEST_F(StripeParserTest, StopsAtTheCardDataAndLeavesTheRest)
{
    TECCardOnTheFlyParser& parser = ECCardParser();
    // Digits typed after the swipe are not taken in: the raw data still ends at the swipe's own
    // return.
    EXPECT_TRUE(parser.AppendBuffer(WithTrackCharacters() + QStringLiteral("999")));
    EXPECT_TRUE(parser.RawData().endsWith(u'\r'));
}
} // namespace
