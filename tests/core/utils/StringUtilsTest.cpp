/*
 * Tests the string helpers: splitting and joining, affixes and enclosing characters, trimming,
 * case-insensitive replacing, collapsing line breaks, formatting with escapes, containment and
 * comparison, numeric and date checks, regular expression wrappers, hex scrambling, and clearing
 * and freeing. Most groups are table-driven through TestWithParam with the case name as the test's
 * name; the rest are plain tests with several expectations each. The positions returned by
 * LastPos, PosText and RegExPos count from 1; "not found" is 0 for the first two and -1 for
 * RegExPos.
 */
#include "core/utils/StringUtils.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/ERegularExpressionError.h"

#include <gtest/gtest.h>

namespace
{
// Builds a QString from UTF-8 literals, so the umlauts and the Arabic-Indic digits below come out
// right.
QString U(const char* pText)
{
    return QString::fromUtf8(pText);
}

// SplitString ------------------------------------------------------------------------------------

struct SplitCase
{
    // One split: input, delimiter, whether quotes stay in the items, whether items are trimmed,
    // and the whole list expected.
    const char* name;
    const char* text;
    char delimiter;
    bool keepQuotes;
    bool trim;
    QStringList items;
};

class SplitStringCases : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitStringCases, Items)
{
    const SplitCase& tc = GetParam();
    // Pre-filled with "old", which no row expects, so SplitString must replace the list's
    // contents.
    QStringList list{QStringLiteral("old")};
    SplitString(U(tc.text), list, QChar::fromLatin1(tc.delimiter), u'"', tc.keepQuotes, tc.trim);
    EXPECT_EQ(list, tc.items);
}

