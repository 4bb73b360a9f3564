#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The Windows-1252 code page, the "ANSI" encoding of texts that older files and other programs
// hand over. Latin-1 except for 0x80 .. 0x9F, which hold the euro sign, typographic quotes and a
// few letters; the five bytes unassigned there map to the control characters of the same number,
// so every byte sequence decodes and encodes back unchanged.
class TWindows1252
{
public:
    static QString Decode(QByteArrayView pBytes);
    // Into pOut, which has room for one character per byte; returns the end of the text.
    static QChar* Decode(QByteArrayView pBytes, QChar* pOut);
    // A character without a code becomes "?" (one per character, also outside the basic plane).
    static QByteArray Encode(QStringView pText);
    static bool CanEncode(char32_t pCodePoint);
};
