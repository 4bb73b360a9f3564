/*
 * Checks SameText against QString::compare with Qt::CaseInsensitive, taking Qt's answer as the
 * expected one for each pair of texts.
 */
#include "core/rtl/SameText.h"

#include <QString>

#include <gtest/gtest.h>

namespace
{
struct SameTextCase
{
    const char* name;
    const char16_t* left;
    const char16_t* right;
};

class SameTextCases : public ::testing::TestWithParam<SameTextCase>
{
};

// The fast comparison must answer as Qt's case-insensitive comparison does, also where folding
// leaves ASCII.
TEST_P(SameTextCases, AgreesWithQt)
{
    const QString left = QString::fromUtf16(GetParam().left);
    const QString right = QString::fromUtf16(GetParam().right);
    const bool expected = left.compare(right, Qt::CaseInsensitive) == 0;
    // Both argument orders are compared, so an asymmetric shortcut in SameText would show up.
    EXPECT_EQ(expected, SameText(left, right));
    EXPECT_EQ(expected, SameText(right, left));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SameTextCases,
    ::testing::Values(SameTextCase{"Equal", u"DE02120300000000202051", u"DE02120300000000202051"},
                      SameTextCase{"CaseDiffers", u"de98zzz09999999999", u"DE98ZZZ09999999999"},
                      SameTextCase{"DigitDiffers", u"DE98ZZZ09999999999", u"DE98ZZZ09999999998"},
                      SameTextCase{"Prefix", u"DE98ZZZ", u"DE98ZZZ0"},
                      SameTextCase{"BothEmpty", u"", u""},
                      SameTextCase{"OneEmpty", u"", u"A"},
                      SameTextCase{"NotLettersApart", u"@", u"`"},
                      SameTextCase{"BracketsNotLetters", u"[", u"{"},
                      SameTextCase{"Umlauts", u"M\u00fcller", u"M\u00dcLLER"},
                      SameTextCase{"UmlautAgainstAscii", u"M\u00fcller", u"Muller"},
                      SameTextCase{"KelvinSign", u"\u212a", u"k"},
                      SameTextCase{"SharpS", u"STRA\u00dfE", u"strasse"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