// A leading or trailing delimiter yields an empty item; a doubled quote gives one quote; quotes in
// the middle of an item still stop a split but stay in place; trimming runs before unquoting;
// empty input gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitStringCases,
    ::testing::Values(
        SplitCase{"TwoItems", "a,b", ',', false, false, {"a", "b"}},
        SplitCase{"TrailingDelimiter", "a,b,", ',', false, false, {"a", "b", ""}},
        SplitCase{"LeadingDelimiter", ",a", ',', false, false, {"", "a"}},
        SplitCase{"QuotedItem", "\"x,y\",z", ',', false, false, {"x,y", "z"}},
        SplitCase{"QuotedItemKept", "\"x,y\",z", ',', true, false, {"\"x,y\"", "z"}},
        SplitCase{"DoubledQuote", "\"a\"\"b\",c", ',', false, false, {"a\"b", "c"}},
        SplitCase{
            "QuotesInsideItemDoNotSplit", "a\"b,c\"d,e", ',', false, false, {"a\"b,c\"d", "e"}},
        SplitCase{"CommandLine",
                  "\"/opt/Remitra 10/remitra\" /NOGUI",
                  ' ',
                  false,
                  false,
                  {"/opt/Remitra 10/remitra", "/NOGUI"}},
        SplitCase{"CommandLineKeepTrim", "\"a b\" /x", ' ', true, true, {"\"a b\"", "/x"}},
        SplitCase{"TrimmedThenUnquoted", " \"x y\"z , w ", ',', false, true, {"x yz", "w"}},
        SplitCase{"UntrimmedKeepsBlanks", " a , b", ',', false, false, {" a ", " b"}},
        SplitCase{"Empty", "", ',', false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringUtils, SplitOutsideQuotes)
{
    // A quoted delimiter does not split, wherever the quotes stand in the part.
    EXPECT_EQ(SplitOutsideQuotes(U("\"Müller; Anna\" <a@b.de>; c@d.de"), u';', true),
              (QStringList{"\"Müller; Anna\" <a@b.de>", " c@d.de"}));
    EXPECT_EQ(SplitOutsideQuotes(U("Root.\"a.b\".c"), u'.', false),
              (QStringList{"Root", "a.b", "c"}));
    EXPECT_EQ(SplitOutsideQuotes(U("a..b."), u'.', false), (QStringList{"a", "", "b", ""}));
    // Unlike SplitString, an empty text gives one empty item.
    EXPECT_EQ(SplitOutsideQuotes(QString(), u'.', false), QStringList{QString()});
}

TEST(StringUtils, SplitTrimmedAppends)
{
    QStringList list{QStringLiteral("first")};
    // Appends to the list and trims each item; an inner blank item becomes empty but stays.
    SplitTrimmed(U("a; ;b"), list, U(";"));
    EXPECT_EQ(list, (QStringList{"first", "a", "", "b"}));
    list.clear();
    // A trailing delimiter adds no empty item at the end.
    SplitTrimmed(U("a;"), list, U(";"));
    EXPECT_EQ(list, QStringList{"a"});
    list.clear();
    // The delimiter may be longer than one character.
    SplitTrimmed(U(" a::b "), list, U("::"));
    EXPECT_EQ(list, (QStringList{"a", "b"}));
}

TEST(StringUtils, JoinQuoted)
{
    // An empty list gives an empty string and no pair of quotes.
    EXPECT_EQ(JoinQuoted({}, U(","), U("'")), QString());
    EXPECT_EQ(JoinQuoted({"a", "b"}, U(", "), U("'")), U("'a', 'b'"));
}

// ConcatWithSeparator ----------------------------------------------------------------------------

struct ConcatCase
{
    // One concatenation: both parts, the separator and the expected result.
    const char* name;
    const char* first;
    const char* second;
    const char* separator;
    const char* result;
};

class ConcatWithSeparatorCases : public ::testing::TestWithParam<ConcatCase>
{
};

TEST_P(ConcatWithSeparatorCases, Result)
{
    const ConcatCase& tc = GetParam();
    EXPECT_EQ(ConcatWithSeparator(U(tc.first), U(tc.second), U(tc.separator)).toStdString(),
              tc.result);
}

// The separator is not doubled when the first part already ends with it or the second starts with
// it, and that test ignores case: "aX" with separator "x" gives "aXb". An empty part returns the
// other one unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcatWithSeparatorCases,
    ::testing::Values(ConcatCase{"Joined", "a", "b", "/", "a/b"},
                      ConcatCase{"FirstEndsWithSeparator", "C:\\", "x", "\\", "C:\\x"},
                      ConcatCase{"SecondStartsWithSeparator", "/home", "/x", "/", "/home/x"},
                      ConcatCase{"SeparatorWithoutCase", "aX", "b", "x", "aXb"},
                      ConcatCase{"EmptyFirst", "", "x", "/", "x"},
                      ConcatCase{"EmptySecond", "a", "", "/", "a"},
                      ConcatCase{"EmptySeparator", "a", "b", "", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringUtils, ExtractAndPositions)
{
    // Returns the text before the nth delimiter, the whole text when there are fewer than n, and
    // the text before the first one for both 0 and 1.
    EXPECT_EQ(ExtractBeforeNthChar(U("a.b.c"), u'.', 2), U("a.b"));
    EXPECT_EQ(ExtractBeforeNthChar(U("a.b.c"), u'.', 3), U("a.b.c"));
    EXPECT_EQ(ExtractBeforeNthChar(U("a.b.c"), u'.', 0), U("a"));
    EXPECT_EQ(ExtractBeforeNthChar(U("a.b.c"), u'.', 1), U("a"));
    EXPECT_EQ(ExtractAfterLast(U("a/b/c.txt"), U("/")), U("c.txt"));
    EXPECT_EQ(ExtractAfterLast(U("abc"), U("/")), U("abc"));
    // Matches may overlap: the last "aa" in "aaa" starts at the second character, so the result is
    // 2.
    EXPECT_EQ(LastPos(U("aaa"), U("aa")), 2);
    EXPECT_EQ(LastPos(U("abc"), U("x")), 0);
    // Searching from position 3 in "abcABC" ignores case and finds "BC" at 5.
    EXPECT_EQ(PosText(U("abcABC"), U("bc"), 3), 5);
    EXPECT_EQ(PosText(U("abc"), U("BC")), 2);
    EXPECT_EQ(PosText(U("Größe"), U("GRÖ")), 0) << "only ASCII letters are upper-cased";
    // A start past the end of the text gives 0.
    EXPECT_EQ(PosText(U("abc"), U("c"), 4), 0);
}

// Prefixes, suffixes, enclosing
// --------------------------------------------------------------------

struct AffixCase
{
    const char* name;
    // Every operation shares one signature, so a single table covers all the affix functions.
    QString (*operation)(const QString&, const QString&);
    const char* text;
    const char* affix;
    const char* result;
};

class AffixOperations : public ::testing::TestWithParam<AffixCase>
{
};

TEST_P(AffixOperations, Result)
{
    const AffixCase& tc = GetParam();
    EXPECT_EQ(tc.operation(U(tc.text), U(tc.affix)).toStdString(), tc.result);
}

// EnsureStartsWith and RemovePrefix/RemoveSuffix ignore case; RemovePrefix removes one copy only.
// RemoveLeading repeats without regard to case and treats an empty prefix as nothing to do;
// RemoveTrailing repeats but keeps case, so "aXx" loses only "x", and it may empty the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AffixOperations,
    ::testing::Values(AffixCase{"EnsureStartsWithAdds", EnsureStartsWith, "b", "a", "ab"},
                      AffixCase{"EnsureStartsWithNoCase", EnsureStartsWith, "Ab", "a", "Ab"},
                      AffixCase{"EnsureStartsWithEmpty", EnsureStartsWith, "", "a", ""},
                      AffixCase{"EnsureEndsWithAdds", EnsureEndsWith, "path", "/", "path/"},
                      AffixCase{"EnsureEndsWithEmpty", EnsureEndsWith, "", "/", ""},
                      AffixCase{"RemovePrefixOnce", RemovePrefix, "XXab", "x", "Xab"},
                      AffixCase{"RemovePrefixAbsent", RemovePrefix, "ab", "x", "ab"},
                      AffixCase{"RemoveSuffixNoCase", RemoveSuffix, "file.XML", ".xml", "file"},
                      AffixCase{"RemoveLeadingRepeated", RemoveLeading, "//Aa/x", "/", "Aa/x"},
                      AffixCase{"RemoveLeadingNoCase", RemoveLeading, "aAab", "a", "b"},
                      AffixCase{"RemoveLeadingEmptyPrefix", RemoveLeading, "ab", "", "ab"},
                      AffixCase{"RemoveTrailingRepeated", RemoveTrailing, "a\\\\\\", "\\", "a"},
                      AffixCase{"RemoveTrailingWithCase", RemoveTrailing, "aXx", "x", "aX"},
                      AffixCase{"RemoveTrailingAll", RemoveTrailing, "abab", "ab", ""},
                      AffixCase{"RemoveTrailingShortRest", RemoveTrailing, "xab", "ab", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringUtils, EnclosingCharacters)
{
    // A single quote character counts as enclosing itself, so it becomes empty.
    EXPECT_EQ(RemoveEnclosingChar(U("\""), u'"'), QString());
    EXPECT_EQ(RemoveEnclosingChar(U("\"\""), u'"'), QString());
    EXPECT_EQ(RemoveEnclosingChar(U("\"abc\""), u'"'), U("abc"));
    // Only a matching character at both ends is stripped.
    EXPECT_EQ(RemoveEnclosingChar(U("\"abc"), u'"'), U("\"abc"));
    EXPECT_EQ(EnsureEnclosedIn(U("abc"), u'"'), U("\"abc\""));
    // Only the missing side is added; an empty text stays empty.
    EXPECT_EQ(EnsureEnclosedIn(U("\"abc"), u'"'), U("\"abc\""));
    EXPECT_EQ(EnsureEnclosedIn(QString(), u'"'), QString());
    // Removes a single character only: "//a" keeps one slash.
    EXPECT_EQ(RemoveLeadingChar(U("//a"), u'/'), U("/a"));
    EXPECT_EQ(RemoveTrailingChar(U("a//"), u'/'), U("a/"));
    // The same text must stand at both ends, compared without case, so "<x>" with "<" is false.
    EXPECT_FALSE(IsEnclosedIn(U("<x>"), U("<")));
    EXPECT_TRUE(IsEnclosedIn(U("xAbX"), U("x")));
    // The third argument makes the comparison case-sensitive when true.
    EXPECT_TRUE(StartsWith(U("Konto"), U("kon"), false));
    EXPECT_FALSE(StartsWith(U("Konto"), U("kon"), true));
    EXPECT_TRUE(EndsWith(U("Datei.TXT"), U(".txt"), false));
    EXPECT_FALSE(EndsWith(U("Datei.TXT"), U(".txt"), true));
    EXPECT_FALSE(EndsWith(U("x"), U("long"), false));
}

TEST(StringUtils, TrimCharsAndCommonPrefix)
{
    // The third and fourth arguments trim the left and right sides; "xxaxx" with left only keeps
    // "axx".
    EXPECT_EQ(TrimChars(U("xxaxx"), U("x"), true, true, false), U("a"));
    EXPECT_EQ(TrimChars(U("xxaxx"), U("x"), true, false, false), U("axx"));
    EXPECT_EQ(TrimChars(U("xxx"), U("x"), false, true, false), QString());
    // The last argument trims the characters that are not in the set, here everything except
    // digits.
    EXPECT_EQ(TrimChars(U("ab12cd"), U("0123456789"), true, true, true), U("12"));
    // With case ignored the prefix is taken from the first string's letters, "Ab".
    EXPECT_EQ(CommonPrefix(U("Abcd"), U("aBxy"), true), U("Ab"));
    EXPECT_EQ(CommonPrefix(U("Abcd"), U("aBxy"), false), QString());
    EXPECT_EQ(CommonPrefix(U("abc"), U("abcdef"), false), U("abc"));
}

// Replacing
// ----------------------------------------------------------------------------------------

TEST(StringUtils, ReplaceWithoutCase)
{
    QString text = U("Konto KONTO konto");
    // Replacing ignores case; an empty search text leaves the text unchanged.
    ReplaceAll(text, U("konto"), U("Acc"));
    EXPECT_EQ(text, U("Acc Acc Acc"));
    ReplaceAll(text, QString(), U("x"));
    EXPECT_EQ(text, U("Acc Acc Acc"));

    QString sheet = U("a/b\\c?d*e[f]g:h");
    // Each listed string is replaced by the same text.
    ReplaceStrings(sheet, {"/", "\\", "?", "*", "[", "]", ":"}, U("_"));
    EXPECT_EQ(sheet, U("a_b_c_d_e_f_g_h"));

    QString pairs = U("ab");
    // "ab" becomes "bb" after the first pair and "cc" after the second.
    ReplaceStringPairs(pairs, {"a", "b"}, {"b", "c"});
    EXPECT_EQ(pairs, U("cc")) << "pairs apply in order, so a later pair sees earlier results";

    // With both flags every "x" goes regardless of case; with no flags only the first exact "x" is
    // removed, at the fourth character.
    EXPECT_EQ(RemoveText(U("aXaxa"), U("x"), {rfReplaceAll, rfIgnoreCase}), U("aaa"));
    EXPECT_EQ(RemoveText(U("aXaxa"), U("x"), {}), U("aXaa"));
    // Removes every character that appears in the set.
    EXPECT_EQ(RemoveChars(U("DE 12-34"), U(" -")), U("DE1234"));
}

struct LineBreakCase
{
    const char* name;
    QString text;
    QChar replacement;
    QString result;
};

class ReplaceLineBreaksCases : public ::testing::TestWithParam<LineBreakCase>
{
};

TEST_P(ReplaceLineBreaksCases, Result)
{
    const LineBreakCase& tc = GetParam();
    EXPECT_EQ(ReplaceLineBreaks(tc.text, tc.replacement), tc.result);
}

// Each break, with "\r\n" counted as one, becomes the replacement, and doubled replacements are
// then halved in one pass: four breaks become four blanks and then two. Existing double blanks are
// halved as well; a null replacement is not collapsed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceLineBreaksCases,
    ::testing::Values(LineBreakCase{"DoubledBlankReduced", "a\r\n\r\nb", u' ', "a b"},
                      LineBreakCase{"FourBecomeTwo", "a\n\n\n\nb", u' ', "a  b"},
                      LineBreakCase{"MixedBreaks", "a\rb\nc\r\nd", u'|', "a|b|c|d"},
                      LineBreakCase{"ExistingDoublesToo", "a  b", u' ', "a b"},
                      LineBreakCase{"NullNotCollapsed", "a\n\nb", QChar(),
                                    QString::fromUtf16(u"a\0\0b", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringUtils, ReplaceNonCharacters)
{
    QString text = U("a");
    // U+FDD0 to U+FDEF, U+FFFE, U+FFFF and the control character 0x0005 each become "?", five in
    // all; U+FDF0 and U+FDCF lie just outside that range and stay.
    for (char16_t c : {char16_t(0xFDD0), char16_t(0xFDEF), char16_t(0xFFFE), char16_t(0xFFFF),
                       char16_t(0x0005), char16_t(0xFDF0), char16_t(0xFDCF)})
        text += QChar(c);
    EXPECT_EQ(ReplaceNonCharacters(text, U("?")), U("a?????") + QChar(0xFDF0) + QChar(0xFDCF));
}

TEST(StringUtils, FormatWithEscapes)
{
    EXPECT_EQ(FormatWithEscapes(U("\\\\t"), {}), U("\\\t"))
        << "the tab pair is replaced before the backslash pair";
    // Escapes match either case, "\\T" as well as "\\t", and the arguments fill the format fields
    // in order.
    EXPECT_EQ(FormatWithEscapes(U("Datei %s\\nnicht gefunden\\T%d"), {U("x.xml"), 3}),
              U("Datei x.xml\nnicht gefunden\t3"));
    // The decimal separator in the output is a comma.
    EXPECT_EQ(FormatWithEscapes(U("%.2f\\r\\n"), {1.5}), U("1,50\r\n"));
    // A string passed for %d throws EConvertError.
    EXPECT_THROW(FormatWithEscapes(U("%d"), {U("x")}), EConvertError);
}

// Tests
// ---------------------------------------------------------------------------------------------

TEST(StringUtils, ContainsAndCounts)
{
    // The third argument ignores case when true; an empty search text is never contained.
    EXPECT_TRUE(Contains(U("Überweisung"), U("WEIS"), true));
    EXPECT_FALSE(Contains(U("Überweisung"), U("WEIS"), false));
    EXPECT_FALSE(Contains(U("abc"), QString(), false));
    EXPECT_TRUE(ContainsChar(U("abc"), u'c'));
    EXPECT_FALSE(ContainsChar(QString(), u'c'));
    EXPECT_FALSE(ContainsChar(QString::fromUtf16(u"ab\0c", 4), u'c'))
        << "a null character ends the text";
    // True if any one character of the set occurs.
    EXPECT_TRUE(ContainsAnyChar(U("a*b"), U("?*")));
    EXPECT_TRUE(ContainsWildcards(U("*.xml")));
    EXPECT_FALSE(ContainsWildcards(U("a.xml")));
    // Adjacent delimiters count separately: three semicolons.
    EXPECT_EQ(CountChar(U("a;b;;c"), u';'), 3);
}

TEST(StringUtils, SameString)
{
    // The third argument ignores case when true.
    EXPECT_TRUE(SameString(U("Abc"), U("aBC"), true));
    EXPECT_FALSE(SameString(U("Abc"), U("aBC"), false));
    // With only ssoStripQuotes the quotes are ignored but case still counts; without flags the
    // quotes themselves take part in the comparison.
    EXPECT_TRUE(SameStringEx(U("\"abc\""), U("abc"), {ssoStripQuotes}));
    EXPECT_FALSE(SameStringEx(U("\"abc\""), U("ABC"), {ssoStripQuotes}));
    EXPECT_TRUE(SameStringEx(U("\"abc\""), U("\"ABC\""), {ssoStripQuotes, ssoIgnoreCase}));
    EXPECT_FALSE(SameStringEx(U("\"abc\""), U("abc"), {}));
    EXPECT_TRUE(WideStringEquals(U("x"), U("x")));
    // The prefix check keeps case.
    EXPECT_TRUE(WideStringStartsWith(U("Remitra"), U("Rem")));
    EXPECT_FALSE(WideStringStartsWith(U("Remitra"), U("rem")));
}

struct NumericCase
{
    const char* name;
    const char* text;
    bool withSeparators;
    bool numeric;
};

class IsNumericCases : public ::testing::TestWithParam<NumericCase>
{
};

TEST_P(IsNumericCases, GermanSeparators)
{
    const NumericCase& tc = GetParam();
    EXPECT_EQ(IsNumeric(U(tc.text), tc.withSeparators), tc.numeric);
}

// Only decimal digits count, including non-Latin ones such as Arabic-Indic, but not a superscript
// two; with separators allowed "." and "," may occur as well. Empty text, a sign or a blank gives
// false.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsNumericCases,
    ::testing::Values(NumericCase{"Digits", "0123", false, true},
                      NumericCase{"SeparatorsAllowed", "1.234,5", true, true},
                      NumericCase{"SeparatorsNotAllowed", "1.234,5", false, false},
                      NumericCase{"Empty", "", true, false}, NumericCase{"Sign", "-1", true, false},
                      NumericCase{"Superscript", "²", false, false},
                      NumericCase{"ArabicIndicDigits", "١٢٣", false, true},
                      NumericCase{"Blank", "1 2", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringUtils, IsInteger)
{
    // Blanks around the number are trimmed; a text of blanks alone is not an integer.
    EXPECT_TRUE(IsInteger(U(" 12 ")));
    // The range is that of a 32-bit signed integer: -2147483648 fits, 2147483648 is one too many.
    EXPECT_TRUE(IsInteger(U("-2147483648")));
    EXPECT_FALSE(IsInteger(U("2147483648")));
    EXPECT_FALSE(IsInteger(U("1,5")));
    EXPECT_FALSE(IsInteger(U("  ")));
}

TEST(StringUtils, TryTextToDateTime)
{
    // Starts at 5 to show that a failure resets the value to 0.
    TDateTime value = 5;
    EXPECT_FALSE(TryTextToDateTime(U("20160301"), value));
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(TryTextToDateTime(U("01.03.2016 12:00"), value));
    // Twelve o'clock adds half a day to the date.
    EXPECT_EQ(value, EncodeDate(2016, 3, 1) + 0.5);
    // A wrong separator or an impossible date such as 31 February is refused.
    EXPECT_FALSE(TryTextToDateTime(U("01\\03.2016"), value));
    EXPECT_FALSE(TryTextToDateTime(U("31.02.2016"), value));
}

// Regular expressions
// -------------------------------------------------------------------------------

TEST(StringUtils, RegularExpressions)
{
    // Matching ignores case and searches the whole text, so only the "^" anchors it at the start.
    EXPECT_TRUE(RegExIsMatch(U("^de\\d{2}"), U("DE89370400440532013000")));
    EXPECT_FALSE(RegExIsMatch(U("^\\d+$"), U("12a")));

    int length = 0;
    // No match gives -1 for both the position and the length.
    EXPECT_EQ(RegExPos(U("x+"), U("abc"), length), -1);
    EXPECT_EQ(length, -1);
    // Case is ignored, so "B+" matches "bb", which starts at the second character and is 2 long.
    EXPECT_EQ(RegExPos(U("B+"), U("abbc"), length), 2);
    EXPECT_EQ(length, 2);
    // The position is that of the match, also where its text occurs earlier.
    EXPECT_EQ(RegExPos(U("\\d{3}$"), U("123 abc 123"), length), 9);

    // Group 0 is the whole match; a group beyond the pattern, or no match at all, gives an empty
    // string.
    EXPECT_EQ(RegExGroup(U("Vwz(\\d)"), U("vwz7"), 1), U("7"));
    EXPECT_EQ(RegExGroup(U("Vwz(\\d)"), U("vwz7"), 0), U("vwz7"));
    EXPECT_EQ(RegExGroup(U("Vwz(\\d)"), U("vwz7"), 2), QString());
    EXPECT_EQ(RegExGroup(U("Vwz(\\d)"), U("xyz"), 0), QString());

    // An invalid pattern throws ERegularExpressionError from both the match and the replace
    // wrappers.
    EXPECT_THROW(RegExIsMatch(U("(unclosed"), U("x")), ERegularExpressionError);
    EXPECT_THROW(RegExReplace(U("x"), U("[a-"), U(""), false, false), ERegularExpressionError);
}

struct ReplaceCase
{
    const char* name;
    const char* input;
    const char* pattern;
    const char* replacement;
    bool singleLine;
    bool caseSensitive;
    const char* result;
};

class RegExReplaceCases : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(RegExReplaceCases, Result)
{
    const ReplaceCase& tc = GetParam();
    EXPECT_EQ(
        RegExReplace(U(tc.input), U(tc.pattern), U(tc.replacement), tc.singleLine, tc.caseSensitive)
            .toStdString(),
        tc.result);
}

// Every match is replaced. "^" anchors at each line, and "." crosses a line break only in
// single-line mode. Groups are referenced as $n, \n or ${n}, "$&" is the whole match, and "$$" and
// a doubled backslash give a literal "$" and "\".
INSTANTIATE_TEST_SUITE_P(
    Cases, RegExReplaceCases,
    ::testing::Values(
        ReplaceCase{"EveryMatchWithoutCase", "aAa", "a", "b", false, false, "bbb"},
        ReplaceCase{"CaseSensitive", "aAa", "a", "b", false, true, "bAb"},
        ReplaceCase{"MultiLineAnchors", "x1\nx2", "^x", "y", false, false, "y1\ny2"},
        ReplaceCase{"DotStopsAtLineBreak", "<a\nb>", "<.*>", "-", false, false, "<a\nb>"},
        ReplaceCase{"SingleLineDot", "<a\nb>", "<.*>", "-", true, false, "-"},
        ReplaceCase{"GroupReferences", "2016-03-01", "(\\d+)-(\\d+)-(\\d+)", "$3.\\2.${1}", false,
                    false, "01.03.2016"},
        ReplaceCase{"LiteralDollarAndBackslash", "a", "a", "$$\\\\", false, false, "$\\"},
        ReplaceCase{"WholeMatch", "ab", "b", "[$&]", false, false, "a[b]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Other
// ---------------------------------------------------------------------------------------------

TEST(StringUtils, Scrambling)
{
    // The length is passed, so the zero byte counts; the digits come out in upper case.
    EXPECT_EQ(BytesToHex(QByteArray("\x01\xAB\x00", 3)), QByteArray("01AB00"));
    // The length of 13 is passed so that the high bytes and the length do not depend on the text
    // ending in a zero.
    const QByteArray secret("Geheim: \xE4\xF6\xFC \x80", 13); // bytes of the ANSI code page
    // The result is upper-case hex, two digits per byte, and does not contain the hex form of the
    // clear text.
    const QByteArray hex = EncryptString(secret, 4711);
    EXPECT_EQ(hex.size(), 2 * secret.size());
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(hex, BytesToHex(QByteArray::fromHex(hex)));
    EXPECT_FALSE(hex.contains(BytesToHex(QByteArray("Geheim"))));
    // Only the same key gives back the clear text; another key also produces other hex.
    EXPECT_EQ(DecryptString(hex, 4711), secret);
    EXPECT_NE(DecryptString(hex, 4712), secret);
    EXPECT_NE(EncryptString(secret, 4712), hex);
    // Empty input gives empty output, and so does hex of odd length or with non-hex characters.
    EXPECT_EQ(EncryptString(QByteArray(), 1), QByteArray());
    EXPECT_EQ(DecryptString("ABC", 4711), QByteArray()) << "odd length";
    EXPECT_EQ(DecryptString("ZZ", 4711), QByteArray()) << "not hexadecimal";
}

TEST(StringUtils, ClearAndFree)
{
    QString text = U("x");
    ClearText(text);
    EXPECT_TRUE(text.isEmpty());

    struct TProbe
    {
        TProbe*& fSeen;
        explicit TProbe(TProbe*& pSeen) : fSeen(pSeen) {}
        ~TProbe() { fSeen = this; }
    };
    TProbe* seen = nullptr;
    TProbe* object = new TProbe(seen);
    // Kept because FreeAndNilTyped sets object to null.
    TProbe* const original = object;
    FreeAndNilTyped(object);
    EXPECT_EQ(object, nullptr);
    // The destructor ran on the original object, so it was deleted and not merely forgotten.
    EXPECT_EQ(seen, original);
}
} // namespace
