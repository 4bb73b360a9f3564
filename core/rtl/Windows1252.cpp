#include "core/rtl/Windows1252.h"

#include "core/system/LargePages.h"

#include <QStringDecoder>

#include <cstring>

namespace
{
// 0x80 .. 0x9F; the unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own number.
constexpr char16_t HighBlock[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a code point, or -1 when the code page has none.
int ByteOf(char32_t pCodePoint)
{
    if (pCodePoint < 0x80 || (pCodePoint >= 0xA0 && pCodePoint <= 0xFF))
        return int(pCodePoint);
    for (int i = 0; i < 32; ++i)
        if (HighBlock[i] == pCodePoint)
            return 0x80 + i;
    return -1;
}
} // namespace

QString TWindows1252::Decode(QByteArrayView pBytes)
{
    QString text(pBytes.size(), Qt::Uninitialized);
    AdviseLargePages(text.data(), std::size_t(text.size()) * sizeof(QChar));
    Decode(pBytes, text.data());
    return text;
}

QChar* TWindows1252::Decode(QByteArrayView pBytes, QChar* pOut)
{
    // Latin-1 but for 0x80 .. 0x9F: the library's conversion, made for long texts, and then the
    // few characters of that block.
    QStringDecoder latin1(QStringConverter::Latin1);
    QChar* const end = latin1.appendToBuffer(pOut, pBytes);
    // Each byte is one character at the same place. The bytes of that block are rare in a text:
    // they are looked for eight at a time (a byte 100x xxxx: its top bit set, the next two clear),
    // and only a group that holds one is looked at character by character.
    const auto fix = [pOut](qsizetype pFrom, qsizetype pTo) {
        for (QChar* c = pOut + pFrom; c != pOut + pTo; ++c)
            if (const char16_t high = c->unicode() - 0x80; high < 0x20)
                *c = QChar(HighBlock[high]);
    };
    const qsizetype size = end - pOut;
    qsizetype group = 0;
    for (; group + 8 <= size; group += 8)
    {
        quint64 word = 0;
        std::memcpy(&word, pBytes.data() + group, sizeof word);
        if ((word & ~(word << 1) & ~(word << 2) & 0x8080808080808080ULL) != 0)
            fix(group, group + 8);
    }
    fix(group, size);
    return end;
}

QByteArray TWindows1252::Encode(QStringView pText)
{
    // No character takes more than one byte; surrogate pairs take one for two.
    QByteArray bytes(pText.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < pText.size(); ++i)
    {
        char32_t codePoint = pText[i].unicode();
        if (codePoint < 0x80)
        {
            *out++ = char(codePoint);
            continue;
        }
        if (QChar::isHighSurrogate(codePoint) && i + 1 < pText.size() &&
            pText[i + 1].isLowSurrogate())
        {
            codePoint = QChar::surrogateToUcs4(pText[i], pText[i + 1]);
            ++i;
        }
        const int byte = ByteOf(codePoint);
        *out++ = byte < 0 ? '?' : char(byte);
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

bool TWindows1252::CanEncode(char32_t pCodePoint)
{
    return ByteOf(pCodePoint) >= 0;
}
