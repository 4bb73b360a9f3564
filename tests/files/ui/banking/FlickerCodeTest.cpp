// The chipTAN flicker code against worked examples: each expected code was computed by hand
// from the HHD rules (length bytes, BCD packing with F, text flags, Luhn over control bytes and
// data, XOR over every half-byte before it); several are the examples that the banks' own
// documents and published decoders use.
#include "files/ui/banking/TFlickerCode.h"
#include "tests/support/ChipTanSample.h"

#include <gtest/gtest.h>

namespace
{
struct TFlickerCase
{
    const char* name;
    const char* challenge;
    const char* code; // empty: the challenge is refused
};

class FlickerCodeTest : public ::testing::TestWithParam<TFlickerCase>
{
};

TEST_P(FlickerCodeTest, ChallengeBecomesTheGeneratorsCode)
{
    const TFlickerCase& tc = GetParam();
    const std::optional<TFlickerCode> code = TFlickerCode::FromChallenge(tc.challenge);
    if (!*tc.code)
    {
        EXPECT_FALSE(code) << code->Code().toStdString();
        return;
    }
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Code().toStdString(), tc.code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlickerCodeTest,
    ::testing::Values(
        // Start code only; its Luhn sum is 30, so the check digit is 0, not 10.
        TFlickerCase{"Hhd13StartCodeOnly", "100880040243", "0604800402430B"},
        // Seven digits fill four bytes with a trailing F; the control byte flag goes into the
        // start code's length and the control byte into the Luhn sum.
        TFlickerCase{"Hhd14StartCodeOddLength", "01187011234567", "0784011234567F45"},
        TFlickerCase{"Hhd14OneDataElement", "0248A0120452019980812345678",
                     "0D85012045201998041234567855"},
        TFlickerCase{"Hhd14OddDataElement", "01487011120492012", "0984011120492F012F0A"},
        TFlickerCase{"Hhd14ThreeDataElementsAmountAsText",
                     "039870110490631098765432100812345678041,00",
                     "1784011049063F059876543210041234567844312C303019"},
        // One letter among digits makes the whole element text.
        TFlickerCase{"Hhd14LetterMakesText", "0248A01204520199808123F5678",
                     "118501204520199848313233463536373875"},
        // Bit 6 of the length asks for text even for digits.
        TFlickerCase{"Hhd14FlaggedTextOfDigits", "0208A012045201998681234",
                     "0D8501204520199844313233341D"},
        // Version 1.3 marks text with 1 in the high half-byte of the length.
        TFlickerCase{"Hhd13TwoDataElements", "190277071234567041,00",
                     "0D0177041234567F14312C30305E"},
        TFlickerCase{"Hhd13InsideTheBanksText",
                     "Bitte geben Sie die TAN ein: CHLGUC 002624088715131306389726041,00CHLGTEXT"
                     "0244 Sie haben eine Überweisung",
                     "0F04871513130338972614312C30303B"},
        // The code already made, as AqBanking hands it on: taken as it is, in either case.
        TFlickerCase{"EncodedByAqBanking", AqBankingFlickerCode, "0D85012045201998041234567855"},
        TFlickerCase{"EncodedThreeDataElements",
                     "1784011049063f059876543210041234567844312c303019",
                     "1784011049063F059876543210041234567844312C303019"},
        TFlickerCase{"EncodedHhd13", "0D0177041234567F14312C30305E",
                     "0D0177041234567F14312C30305E"},
        TFlickerCase{"EncodedWrongLuhnDigit", "0d85012045201998041234567865", ""},
        TFlickerCase{"EncodedWrongXorDigit", "0d85012045201998041234567856", ""},
        TFlickerCase{"EncodedLengthByteTooLarge", "0e85012045201998041234567855", ""},
        TFlickerCase{"EncodedByteMissing", "0d850120452019980412345655", ""},
        TFlickerCase{"EncodedDataElementBeyondTheEnd", "0d85012045201998091234567855", ""},
        TFlickerCase{"EncodedLetterInDigits", "0d850120452019980412345A7855", ""},
        TFlickerCase{"Empty", "", ""}, TFlickerCase{"NoNumbers", "ABCDEFG", ""},
        TFlickerCase{"OneCharacterMissing", "0248A012045201998081234567", ""},
        TFlickerCase{"ElementLongerThanTheRest", "040812", ""},
        TFlickerCase{"EmptyStartCode", "0200", ""},
        TFlickerCase{"FourDataElements", "160212011012013014", ""},
        TFlickerCase{"Hhd13TextTooLongForItsLength", "28081234567816ABCDEFGHIJKLMNOP", ""},
        TFlickerCase{"SignInALength", "02-8A0120452019980812345678", ""},
        TFlickerCase{"FreeTextLengthBeyondTheEnd", "CHLGUC 0099240887151313", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// The code AqBanking makes of a challenge flickers exactly as the challenge itself would.
TEST(FlickerCodeEncodedTest, FramesEqualThoseOfTheChallengeItCameFrom)
{
    const std::optional<TFlickerCode> raw = TFlickerCode::FromChallenge(TestBankHhdChallenge);
    const std::optional<TFlickerCode> encoded = TFlickerCode::FromChallenge(AqBankingFlickerCode);
    ASSERT_TRUE(raw);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->Frames(), raw->Frames());
}

std::string FrameText(const QList<quint8>& pFrames)
{
    std::string text;
    for (const quint8 frame : pFrames)
    {
        if (!text.empty())
            text += ' ';
        for (int bar = 0; bar < TFlickerCode::BarCount; ++bar)
            text += (frame >> bar) & 1 ? '1' : '0';
    }
    return text;
}

TEST(FlickerFramesTest, SyncPatternThenEveryHalfByteLowFirstWithClockOnAndOff)
{
    const std::optional<TFlickerCode> code = TFlickerCode::FromChallenge("100880040243");
    ASSERT_TRUE(code);
    // Bar 0 is the clock, bars 1 to 4 the half-byte's bits from the lowest; "0FFF" syncs, and
    // each byte shows its low half-byte first: 06 gives 6 then 0, 0B gives B then 0.
    EXPECT_EQ(FrameText(code->Frames()),
              "11111 01111 10000 00000 11111 01111 11111 01111 "
              "10110 00110 10000 00000 10010 00010 10000 00000 10000 00000 10001 00001 "
              "10010 00010 10000 00000 10100 00100 10000 00000 11100 01100 10010 00010 "
              "11101 01101 10000 00000");
}
} // namespace
