/*
 * Tests the FinTS wire syntax in both directions: Serialize writes segments with their head,
 * release characters and length-prefixed binary data, and Parse reads them back. A parameterised
 * round trip checks that each value survives writing and reading, a fixed message checks nested
 * envelopes and component access, and a list of malformed inputs must each raise EOleException.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/fints/TFinTSSyntax.h"

#include <gtest/gtest.h>

namespace
{
// name gives the test's label, value is what is stored, binary chooses AddBinary over Add, and
// wire is the expected text of that one element.
struct TRoundTrip
{
    const char* name;
    QByteArray value;
    bool binary;
    QByteArray wire;
};

class FinTSSyntaxRoundTrip : public ::testing::TestWithParam<TRoundTrip>
{};

TEST_P(FinTSSyntaxRoundTrip, WritesAndReadsBackTheSameValue)
{
    const TRoundTrip& row = GetParam();
    TFinTSSegment segment;
    segment.fName = "HKTST";
    segment.fNumber = 3;
    segment.fVersion = 1;
    if (row.binary)
        segment.AddBinary(row.value);
    else
        segment.Add(row.value);
    // The trailing "end" element shows that the parser resumes right after the value, which
    // matters most where binary data ends in a delimiter.
    segment.Add("end");
    const QByteArray wire = FinTS::Serialize(segment);
    EXPECT_EQ(wire, "HKTST:3:1+" + row.wire + "+end'");
    const QList<TFinTSSegment> parsed = FinTS::Parse(wire);
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed.at(0).Value(0), row.value);
    EXPECT_EQ(parsed.at(0).fElements.at(0).at(0).fBinary, row.binary);
    EXPECT_EQ(parsed.at(0).Value(1), "end");
}

// In plain values each of + : ' ? @ is preceded by ?, and binary values are written as @length@
// followed by the raw bytes; "ab+" gives "@3@ab+" and the parser must not take its + as a
// separator.
INSTANTIATE_TEST_SUITE_P(
    Values, FinTSSyntaxRoundTrip,
    ::testing::Values(
        TRoundTrip{"Plain", "Auftrag", false, "Auftrag"},
        TRoundTrip{"EveryDelimiterReleased", "a+b:c'd?e@f", false, "a?+b?:c?'d??e?@f"},
        TRoundTrip{"ReleaseAtTheEnd", "Preis?", false, "Preis??"},
        // Binary data is taken by its length, delimiters and all.
        TRoundTrip{"BinaryWithDelimiters", "<x a='1'>+:?@</x>", true, "@17@<x a='1'>+:?@</x>"},
        TRoundTrip{"BinaryEndingInADelimiter", "ab+", true, "@3@ab+"},
        TRoundTrip{"EmptyBinary", "", true, "@0@"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(FinTSSyntax, ReadsHeadGroupsAndNestedMessage)
{
    // "kunde?+7" holds a released +, so it reads back as the one value "kunde+7".
    const QByteArray inner = "HKIDN:3:2+280:37040044+kunde?+7+0+1'";
    // The envelope's length is computed from the inner message, and the HNHBS that follows shows
    // parsing goes on after the binary data.
    const QByteArray message = "HNHBK:1:3+000000000100+300+0+1'HNVSD:999:1+@" +
                               QByteArray::number(inner.size()) + "@" + inner + "'HNHBS:4:1+1'";
    const auto outer = FinTS::Parse(message);
    ASSERT_EQ(outer.size(), 3);
    const auto segments = FinTS::Parse(FinTS::Find(outer, "HNVSD")->Value(0));
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments.at(0).fName, "HKIDN");
    EXPECT_EQ(segments.at(0).fNumber, 3);
    EXPECT_EQ(segments.at(0).fVersion, 2);
    EXPECT_EQ(segments.at(0).Value(0, 1), "37040044");
    EXPECT_EQ(segments.at(0).Value(1), "kunde+7");
    // An element past the end reads as an empty value and does not throw.
    EXPECT_EQ(segments.at(0).Value(9), QByteArray());
    EXPECT_EQ(FinTS::Find(outer, "HKXXX"), nullptr);
}

TEST(FinTSSyntax, AnswerSegmentCarriesItsReferenceAndLeavesOutEmptyTrailingElements)
{
    TFinTSSegment segment;
    segment.fName = "HIRMS";
    segment.fNumber = 4;
    segment.fVersion = 2;
    segment.fReference = 3;
    // Empty components inside a group stay as "::", an empty element between others stays as "++",
    // and the trailing empties of the last group are dropped, so {"x", {}, {}} is written as "x".
    segment.AddGroup({"0020", {}, "Auftrag ausgeführt."});
    segment.Add({});
    segment.AddGroup({"x", {}, {}});
    EXPECT_EQ(FinTS::Serialize(segment), QByteArray("HIRMS:4:2:3+0020::Auftrag ausgeführt.++x'"));
    // The reference is the fourth field of the head, "4:2:3", and it is parsed back.
    EXPECT_EQ(FinTS::Parse(FinTS::Serialize(segment)).at(0).fReference, 3);
}

class FinTSSyntaxMalformed : public ::testing::TestWithParam<const char*>
{};

TEST_P(FinTSSyntaxMalformed, IsRefusedWithTheComponentsError)
{
    EXPECT_THROW(FinTS::Parse(QByteArray(GetParam())), EOleException);
}

// The inputs are a missing terminator, a non-numeric segment number, an empty name, binary data
// shorter than its length, binary data not followed by a delimiter at its length, a non-numeric
// length and a release character with nothing after it.
INSTANTIATE_TEST_SUITE_P(Values, FinTSSyntaxMalformed,
                         ::testing::Values("HKIDN:3:2+280", "HKIDN:x:2+1'", ":3:2+1'",
                                           "HKTST:1:1+@10@short'", "HKTST:1:1+@2@long'",
                                           "HKTST:1:1+@x@'", "HKTST:1:1+end?"));
} // namespace
