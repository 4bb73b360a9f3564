// Paths as users type and paste them into the path fields.
#include "shell/controls/TTypedPath.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{
// One typed text and the path TypedPath must make of it. fExpected is called inside the test, so
// the home folder is read when the case runs.
struct TTypedPathCase
{
    // Returned by the name generator as the test name suffix. Google Test needs it unique and made
    // only of letters, digits and underscores.
    const char* fName;
    // UTF-8 text as typed or pasted, converted with QString::fromUtf8 before the call.
    const char* fTyped;
    QString (*fExpected)();
};

class TypedPathTest : public ::testing::TestWithParam<TTypedPathCase>
{
};

TEST_P(TypedPathTest, IsReadAsTheNamespaceReadsIt)
{
    EXPECT_EQ(TypedPath(QString::fromUtf8(GetParam().fTyped)), GetParam().fExpected());
}

// The cases remove surrounding blanks and quotes, expand ~ and ~/ to the current home, and leave
// ~name unchanged. A file URL becomes a local path with %20 decoded, and a relative name stays as
// it is.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedPathTest,
    ::testing::Values(TTypedPathCase{"BlanksAround", "  /srv/Überweisungen  ",
                                     [] { return QString("/srv/Überweisungen"); }},
                      TTypedPathCase{"DoubleQuotes", "\"/srv/Zahlungen 2026\"",
                                     [] { return QString("/srv/Zahlungen 2026"); }},
                      TTypedPathCase{"SingleQuotesOfAShell", "'/srv/a b/c.csv'",
                                     [] { return QString("/srv/a b/c.csv"); }},
                      TTypedPathCase{"TheHomeFolder", "~", [] { return QDir::homePath(); }},
                      TTypedPathCase{"BelowTheHomeFolder", "~/.versteckt/Export",
                                     [] { return QDir::homePath() + "/.versteckt/Export"; }},
                      TTypedPathCase{"AnotherUsersHomeStays", "~anna/Export",
                                     [] { return QString("~anna/Export"); }},
                      TTypedPathCase{"FileAddressOfAFileManager",
                                     "file:///srv/Zahlungen%202026/a.csv",
                                     [] { return QString("/srv/Zahlungen 2026/a.csv"); }},
                      TTypedPathCase{"RelativeNameStays", "2026", [] { return QString("2026"); }}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });
} // namespace
