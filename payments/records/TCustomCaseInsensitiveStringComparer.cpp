/*
 * Compares, tests and hashes texts for dictionary keys, folding only the ASCII letters A to Z to
 * small letters. Compare and GetHashCode fold each UTF-16 unit by the same rule and keep the
 * length, so texts that are equal by Equals give equal hash codes. The hash lays the folded units
 * out as little-endian bytes and runs them through HashLittle, a 32-bit mix over 12-byte blocks
 * built on the Mix, Final and Word helpers below.
 */
#include "payments/records/TCustomCaseInsensitiveStringComparer.h"

#include <QVarLengthArray>

#include <algorithm>

namespace
{
char16_t FoldAsciiLetter(char16_t pChar)
{
    // One code unit goes in and one comes out, so folding never changes a text's length.
    return pChar >= u'A' && pChar <= u'Z' ? static_cast<char16_t>(pChar + (u'a' - u'A')) : pChar;
}

constexpr quint32 Rotate(quint32 pValue, int pBits)
{
    // pBits must lie between 1 and 31; every call here passes a constant from 4 to 25.
    return (pValue << pBits) | (pValue >> (32 - pBits));
}

void Mix(quint32& a, quint32& b, quint32& c)
{
    a -= c;
    a ^= Rotate(c, 4);
    c += b;
    b -= a;
    b ^= Rotate(a, 6);
    a += c;
    c -= b;
    c ^= Rotate(b, 8);
    b += a;
    a -= c;
    a ^= Rotate(c, 16);
    c += b;
    b -= a;
    b ^= Rotate(a, 19);
    a += c;
    c -= b;
    c ^= Rotate(b, 4);
    b += a;
}

void Final(quint32& a, quint32& b, quint32& c)
{
    c ^= b;
    c -= Rotate(b, 14);
    a ^= c;
    a -= Rotate(c, 11);
    b ^= a;
    b -= Rotate(a, 25);
    c ^= b;
    c -= Rotate(b, 16);
    a ^= c;
    a -= Rotate(c, 4);
    b ^= a;
    b -= Rotate(a, 14);
    c ^= b;
    c -= Rotate(b, 24);
}

// Four bytes as a little-endian number, whatever the machine's byte order and alignment.
quint32 Word(const quint8* pBytes)
{
    return quint32(pBytes[0]) | (quint32(pBytes[1]) << 8) | (quint32(pBytes[2]) << 16) |
           (quint32(pBytes[3]) << 24);
}
} // namespace

int TCustomCaseInsensitiveStringComparer::Compare(const QString& pLeft, const QString& pRight) const
{
    const qsizetype common = std::min(pLeft.size(), pRight.size());
    for (qsizetype i = 0; i < common; ++i)
    {
        // Returns the raw difference, not just -1 or 1. "Abc" against "abd" gives 99 - 100 = -1,
        // and "B" against "a" gives 98 - 97 = 1.
        const int difference =
            int(FoldAsciiLetter(pLeft[i].unicode())) - int(FoldAsciiLetter(pRight[i].unicode()));
        if (difference != 0)
            return difference;
    }
    // When all shared units are equal, the shorter text sorts first, so "ab" comes before "abc".
    return pLeft.size() < pRight.size() ? -1 : (pLeft.size() > pRight.size() ? 1 : 0);
}

bool TCustomCaseInsensitiveStringComparer::Equals(const QString& pLeft, const QString& pRight) const
{
    // Folding keeps lengths, so texts of different length can never be equal.
    if (pLeft.size() != pRight.size())
        return false;
    // Two texts sharing the same buffer are equal without a comparison.
    return pLeft.constData() == pRight.constData() || Compare(pLeft, pRight) == 0;
}

int TCustomCaseInsensitiveStringComparer::GetHashCode(const QString& pValue) const
{
    // The UTF-16 code units in little-endian order, as the text lies in memory on the platform
    // the hash codes were first made on.
    QVarLengthArray<quint8, 256> bytes(pValue.size() * 2);
    for (qsizetype i = 0; i < pValue.size(); ++i)
    {
        const char16_t unit = FoldAsciiLetter(pValue[i].unicode());
        bytes[i * 2] = static_cast<quint8>(unit & 0xFF);
        bytes[i * 2 + 1] = static_cast<quint8>(unit >> 8);
    }
    return static_cast<int>(HashLittle(bytes.constData(), std::size_t(bytes.size()), 0));
}

quint32 TCustomCaseInsensitiveStringComparer::HashLittle(const void* pKey, std::size_t pLength,
                                                         quint32 pInitValue)
{
    const auto* k = static_cast<const quint8*>(pKey);
    quint32 a = 0xdeadbeefu + static_cast<quint32>(pLength) + pInitValue;
    quint32 b = a;
    quint32 c = a;
    std::size_t length = pLength;
    // The test is strictly more than 12, so the last block always has 1 to 12 bytes. For example,
    // 24 bytes take one round here and then case 12 below.
    while (length > 12)
    {
        a += Word(k);
        b += Word(k + 4);
        c += Word(k + 8);
        Mix(a, b, c);
        length -= 12;
        k += 12;
    }
    // The last block of 1 to 12 bytes; missing high bytes count as zero.
    switch (length)
    {
    case 12:
        c += quint32(k[11]) << 24;
        [[fallthrough]];
    case 11:
        c += quint32(k[10]) << 16;
        [[fallthrough]];
    case 10:
        c += quint32(k[9]) << 8;
        [[fallthrough]];
    case 9:
        c += k[8];
        [[fallthrough]];
    case 8:
        b += quint32(k[7]) << 24;
        [[fallthrough]];
    case 7:
        b += quint32(k[6]) << 16;
        [[fallthrough]];
    case 6:
        b += quint32(k[5]) << 8;
        [[fallthrough]];
    case 5:
        b += k[4];
        [[fallthrough]];
    case 4:
        a += quint32(k[3]) << 24;
        [[fallthrough]];
    case 3:
        a += quint32(k[2]) << 16;
        [[fallthrough]];
    case 2:
        a += quint32(k[1]) << 8;
        [[fallthrough]];
    case 1:
        a += k[0];
        break;
    case 0:
        // For empty input, the start value is returned unmixed.
        return c;
    }
    Final(a, b, c);
    return c;
}
