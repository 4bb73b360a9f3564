/*
 * Provides the shared text encodings that file code uses to turn text into bytes and back: UTF-8,
 * UTF-16 in both byte orders, and a Windows-1252 single-byte encoding that is reachable under two
 * names. Each accessor returns one function-local static object that lives for the whole process,
 * so callers can compare pointers to tell encodings apart. FromPreamble reads a leading byte-order
 * mark and reports its length, so readers can skip it before decoding.
 */
#include "core/files/TEncoding.h"

#include "core/files/TUTF8EncodingNoBOM.h"
#include "core/rtl/Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace
{
// One class serves both UTF-16 byte orders. The flag chooses the mark, the Qt converter and the
// reported class name.
class TUnicodeEncoding : public TEncoding
{
public:
    explicit TUnicodeEncoding(bool pBigEndian) : fBigEndian(pBigEndian) {}

    QByteArray GetPreamble() const override
    {
        // Little endian writes FF FE and big endian writes FE FF. These are the same marks
        // FromPreamble checks.
        return fBigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    }
    QByteArray GetBytes(QStringView pText) const override
    {
        QStringEncoder encoder(fBigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
        return encoder.encode(pText);
    }
    QString GetString(QByteArrayView pBytes) const override
    {
        // Stateless means that no partial code unit is held over from one GetString call to the
        // next, so each call decodes its bytes on their own.
        QStringDecoder decoder(fBigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                               QStringConverter::Flag::Stateless);
        return decoder.decode(pBytes);
    }
    QString ClassName() const override
    {
        return fBigEndian ? QStringLiteral("TBigEndianUnicodeEncoding")
                          : QStringLiteral("TUnicodeEncoding");
    }

private:
    bool fBigEndian;
};

// Shared by ANSI and ASCII. Both convert through Windows-1252 and differ only in the class name
// they report.
class TAnsiEncoding : public TEncoding
{
public:
    explicit TAnsiEncoding(QString pClassName) : fClassName(std::move(pClassName)) {}

    // A single-byte encoding has no byte-order mark, so writers put nothing in front of the text.
    QByteArray GetPreamble() const override { return {}; }
    QByteArray GetBytes(QStringView pText) const override { return TWindows1252::Encode(pText); }
    QString GetString(QByteArrayView pBytes) const override { return TWindows1252::Decode(pBytes); }
    QString ClassName() const override { return fClassName; }

private:
    QString fClassName;
};
} // namespace

QByteArray TUTF8Encoding::GetPreamble() const
{
    return QByteArray("\xEF\xBB\xBF", 3);
}

QByteArray TUTF8Encoding::GetBytes(QStringView pText) const
{
    return pText.toUtf8();
}

QString TUTF8Encoding::GetString(QByteArrayView pBytes) const
{
    return QString::fromUtf8(pBytes);
}

QString TUTF8Encoding::ClassName() const
{
    return QStringLiteral("TUTF8Encoding");
}

const TEncoding* TEncoding::UTF8()
{
    // A function-local static is built once on first use. The same address is returned to every
    // caller, and identity comparisons in the line reader depend on that.
    static const TUTF8Encoding instance;
    return &instance;
}

const TEncoding* TEncoding::Unicode()
{
    static const TUnicodeEncoding instance(false);
    return &instance;
}

const TEncoding* TEncoding::BigEndianUnicode()
{
    static const TUnicodeEncoding instance(true);
    return &instance;
}

const TEncoding* TEncoding::ANSI()
{
    // ANSI and ASCII are separate objects with the same conversion. Only ASCII is accepted by the
    // stream's ReadLine.
    static const TAnsiEncoding instance(QStringLiteral("TMBCSEncoding"));
    return &instance;
}

const TEncoding* TEncoding::ASCII()
{
    static const TAnsiEncoding instance(QStringLiteral("TASCIIEncoding"));
    return &instance;
}

// The UTF-8 mark is tested first. The two UTF-16 marks cannot both match, because their first
// bytes differ. For example, bytes EF BB BF 41 return UTF8 with a length of 3, and FF FE 41 00
// return Unicode with a length of 2.
const TEncoding* TEncoding::FromPreamble(QByteArrayView pBytes, int& pPreambleLength)
{
    if (pBytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)))
    {
        pPreambleLength = 3;
        return UTF8();
    }
    if (pBytes.startsWith(QByteArrayView("\xFF\xFE", 2)))
    {
        pPreambleLength = 2;
        return Unicode();
    }
    if (pBytes.startsWith(QByteArrayView("\xFE\xFF", 2)))
    {
        pPreambleLength = 2;
        return BigEndianUnicode();
    }
    // The length is set even when nothing matches, so callers can seek to it unconditionally.
    pPreambleLength = 0;
    return nullptr;
}

// A free function, not a TEncoding member, that hands out one shared TUTF8EncodingNoBOM in the
// same way as the accessors above.
const TEncoding* UTF8EncodingNoBOM()
{
    static const TUTF8EncodingNoBOM instance;
    return &instance;
}
