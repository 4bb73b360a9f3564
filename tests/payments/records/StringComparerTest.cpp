/*
 * Tests the case-insensitive string comparer and its byte hash. The hash is checked against fixed
 * expected values, unaligned input and length. Compare, Equals and GetHashCode are checked to
 * agree, with only the ASCII letters folded. The last test uses the comparer's THash and TEqual as
 * the functors of a standard unordered set.
 */
#include "payments/records/TCustomCaseInsensitiveStringComparer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>

namespace
{
// One hash case. The key is hashed over strlen bytes, so it can hold no embedded NUL, and name
// becomes the suffix of the generated test name.
struct THashVector
{
    const char* name;
    const char* key;
    quint32 initValue;
    quint32 expected;
};

class HashLittleTest : public ::testing::TestWithParam<THashVector>
{
};

TEST_P(HashLittleTest, MatchesThePublishedVectors)
{
    // strlen leaves the terminating NUL out, so the empty key hashes zero bytes.
    const THashVector& tc = GetParam();
    EXPECT_EQ(
        TCustomCaseInsensitiveStringComparer::HashLittle(tc.key, std::strlen(tc.key), tc.initValue),
        tc.expected);
}

// The self-test values published with the algorithm; the 30-byte key covers two whole blocks and
// a partial last one.
INSTANTIATE_TEST_SUITE_P(
    Published, HashLittleTest,
    ::testing::Values(THashVector{"Empty", "", 0, 0xdeadbeefu},
                      THashVector{"EmptyWithInitValue", "", 0xdeadbeefu, 0xbd5b7ddeu},
                      THashVector{"FourScore", "Four score and seven years ago", 0, 0x17770551u},
                      THashVector{"FourScoreWithInitValue", "Four score and seven years ago", 1,
                                  0xcd628161u}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(HashLittle, KeysOfWholeBlocksAndAnyOffsetGiveOneValue)
{
    // A key of exactly 12 bytes ends in the tail, not in the loop; an odd address must not matter.
    char buffer[40] = {};
    const char* key = "Konto 123456";
    // The copy lands one byte past the array's start, so HashLittle reads the same 12 bytes from
    // an address with a different alignment.
    std::memcpy(buffer + 1, key, 12);
    EXPECT_EQ(TCustomCaseInsensitiveStringComparer::HashLittle(buffer + 1, 12, 0),
              TCustomCaseInsensitiveStringComparer::HashLittle(key, 12, 0));
    // Dropping the twelfth byte must change the value, so the length alone decides which bytes
    // count and the tail is not padded to look like a whole block.
    EXPECT_NE(TCustomCaseInsensitiveStringComparer::HashLittle(key, 12, 0),
              TCustomCaseInsensitiveStringComparer::HashLittle(key, 11, 0));
}

struct TCompareCase
{
    const char* name;
    const char* left;
    const char* right;
    // Expected sign of Compare: -1, 0 or 1.
    int sign; // of Compare
};

class StringComparerTest : public ::testing::TestWithParam<TCompareCase>
{
};

TEST_P(StringComparerTest, FoldsOnlyTheLettersAToZ)
{
    const TCompareCase& tc = GetParam();
    const auto* comparer = TCustomCaseInsensitiveStringComparer::GetInstance();
    const QString left = QString::fromUtf8(tc.left);
    const QString right = QString::fromUtf8(tc.right);
    const int result = comparer->Compare(left, right);
    // Compare may return any magnitude. (r > 0) - (r < 0) maps it to its sign, so 5 gives 1 - 0 =
    // 1 and -3 gives 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), tc.sign);
    // Equals must agree with Compare being zero, in both directions.
    EXPECT_EQ(comparer->Equals(left, right), tc.sign == 0);
    if (tc.sign == 0)
    {
        // Hashes are checked only for equal pairs, since unequal strings may share a hash.
        EXPECT_EQ(comparer->GetHashCode(left), comparer->GetHashCode(right));
    }
}

// Only A to Z are folded, so 'ü' (U+00FC) stays above 'Ü' (U+00DC) and gives 1. "straße" meets
// "strasse" at 'ß' (U+00DF) against 's' (0x73) and also gives 1. "A[" folds to "a[", so '_' (0x5F)
// against '[' (0x5B) gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, StringComparerTest,
                         ::testing::Values(TCompareCase{"SameText", "Konto 1", "Konto 1", 0},
                                           TCompareCase{"AsciiLettersInOtherCase",
                                                        "abcdefghijklmnopqrstuvwxyz",
                                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0},
                                           TCompareCase{"UmlautInOtherCase", "müller", "MÜLLER", 1},
                                           TCompareCase{"SharpS", "straße", "STRASSE", 1},
                                           TCompareCase{"Prefix", "Konto", "Konto 1", -1},
                                           TCompareCase{"LetterAgainstSign", "a_", "A[", 1},
                                           TCompareCase{"BothEmpty", "", "", 0}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(StringComparer, HashesTheLowerCaseUtf16Bytes)
{
    // "ab" in UTF-16 little-endian, hashed directly.
    const quint8 bytes[] = {'a', 0, 'b', 0};
    // "AB" is folded to "ab" and its UTF-16 code units are hashed as two bytes each, low byte
    // first, with init value 0.
    EXPECT_EQ(static_cast<quint32>(TCustomCaseInsensitiveStringComparer::GetInstance()->GetHashCode(
                  QStringLiteral("AB"))),
              TCustomCaseInsensitiveStringComparer::HashLittle(bytes, 4, 0));
}

TEST(StringComparer, KeysAStandardSetByName)
{
    // The set hashes and compares through the comparer, so spellings that differ only in ASCII
    // case count as one element.
    std::unordered_set<QString, TCustomCaseInsensitiveStringComparer::THash,
                       TCustomCaseInsensitiveStringComparer::TEqual>
        names;
    names.insert(QStringLiteral("Konto Eins"));
    // .second is false because the existing "Konto Eins" already holds the key, and size stays at
    // 2 afterwards.
    EXPECT_FALSE(names.insert(QStringLiteral("KONTO EINS")).second);
    EXPECT_TRUE(names.insert(QStringLiteral("Konto Zwei")).second);
    EXPECT_EQ(names.size(), 2u);
}
} // namespace
