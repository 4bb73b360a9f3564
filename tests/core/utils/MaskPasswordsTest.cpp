/*
 * Table-driven cases for MaskPasswords: each input must come out exactly as expected, with the
 * value of every password key replaced by *** and all other text left as it is. The case name
 * becomes the name of the generated test.
 */
#include "core/utils/MaskPasswords.h"

#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

namespace
{
// Text and expected result as UTF-8 literals.
struct TMaskCase
{
    const char* name;
    const char* text;
    const char* expected;
};

class MaskPasswordsTest : public ::testing::TestWithParam<TMaskCase>
{
};

TEST_P(MaskPasswordsTest, HidesOnlyThePasswordValue)
{
    EXPECT_EQ(MaskPasswords(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().expected));
}

// Keys Password, PWD and Jet OLEDB:Database Password match in any case and may have blanks around
// "="; a value ends at ";" or the line end, while braces or double quotes may hold ";". An empty
// quoted value and an already masked one are left as they are, and a longer word that merely
// starts like a key is not masked.
INSTANTIATE_TEST_SUITE_P(
    Texts, MaskPasswordsTest,
    ::testing::Values(
        TMaskCase{"AdoKeyInTheMiddle",
                  "Provider=QPSQL;Data Source=127.0.0.1;User ID=kasse;Password=geheim;Port=1",
                  "Provider=QPSQL;Data Source=127.0.0.1;User ID=kasse;Password=***;Port=1"},
        TMaskCase{"LastKeyToTheLineEnd", "Import: DSN=Kasse;UID=a;PWD=ge heim\r\nnext line",
                  "Import: DSN=Kasse;UID=a;PWD=***\r\nnext line"},
        TMaskCase{"OdbcBracesMayHoldSemicolons", "DSN=x;pwd={a;b};UID=c", "DSN=x;pwd=***;UID=c"},
        TMaskCase{"QuotedValue", "Password=\"a;b\";Persist Security Info=True",
                  "Password=***;Persist Security Info=True"},
        TMaskCase{"JetDatabasePassword", "Jet OLEDB:Database Password=mdbpass;Mode=Read",
                  "Jet OLEDB:Database Password=***;Mode=Read"},
        TMaskCase{"EveryOccurrence", "PASSWORD=a; then password = b",
                  "PASSWORD=***; then password = ***"},
        TMaskCase{"EmptyValueStays", "Mode=Share Deny None;Password=\"\";Persist Security Info=True",
                  "Mode=Share Deny None;Password=\"\";Persist Security Info=True"},
        TMaskCase{"MaskedValueStays", "Password=***: connection refused",
                  "Password=***: connection refused"},
        TMaskCase{"NoPassword", "Passwortschutz aktiv; Konto DE02120300000000202051",
                  "Passwortschutz aktiv; Konto DE02120300000000202051"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
