/*
 * Tests the TPatterns list, which matches paths against wildcard patterns. They cover the flag
 * deciding what an empty list matches, unchecked entries, splitting of delimited text, automatic
 * path-component wildcards, environment placeholders, equality, XML output and objects kept beside
 * patterns. A final test covers the free MatchesPatternList helper.
 */
#include "core/enum/TPatterns.h"

#include "core/errors/SysUtilsExceptions.h"

#include <QDir>
#include <QDomDocument>

#include <gtest/gtest.h>

namespace
{
// The constructor's second argument sets what an empty list matches, and SetEmptyPatternsMatchAll
// changes it later. A lone "*" makes MatchesAll report true.
TEST(TPatterns, EmptyAndStarLists)
{
    TPatterns all(QStringLiteral("x"), true);
    EXPECT_TRUE(all.Matches("/anything"));
    TPatterns nothing(QStringLiteral("x"), false);
    EXPECT_FALSE(nothing.Matches("/anything"));
    nothing.SetEmptyPatternsMatchAll(true);
    EXPECT_TRUE(nothing.Matches("/anything"));

    TPatterns star(QStringLiteral("x"), false);
    star.Add("*");
    EXPECT_TRUE(star.MatchesAll());
    EXPECT_TRUE(star.Matches("/a/b"));
}

// An entry starting with "<||" is stored but never matches. A list holding only such entries acts
// as empty, so the empty-list flag decides the result.
TEST(TPatterns, UncheckedPatternsNeverMatch)
{
    TPatterns patterns(QStringLiteral("x"), true);
    patterns.Add("<||*.txt");
    EXPECT_TRUE(patterns.Matches("/a.csv")); // only unchecked ones: matches all
    patterns.SetEmptyPatternsMatchAll(false);
    EXPECT_FALSE(patterns.Matches("/a.txt"));
    EXPECT_FALSE(patterns.Matches("<||x.txt")); // even where such names are possible
    patterns.Add("*.csv");
    // Unchecked entries are left out of the delimited text, so only "*.csv" remains.
    EXPECT_EQ(patterns.DelimitedTextNoUnchecked(), "*.csv");
    EXPECT_TRUE(TCustomPatterns::PatternIsUnchecked("<||a"));
    // Copying with true drops the unchecked entry: of "<||*.txt" and "*.csv" only one entry
    // survives.
    TPatterns copy(patterns, true);
    EXPECT_EQ(copy.Count(), 1);
}

struct TAssignCase
{
    const char* name;
    QString text;
    QStringList expected;
};

class AssignFromStringTest : public ::testing::TestWithParam<TAssignCase>
{
};

// AssignFromString replaces the list, which comes back sorted, e.g. "*.csv" before "*.txt".
TEST_P(AssignFromStringTest, SplitsAsTheRulesSay)
{
    TPatterns patterns(QStringLiteral("x"), false);
    patterns.AssignFromString(GetParam().text);
    EXPECT_EQ(patterns.Patterns(), GetParam().expected);
}

// Commas, semicolons and blanks all split items, but once a semicolon is present, blanks inside an
// item are kept, as in "My Documents" and "a ". The literal "#9" also splits. Duplicates that
// differ only in case keep the first spelling.
INSTANTIATE_TEST_SUITE_P(
    TPatterns, AssignFromStringTest,
    ::testing::Values(TAssignCase{"CommaAndBlank", "*.txt, *.csv", {"*.csv", "*.txt"}},
                      TAssignCase{"BlanksAlone", "*.txt *.csv", {"*.csv", "*.txt"}},
                      TAssignCase{"DuplicatesOnce", "*.txt;*.TXT", {"*.txt"}},
                      TAssignCase{"BlankInsideKeptWithSemicolon",
                                  "My Documents;*.tmp",
                                  {"*.tmp", "My Documents"}},
                      TAssignCase{"NumberSignNine", "*.a#9*.b", {"*.a", "*.b"}},
                      TAssignCase{"TrailingBlankOfItemKept", "a ;b", {"a ", "b"}},
                      TAssignCase{"Empty", "", {}}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// With auto wildcard on, a bare name matches a whole path component, in the middle or at the end,
// but not a longer name that starts with it, such as Temporary. With it off, the pattern must
// equal the whole text, still ignoring case.
TEST(TPatterns, AutoWildcardMatchesAPathComponent)
{
    TPatterns patterns(QStringLiteral("x"), false);
    patterns.Add("Temp");
    EXPECT_TRUE(patterns.Matches("/data/Temp/a.txt"));
    EXPECT_TRUE(patterns.Matches("/data/Temp"));
    EXPECT_FALSE(patterns.Matches("/data/Temporary/a.txt"));
    patterns.SetAutoWildcard(false);
    EXPECT_FALSE(patterns.Matches("/data/Temp/a.txt"));
    EXPECT_TRUE(patterns.Matches("temp"));
}

// "%TEMP%" expands to the same directory QDir::tempPath returns, and the extension comparison
// ignores case. "*.*" also matches a name without a dot.
TEST(TPatterns, EnvironmentPlaceholdersAndStarDotStar)
{
    TPatterns patterns(QStringLiteral("x"), false);
    patterns.Add("%TEMP%/*.log");
    EXPECT_TRUE(patterns.Matches(QDir::tempPath() + "/run.LOG"));
    EXPECT_FALSE(patterns.Matches("/elsewhere/run.log"));
    TPatterns any(QStringLiteral("x"), false);
    any.Add("*.*");
    EXPECT_TRUE(any.Matches("README"));
}

// GetMatchingPattern returns the first entry that matches, or an empty string.
TEST(TPatterns, MatchingPatternEqualityAndXml)
{
    TPatterns patterns(QStringLiteral("ExcludeFilter"), false);
    patterns.AssignFromString("*.txt;*.csv");
    EXPECT_EQ(patterns.GetMatchingPattern("x.csv"), "*.csv");
    EXPECT_EQ(patterns.GetMatchingPattern("x.xml"), "");

    TPatterns same(QStringLiteral("other"), false);
    same.AssignFromString("*.CSV *.TXT");
    // Equality ignores the list's name, case and the order given, but compares the empty-list
    // flag. A null argument compares unequal.
    EXPECT_TRUE(patterns.Equals(&same));
    same.SetEmptyPatternsMatchAll(true);
    EXPECT_FALSE(patterns.Equals(&same));
    EXPECT_FALSE(patterns.Equals(nullptr));

    TPatterns exclude(QStringLiteral("ExcludeFilter"), false);
    exclude.AssignFromString("*.tmp;~*");
    QDomDocument document;
    QDomElement root = document.createElement("Options");
    document.appendChild(root);
    // The child element takes the name passed to the constructor and holds one pattern element per
    // entry, in sorted order.
    exclude.WriteToXMLNode(root);
    EXPECT_EQ(document.toString(-1),
              "<Options><ExcludeFilter><pattern>*.tmp</pattern><pattern>~*</pattern>"
              "</ExcludeFilter></Options>");
}

// AddObject returns the entry's index in the sorted list. "*.csv" sorts before "*.txt", so it also
// lands at 0. An empty text with no object adds nothing, while an empty text with an object is
// inserted at 0 and shifts the others to indices 1 and 2.
TEST(TPatterns, ObjectsStayWithTheirPatternsAndTheSortedListRefusesAPlace)
{
    TPatterns patterns(QStringLiteral("x"), false);
    EXPECT_EQ(patterns.AddObject(QString(), QVariant()), 0) << "nothing to add";
    EXPECT_EQ(patterns.AddObject(QStringLiteral("*.txt"), 1), 0);
    EXPECT_EQ(patterns.AddObject(QStringLiteral("*.csv"), 2), 0);
    EXPECT_EQ(patterns.AddObject(QStringLiteral("*.TXT"), 3), 1) << "a duplicate keeps its object";
    EXPECT_EQ(patterns.Count(), 2);
    EXPECT_EQ(patterns.Objects(0), QVariant(2));
    EXPECT_EQ(patterns.Objects(1), QVariant(1));
    EXPECT_EQ(patterns.AddObject(QString(), 4), 0) << "an empty text comes with an object";
    EXPECT_EQ(patterns.Count(), 3);

    // The copy carries the objects too: index 2 is "*.txt" with object 1 after the empty entry
    // took index 0.
    TPatterns copy(patterns, true);
    EXPECT_EQ(copy.Objects(2), QVariant(1));
    patterns.Delete(0);
    EXPECT_EQ(patterns.Objects(0), QVariant(2));

    EXPECT_NO_THROW(patterns.InsertObject(0, QString(), QVariant()));
    // Inserting a non-empty text at a chosen index into the sorted list throws, and the count
    // stays 2.
    EXPECT_THROW(patterns.InsertObject(0, QStringLiteral("*.log"), QVariant()), EStringListError);
    EXPECT_EQ(patterns.Count(), 2);
}

// The whole text must match, and "*" spans slashes. "*." matches only names with no dot, and
// "b.txt.gz" fails because the pattern must reach the end.
TEST(MatchesPatternList, WholeTextWithoutCase)
{
    EXPECT_TRUE(MatchesPatternList("README", "*."));
    EXPECT_FALSE(MatchesPatternList("a.txt", "*."));
    EXPECT_TRUE(MatchesPatternList("/a/b.TXT", "*.txt;*.csv"));
    EXPECT_FALSE(MatchesPatternList("/a/b.txt.gz", "*.txt;*.csv"));
}
} // namespace
