/*
 * Checks the TStrings helpers on QStringList: splitting and joining delimited text under a
 * delimiter, quote character and strict flag, the comma form of the same, and access to
 * "name=value" items. In non-strict mode blanks split items and blanks around items are dropped;
 * in strict mode only the delimiter splits. The write tests parse their own output again, so
 * DelimitedText and FromDelimitedText must agree on quoting.
 */
#include "core/rtl/TStrings.h"

#include <gtest/gtest.h>

namespace
{
struct ReadCase
{
    const char* name;
    const char* text;
    QChar delimiter;
    bool strict;
    QStringList items;
};

class DelimitedTextRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(DelimitedTextRead, Items)
{
    const ReadCase& tc = GetParam();
    // The list starts with "old", so every expectation also shows that SetDelimitedText replaces
    // the content rather than appending to it.
    QStringList list{QStringLiteral("old")};
    // The option braces are delimiter, quote character and strict flag, in that order.
    TStrings::SetDelimitedText(list, QString::fromUtf8(tc.text), {tc.delimiter, u'"', tc.strict});
    EXPECT_EQ(list, tc.items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelimitedTextRead,
    ::testing::Values(ReadCase{"Plain", "a,b,c", u',', false, {"a", "b", "c"}},
                      ReadCase{"BlanksSplitWhenNotStrict", "a b,c", u',', false, {"a", "b", "c"}},
                      ReadCase{"BlanksKeptWhenStrict", " a b ,c", u',', true, {" a b ", "c"}},
                      ReadCase{"BlanksAroundDropped", "  a ,  b  ", u',', false, {"a", "b"}},
                      ReadCase{"QuotedDelimiter", "\"a,b\",c", u',', false, {"a,b", "c"}},
                      ReadCase{"QuotedBlank", "\"a b\" c", u',', false, {"a b", "c"}},
                      ReadCase{
                          "DoubledQuote", "\"say \"\"hi\"\"\",x", u',', false, {"say \"hi\"", "x"}},
                      ReadCase{"UnclosedQuoteTakesRest", "a,\"b,c", u',', false, {"a", "b,c"}},
                      ReadCase{"QuoteInsideItemIsText", "a\"b,c", u',', true, {"a\"b", "c"}},
                      ReadCase{"TrailingDelimiterAddsEmpty", "a,b,", u',', false, {"a", "b", ""}},
                      ReadCase{"LeadingDelimiterEmptyFirst", ",a", u',', false, {"", "a"}},
                      ReadCase{"EmptyBetween", "a,,b", u',', true, {"a", "", "b"}},
                      ReadCase{"QuotedEmpty", "\"\"", u',', false, {""}},
                      ReadCase{"Empty", "", u',', false, {}},
                      ReadCase{"SemicolonOption", "a;\"b;c\"", u';', false, {"a", "b;c"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase
{
    const char* name;
    QStringList items;
    bool strict;
    const char* text;
};

class DelimitedTextWrite : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(DelimitedTextWrite, TextAndRoundTrip)
{
    const WriteCase& tc = GetParam();
    const TStrings::TDelimiterOptions options{u',', u'"', tc.strict};
    const QString text = TStrings::DelimitedText(tc.items, options);
    EXPECT_EQ(text.toStdString(), tc.text);
    // The round trip tells apart the two outputs that look close: no items give "", and one empty
    // item is written as a pair of quotes.
    EXPECT_EQ(TStrings::FromDelimitedText(text, options), tc.items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelimitedTextWrite,
    ::testing::Values(WriteCase{"Plain", {"a", "b"}, false, "a,b"},
                      WriteCase{"BlankQuotedWhenNotStrict", {"a b", "c"}, false, "\"a b\",c"},
                      WriteCase{"BlankPlainWhenStrict", {"a b", "c"}, true, "a b,c"},
                      WriteCase{"DelimiterQuoted", {"a,b"}, true, "\"a,b\""},
                      WriteCase{"QuoteDoubled", {"x\"y"}, true, "\"x\"\"y\""},
                      WriteCase{"OneEmptyItem", {""}, false, "\"\""},
                      WriteCase{"EmptyItemsKept", {"a", "", "b"}, true, "a,,b"},
                      WriteCase{"NoItems", {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TStrings, CommaText)
{
    QStringList list;
    // The comma form reads non-strict: the blank after the first comma is dropped, and the quoted
    // item keeps its inner blank.
    TStrings::SetCommaText(list, QStringLiteral("eins, \"zwei drei\",vier"));
    EXPECT_EQ(list, (QStringList{"eins", "zwei drei", "vier"}));
    EXPECT_EQ(TStrings::CommaText(list), QStringLiteral("eins,\"zwei drei\",vier"));
}

TEST(TStrings, NamesAndValues)
{
    // An item's name is the text before its first '=' and its value everything after it, so
    // "Pfad=a=b" has value "a=b"; "flag" has no '=' and therefore no name or value.
    QStringList list{"Host=example.org", "Port=21", "flag", "Pfad=a=b"};
    EXPECT_EQ(TStrings::Names(list, 0), QStringLiteral("Host"));
    EXPECT_EQ(TStrings::ValueFromIndex(list, 3), QStringLiteral("a=b"));
    EXPECT_EQ(TStrings::Names(list, 2), QString());
    EXPECT_EQ(TStrings::ValueFromIndex(list, 2), QString());
    // Names are looked up without regard to case, and an item without '=' is never found by its
    // text.
    EXPECT_EQ(TStrings::IndexOfName(list, QStringLiteral("port")), 1);
    EXPECT_EQ(TStrings::IndexOfName(list, QStringLiteral("flag")), -1);
    EXPECT_EQ(TStrings::Values(list, QStringLiteral("PFAD")), QStringLiteral("a=b"));
    EXPECT_EQ(TStrings::Values(list, QStringLiteral("missing")), QString());

    // An existing name is rewritten in place with the spelling passed in, a new name is appended
    // at the end, and an empty value removes the item, as the final list shows.
    TStrings::SetValues(list, QStringLiteral("port"), QStringLiteral("990"));
    TStrings::SetValues(list, QStringLiteral("User"), QStringLiteral("anna"));
    TStrings::SetValues(list, QStringLiteral("Host"), QString());
    EXPECT_EQ(list, (QStringList{"port=990", "flag", "Pfad=a=b", "User=anna"}));
}
} // namespace
