#include "payments/storage/TDBLib.h"

#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

namespace
{
struct TEscapeCase
{
    const char* Name;
    QString Input;
    QString Expected;
};

class EscapeStringTest : public ::testing::TestWithParam<TEscapeCase>
{
};

TEST_P(EscapeStringTest, Escapes)
{
    // The whole output is compared, so extra or missing escapes both fail.
    EXPECT_EQ(GetParam().Expected, TDBLib::EscapeString(GetParam().Input));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeStringTest,
    ::testing::Values(
        TEscapeCase{"Plain", QStringLiteral("Müller"), QStringLiteral("Müller")},
        TEscapeCase{"Apostrophe", QStringLiteral("O'Neil"), QStringLiteral("O\\#39Neil")},
        TEscapeCase{"DoubleQuote", QStringLiteral("a\"b"), QStringLiteral("a\\#34b")},
        TEscapeCase{"BackslashThenApostrophe", QStringLiteral("\\'"), QStringLiteral("\\\\\\#39")},
        TEscapeCase{"EveryOccurrence", QStringLiteral("''"), QStringLiteral("\\#39\\#39")},
        TEscapeCase{"ControlCharacters", QString(QChar(0)) + u'\n' + u'\r' + QChar(26),
                    QStringLiteral("\\0\\n\\r\\Z")}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
