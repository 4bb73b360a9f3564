// The text search of TSystem: finds a text in a file or stream, read as the byte-order mark says,
// block by block with Horspool's skip table.
#include "core/utils/TSystem.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/rtl/Windows1252.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
enum class TDataKind
{
    Ansi,      // Windows-1252, one byte a character
    Utf8Ascii, // UTF-8 searched for an ASCII text: every byte stands for itself
    Utf8,      // UTF-8 searched for other text: decoded
    Utf16LE,   //
    Utf16BE
};

// A block decoded into 16-bit units, with the byte offset of each unit within the block.
struct TUnits
{
    QString Text;
    std::vector<qint64> Offsets; // empty: unit i starts at byte i times the unit width
    int UnitWidth = 1;

    qint64 ByteOffset(qsizetype pIndex) const
    {
        return Offsets.empty() ? qint64(pIndex) * UnitWidth : Offsets[size_t(pIndex)];
    }
};

// Decodes UTF-8 by hand to keep the byte offset of every unit; a broken sequence gives U+FFFD
// for its first byte, so a block that ends inside a character costs only that character.
void DecodeUtf8(QByteArrayView pBytes, TUnits& pUnits)
{
    pUnits.Text.reserve(pBytes.size());
    pUnits.Offsets.reserve(size_t(pBytes.size()));
    const auto* data = reinterpret_cast<const uchar*>(pBytes.data());
    const qsizetype size = pBytes.size();
    qsizetype i = 0;
    while (i < size)
    {
        const uchar lead = data[i];
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        char32_t codePoint = length == 1   ? lead
                             : length == 2 ? lead & 0x1F
                             : length == 3 ? lead & 0x0F
                                           : lead & 0x07;
        for (int k = 1; k < length; ++k)
        {
            if (i + k >= size || (data[i + k] & 0xC0) != 0x80)
            {
                length = 0;
                break;
            }
            codePoint = (codePoint << 6) | (data[i + k] & 0x3F);
        }
        if (length == 0)
        {
            pUnits.Text.append(QChar(QChar::ReplacementCharacter));
            pUnits.Offsets.push_back(i);
            ++i;
            continue;
        }
        const QString unit = QString::fromUcs4(&codePoint, 1);
        for (const QChar c : unit)
        {
            pUnits.Text.append(c);
            pUnits.Offsets.push_back(i);
        }
        i += length;
    }
}

TUnits Decode(QByteArrayView pBytes, TDataKind pKind)
{
    TUnits result;
    switch (pKind)
    {
    case TDataKind::Ansi:
        result.Text = TWindows1252::Decode(pBytes);
        break;
    case TDataKind::Utf8Ascii:
        result.Text = QString::fromLatin1(pBytes);
        break;
    case TDataKind::Utf8:
        DecodeUtf8(pBytes, result);
        break;
    case TDataKind::Utf16LE:
    case TDataKind::Utf16BE: {
        result.UnitWidth = 2;
        const auto* data = reinterpret_cast<const uchar*>(pBytes.data());
        const qsizetype count = pBytes.size() / 2;
        result.Text.resize(count);
        QChar* out = result.Text.data();
        for (qsizetype i = 0; i < count; ++i)
        {
            const uchar first = data[2 * i];
            const uchar second = data[2 * i + 1];
            out[i] = pKind == TDataKind::Utf16LE ? QChar(char16_t(first | (second << 8)))
                                                 : QChar(char16_t((first << 8) | second));
        }
        break;
    }
    }
    return result;
}

// One unit to one unit, as the system's linguistic upper-casing does, so positions stay put.
void ToUpper(QString& pText)
{
    QChar* data = pText.data();
    for (qsizetype i = 0; i < pText.size(); ++i)
        data[i] = data[i].toUpper();
}

// Horspool: the shift for every unit; the last unit of the pattern keeps the full length.
std::vector<quint32> SkipTable(const QString& pPattern)
{
    const auto length = quint32(pPattern.size());
    std::vector<quint32> skip(65536, length);
    for (quint32 j = 1; j < length; ++j)
    {
        const QChar c = pPattern.at(j - 1);
        skip[c.toLower().unicode()] = length - j;
        skip[c.toUpper().unicode()] = length - j;
    }
    return skip;
}

qsizetype FindIn(const QString& pData, const QString& pPattern, const std::vector<quint32>& pSkip)
{
    const qsizetype m = pPattern.size();
    const qsizetype n = pData.size();
    const QChar* data = pData.constData();
    const QChar* pattern = pPattern.constData();
    qsizetype p = 0;
    while (p + m <= n)
    {
        qsizetype k = m - 1;
        while (k >= 0 && data[p + k] == pattern[k])
            --k;
        if (k < 0)
            return p;
        p += pSkip[data[p + m - 1].unicode()];
    }
    return -1;
}

// pRead gives up to pLength bytes from pOffset; fewer at the end; an error raises nothing but
// gives an empty array together with pFailed.
using TReader = std::function<QByteArray(qint64 pOffset, qint64 pLength, bool& pFailed)>;

TDataKind KindOf(QByteArrayView pStart, const QString& pPattern, qint64& pDataStart)
{
    // Shorter data is padded with "A", which is no mark.
    QByteArray head = pStart.first(qMin<qsizetype>(4, pStart.size())).toByteArray();
    head.append(QByteArray(4 - head.size(), 'A'));
    const auto byte = [&](int pIndex) { return uchar(head.at(pIndex)); };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
    {
        pDataStart = 3;
        return TSystem::ContainsOnlyAsciiCharacters(pPattern) ? TDataKind::Utf8Ascii
                                                              : TDataKind::Utf8;
    }
    if (byte(0) == 0xFF && byte(1) == 0xFE)
    {
        pDataStart = 2;
        return TDataKind::Utf16LE;
    }
    if (byte(0) == 0xFE && byte(1) == 0xFF)
    {
        pDataStart = 2;
        return TDataKind::Utf16BE;
    }
    pDataStart = 0;
    return TDataKind::Ansi;
}

// Searches data of a known kind from byte pPosition on, block by block.
qint64 SearchKind(const QString& pPattern, const TReader& pRead, TDataKind pKind, qint64 pPosition,
                  bool pIgnoreCase, qint64 pBlockSize)
{
    if (pPattern.isEmpty())
        return 0;
    // A block must hold more than the pattern, or the overlap would never move on.
    const qint64 blockSize = std::max<qint64>(pBlockSize, 4 * (pPattern.size() + 1));
    QString pattern = pPattern;
    if (pIgnoreCase)
        ToUpper(pattern);
    const std::vector<quint32> skip = SkipTable(pattern);
    const qsizetype m = pattern.size();
    qint64 position = pPosition;
    bool failed = false;
    for (;;)
    {
        const QByteArray block = pRead(position, blockSize, failed);
        if (failed || block.isEmpty())
            return -1;
        TUnits units = Decode(block, pKind);
        if (pIgnoreCase)
            ToUpper(units.Text);
        const qsizetype found = FindIn(units.Text, pattern, skip);
        if (found >= 0)
            return position + units.ByteOffset(found);
        if (block.size() < blockSize || units.Text.size() <= m)
            return -1;
        // The next block begins m units before the end of this one, so that a match across
        // the seam is found.
        qint64 next = units.ByteOffset(units.Text.size() - m);
        // A character cut by the end of the block is read again whole.
        if (pKind == TDataKind::Utf8)
        {
            while (next > 0 && (uchar(block.at(next)) & 0xC0) == 0x80)
                --next;
        }
        position += std::max<qint64>(next, 1);
    }
}

qint64 SearchBlocks(const QString& pPattern, const TReader& pRead, bool pIgnoreCase, bool pMapped,
                    qint64 pBlockSize, bool* pNeedsStream = nullptr)
{
    if (pPattern.isEmpty())
        return 0;
    bool failed = false;
    qint64 position = 0;
    const TDataKind kind = KindOf(pRead(0, 4, failed), pPattern, position);
    if (failed)
        return -1;
    // A decoded UTF-8 search is never run on a mapping, as the reading side says.
    if (pMapped && kind == TDataKind::Utf8 && pNeedsStream)
    {
        *pNeedsStream = true;
        return -1;
    }
    return SearchKind(pPattern, pRead, kind, position, pIgnoreCase, pBlockSize);
}

TReader StreamReader(QIODevice& pStream)
{
    const qint64 origin = pStream.pos();
    return [&pStream, origin](qint64 pOffset, qint64 pLength, bool& pFailed) {
        pFailed = !pStream.seek(origin + pOffset);
        if (pFailed)
            return QByteArray();
        QByteArray result = pStream.read(pLength);
        pFailed = result.isEmpty() && pStream.bytesAvailable() > 0;
        return result;
    };
}
} // namespace

qint64 TSystem::Search(const QString& pPattern, const QString& pFileName, TOpenMode pOpenMode,
                       bool pIgnoreCase, qint64 pBlockSize)
{
    if (pPattern.isEmpty())
        return 0;
    QFile file(ApiPath(pFileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError::CreateWithPath(
            FileExists(pFileName) ? WinError::cAccessDenied : WinError::cFileNotFound, pFileName);
    if (pOpenMode == omMMFile && file.size() > 0)
    {
        if (const uchar* mapped = file.map(0, file.size()))
        {
            const qint64 size = file.size();
            bool needsStream = false;
            const qint64 result = SearchBlocks(
                pPattern,
                [mapped, size](qint64 pOffset, qint64 pLength, bool& pFailed) {
                    pFailed = false;
                    const qint64 length = qBound<qint64>(0, size - pOffset, pLength);
                    return QByteArray::fromRawData(reinterpret_cast<const char*>(mapped) + pOffset,
                                                   qsizetype(length));
                },
                pIgnoreCase, true, pBlockSize, &needsStream);
            file.unmap(const_cast<uchar*>(mapped));
            if (!needsStream)
                return result;
        }
    }
    return Search(pPattern, file, pIgnoreCase, pBlockSize);
}

qint64 TSystem::Search(const QString& pPattern, QIODevice& pStream, bool pIgnoreCase,
                       qint64 pBlockSize)
{
    if (pPattern.isEmpty())
        return 0;
    return SearchBlocks(pPattern, StreamReader(pStream), pIgnoreCase, false, pBlockSize);
}

qint64 TSystem::SearchAnsi(const QString& pPattern, QIODevice& pStream, bool pIgnoreCase,
                           qint64 pBlockSize)
{
    return SearchKind(pPattern, StreamReader(pStream), TDataKind::Ansi, 0, pIgnoreCase, pBlockSize);
}

qint64 TSystem::SearchUTF16(const QString& pPattern, QIODevice& pStream, bool pBigEndian,
                            bool pIgnoreCase, qint64 pBlockSize)
{
    return SearchKind(pPattern, StreamReader(pStream),
                      pBigEndian ? TDataKind::Utf16BE : TDataKind::Utf16LE, 0, pIgnoreCase,
                      pBlockSize);
}

qint64 TSystem::SearchUTF8(const QString& pPattern, QIODevice& pStream, bool pIgnoreCase,
                           qint64 pBlockSize)
{
    return SearchKind(pPattern, StreamReader(pStream),
                      ContainsOnlyAsciiCharacters(pPattern) ? TDataKind::Utf8Ascii
                                                            : TDataKind::Utf8,
                      0, pIgnoreCase, pBlockSize);
}
