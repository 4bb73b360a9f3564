#include "files/import/TCSVFileImporter.h"

#include "core/files/EStreamError.h"
#include "core/files/Files.h"
#include "core/files/TEncoding.h"
#include "core/files/TQuorFileStream.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/Windows1252.h"
#include "core/system/LargePages.h"
#include "files/import/EImportException.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportValues.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The place of pChar in pText from pFrom on, or -1: the fields of every line are looked up with
// it, and the library's search costs more than a plain walk over a few characters.
qsizetype IndexOf(QStringView pText, QChar pChar, qsizetype pFrom)
{
    const char16_t* const chars = pText.utf16();
    const char16_t wanted = pChar.unicode();
    for (qsizetype i = pFrom; i < pText.size(); ++i)
        if (chars[i] == wanted)
            return i;
    return -1;
}

// Blanks and control characters around a line go, except the separator itself: a TAB-separated
// line that starts with an empty field keeps that field.
QStringView TrimLine(QStringView pLine, QChar pSeparator)
{
    qsizetype start = 0;
    qsizetype end = pLine.size();
    while (start < end && pLine.at(start) <= u' ' && pLine.at(start) != pSeparator)
        ++start;
    while (end > start && pLine.at(end - 1) <= u' ' && pLine.at(end - 1) != pSeparator)
        --end;
    return pLine.sliced(start, end - start);
}

// How many of the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF), or -1 when they are not: a sequence cut by the end of the bytes is left for the
// bytes that follow. Checked before decoding, so that an ANSI file is decoded once, not first as
// UTF-8 full of errors.
qsizetype WellFormedUtf8(QByteArrayView pBytes)
{
    const auto* const begin = reinterpret_cast<const uchar*>(pBytes.data());
    const auto* byte = begin;
    const auto* end = byte + pBytes.size();
    while (byte < end)
    {
        const uchar lead = *byte;
        if (lead < 0x80)
        {
            ++byte;
            continue;
        }
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        else
            return -1;
        const int available = int(std::min<qsizetype>(length, end - byte));
        if (available > 1 && (byte[1] < low || byte[1] > high))
            return -1;
        for (int i = 2; i < available; ++i)
            if (byte[i] < 0x80 || byte[i] > 0xBF)
                return -1;
        if (available < length)
            return byte - begin;
        byte += length;
    }
    return pBytes.size();
}
} // namespace

TCSVFileImporter::TTextKind TCSVFileImporter::KindOf(const TEncoding* pMark, bool pUtf8)
{
    // Files without a mark come from programs that write either UTF-8 or the ANSI code page;
    // text that is valid UTF-8 is practically never meant as Windows-1252.
    if (!pMark)
        return pUtf8 ? TTextKind::Utf8 : TTextKind::Ansi;
    return pMark == TEncoding::UTF8()      ? TTextKind::Utf8WithMark
           : pMark == TEncoding::Unicode() ? TTextKind::Utf16LE
                                           : TTextKind::Utf16BE;
}

QString TCSVFileImporter::DecodeText(const QByteArray& pBytes)
{
    int preamble = 0;
    const TEncoding* mark = TEncoding::FromPreamble(pBytes, preamble);
    QString text;
    DecodePiece(KindOf(mark, !mark && WellFormedUtf8(pBytes) == pBytes.size()),
                QByteArrayView(pBytes).sliced(preamble), true, text);
    return text;
}

void TCSVFileImporter::DecodePiece(TTextKind pKind, QByteArrayView pBytes, bool pAtStart,
                                   QString& pText)
{
    // The text's first piece is decoded as the whole text would be; a byte-order mark after the
    // file's own is dropped there.
    if (pAtStart && pKind != TTextKind::Utf8 && pKind != TTextKind::Ansi)
    {
        pText = (pKind == TTextKind::Utf8WithMark ? TEncoding::UTF8()
                 : pKind == TTextKind::Utf16LE    ? TEncoding::Unicode()
                                                  : TEncoding::BigEndianUnicode())
                    ->GetString(pBytes);
        return;
    }
    // Any other piece begins after a line break, where every decoder starts afresh, and keeps a
    // byte-order mark at its start as the character it is there. No character takes more UTF-16
    // units than it has bytes; the memory of pText is used again where it is large enough.
    pText.resize(pBytes.size());
    QChar* const out = pText.data();
    AdviseLargePages(out, std::size_t(pText.size()) * sizeof(QChar));
    QChar* end = out;
    const auto midText =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    switch (pKind)
    {
    case TTextKind::Utf8:
        end = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
                  .appendToBuffer(out, pBytes);
        break;
    case TTextKind::Utf8WithMark:
        end = QStringDecoder(QStringConverter::Utf8, midText).appendToBuffer(out, pBytes);
        break;
    case TTextKind::Utf16LE:
    case TTextKind::Utf16BE:
        // An odd last byte is one replacement character, as in the whole text.
        end = QStringDecoder(pKind == TTextKind::Utf16LE ? QStringConverter::Utf16LE
                                                         : QStringConverter::Utf16BE,
                             midText)
                  .appendToBuffer(out, pBytes.first(pBytes.size() & ~qsizetype(1)));
        if (pBytes.size() % 2)
            *end++ = QChar(QChar::ReplacementCharacter);
        break;
    case TTextKind::Ansi:
        end = TWindows1252::Decode(pBytes, out);
        break;
    }
    pText.truncate(end - out);
}

namespace
{
// Removes one pair of enclosing quotes and undoubles the quotes inside.
QString Dequote(const QString& pField)
{
    if (pField.size() < 2 || !pField.startsWith(u'"') || !pField.endsWith(u'"'))
        return pField;
    QString inner = pField.mid(1, pField.size() - 2);
    return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}
} // namespace

QStringList TCSVFileImporter::SplitLine(QStringView pLine, QChar pSeparator)
{
    QStringList fields;
    fields.reserve(16);
    const qsizetype size = pLine.size();
    qsizetype i = 0;
    while (true)
    {
        if (i < size && pLine.at(i) == u'"' && pSeparator != u'"')
        {
            // A field that opens with a quote is read character by character: separators and
            // line breaks inside the quotes belong to it, a doubled quote stands for one, and
            // what follows the closing quote up to the separator is kept as it stands.
            QString field;
            bool inQuotes = true;
            for (++i; i < size; ++i)
            {
                const QChar c = pLine.at(i);
                if (inQuotes)
                {
                    if (c != u'"')
                        field += c;
                    else if (i + 1 < size && pLine.at(i + 1) == u'"')
                    {
                        field += c;
                        ++i;
                    }
                    else
                        inQuotes = false;
                    continue;
                }
                if (c == pSeparator)
                    break;
                field += c;
            }
            if (field == QStringLiteral("\"\""))
                field.clear();
            else if (field.startsWith(u'"'))
                field = Dequote(field);
            fields << field;
        }
        else
        {
            // Any other field is the text up to the next separator, quotes included.
            qsizetype end = IndexOf(pLine, pSeparator, i);
            if (end < 0)
                end = size;
            fields << pLine.sliced(i, end - i).toString();
            i = end;
        }
        if (i >= size)
            break;
        ++i; // past the separator
    }
    return fields;
}

QStringView TCSVFileImporter::FieldOf(QStringView pLine, QChar pSeparator, int pIndex,
                                      QString& pScratch)
{
    const qsizetype size = pLine.size();
    qsizetype i = 0;
    for (int field = 0;; ++field)
    {
        // A quoted field before the one asked for is read by the full rules.
        if (i < size && pLine.at(i) == u'"' && pSeparator != u'"')
        {
            pScratch = SplitLine(pLine, pSeparator).value(pIndex);
            return pScratch;
        }
        qsizetype end = IndexOf(pLine, pSeparator, i);
        if (end < 0)
            end = size;
        if (field == pIndex)
            return pLine.sliced(i, end - i);
        if (end >= size)
            return {};
        i = end + 1;
    }
}

namespace
{
[[noreturn]] void RefuseLongLine(const QString& pPath, int pRow)
{
    throw EImportException(QStringLiteral("Die Datei \"%1\" enthält in Zeile %2 mehr als 1.048.576 "
                                          "Zeichen. So lange Zeilen kann keine Buchung aufnehmen; "
                                          "die Datei wurde nicht importiert.")
                               .arg(pPath)
                               .arg(pRow));
}

// How much of a file's start is looked at for bytes no text has.
constexpr qint64 cBinaryProbe = 64 * 1024;

[[noreturn]] void RefuseBinaryFile(const QString& pPath)
{
    throw EImportException(
        QStringLiteral("Die Datei \"%1\" ist keine Text- bzw. CSV-Datei: Sie enthält "
                       "Binärdaten, wie sie z. B. in Bildern, Archiven, Excel-Arbeitsmappen "
                       "oder Programmen stehen. Die Datei wurde nicht importiert.\r\n\r\nBitte "
                       "wählen Sie eine CSV-Datei, z. B. eine Tabelle, die Sie in Ihrem "
                       "Tabellenprogramm als \"CSV (Trennzeichen-getrennt)\" gespeichert haben.")
            .arg(pPath));
}

[[noreturn]] void RefuseLongField(const QString& pPath, int pRow)
{
    throw EImportException(
        QStringLiteral("Die Datei \"%1\" enthält in Zeile %2 ein Feld mit mehr als "
                       "32.767 Zeichen. So lange Werte kann keine Buchung "
                       "aufnehmen; die Datei wurde nicht importiert.")
            .arg(pPath)
            .arg(pRow));
}

bool IsUtf16(QByteArrayView pBytes)
{
    return pBytes.startsWith("\xff\xfe") || pBytes.startsWith("\xfe\xff");
}

// The head of the file for a preview: the lines up to the title row.
QByteArray ReadHead(TQuorFileStream& pStream, int pSkip)
{
    // Enough lines for the rows to skip and the one after them, cut after a line break, so that
    // no character is cut in two; a file in UTF-16 is read whole, as its line breaks are two
    // bytes.
    constexpr qint64 cChunk = 64 * 1024;
    QByteArray bytes;
    qsizetype feeds = 0;
    qsizetype returns = 0;
    while (bytes.size() < TFileImporter::cMaxFileSize)
    {
        const qsizetype start = bytes.size();
        bytes.resize(start + cChunk);
        const qint64 read = pStream.Read(bytes.data() + start, cChunk);
        bytes.resize(start + qsizetype(std::max<qint64>(read, 0)));
        if (read <= 0)
            return bytes;
        if (IsUtf16(bytes))
            continue;
        // Lines end in LF, CR LF or CR alone.
        feeds += QByteArrayView(bytes).sliced(start).count('\n');
        returns += QByteArrayView(bytes).sliced(start).count('\r');
        if (std::max(feeds, returns) > pSkip)
            break;
    }
    const qsizetype cut = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
    if (cut >= 0 && !IsUtf16(bytes))
        bytes.truncate(cut + 1);
    return bytes;
}

constexpr qsizetype cMaxLineBytes = 4 * TCSVFileImporter::cMaxLineLength;

// The checks of a file's bytes before any of them is decoded, piece by piece: no stretch
// without a line break is longer than a record may be (no character takes more than four bytes),
// and whether they are UTF-8.
class TByteCheck
{
public:
    TByteCheck(const QString& pPath, bool pLines, bool pUtf8)
        : fPath(pPath), fLines(pLines), fUtf8Open(pUtf8)
    {}

    // Whatever follows cannot change the outcome.
    bool Done() const { return !fLines && !fUtf8Open; }
    bool Utf8() const { return fUtf8; }

    void Feed(QByteArrayView pBytes, bool pAtEnd)
    {
        if (fLines)
            CheckLines(pBytes);
        if (!fUtf8Open)
            return;
        // A sequence cut by the piece's end is checked with the bytes that follow.
        QByteArray joined;
        QByteArrayView bytes = pBytes;
        if (!fCarry.isEmpty())
        {
            joined = fCarry + pBytes.toByteArray();
            bytes = joined;
        }
        const qsizetype wellFormed = WellFormedUtf8(bytes);
        fCarry = wellFormed < 0 ? QByteArray() : bytes.sliced(wellFormed).toByteArray();
        if (wellFormed < 0 || (pAtEnd && !fCarry.isEmpty()))
        {
            fUtf8 = false;
            fUtf8Open = false;
        }
        else if (pAtEnd)
            fUtf8Open = false;
    }

private:
    void CheckLines(QByteArrayView pBytes)
    {
        // From one line break to the next, each found by the library's search.
        const char* const end = pBytes.data() + pBytes.size();
        const auto next = [end](const char* pFrom, char pBreak) {
            const void* found = std::memchr(pFrom, pBreak, std::size_t(end - pFrom));
            return found ? static_cast<const char*>(found) : end;
        };
        const char* at = pBytes.data();
        const char* feed = next(at, '\n');
        const char* ret = next(at, '\r');
        while (true)
        {
            const char* const lineBreak = std::min(feed, ret);
            const qint64 run = lineBreak - at;
            if (fLineBytes + run > cMaxLineBytes)
                RefuseLongLine(fPath, fRow);
            fLineBytes += run;
            if (run > 0)
                fLast = lineBreak[-1];
            if (lineBreak == end)
                return;
            // Lines end in LF, CR LF or CR alone.
            if (!(*lineBreak == '\n' && fLast == '\r'))
                ++fRow;
            fLineBytes = 0;
            fLast = *lineBreak;
            at = lineBreak + 1;
            if (feed < at)
                feed = next(at, '\n');
            if (ret < at)
                ret = next(at, '\r');
        }
    }

    const QString& fPath;
    bool fLines;
    bool fUtf8Open;
    bool fUtf8 = true;
    QByteArray fCarry;
    int fRow = 1;
    qint64 fLineBytes = 0;
    char fLast = 0;
};

// How many bytes of pBytes (the text from a line's start on, in pUnit-byte code units of the
// given order) end with a line break that may end a piece: the last LF, or the last CR whose
// next unit is there (a CR LF is never parted); 0 when there is none.
qsizetype PieceEnd(QByteArrayView pBytes, int pUnit, bool pBigEndian)
{
    const auto* const data = reinterpret_cast<const uchar*>(pBytes.data());
    const qsizetype units = pBytes.size() / pUnit;
    for (qsizetype k = units - 1; k >= 0; --k)
    {
        const uchar* unit = data + k * pUnit;
        const char16_t code = pUnit == 1   ? unit[0]
                              : pBigEndian ? char16_t(unit[0] << 8 | unit[1])
                                           : char16_t(unit[1] << 8 | unit[0]);
        if (code == u'\n' || (code == u'\r' && (k + 2) * pUnit <= pBytes.size()))
            return (k + 1) * pUnit;
    }
    return 0;
}

[[noreturn]] void RefuseChangedFile(const QString& pPath)
{
    throw EImportException(QStringLiteral("Die Datei \"%1\" wurde geändert, während sie gelesen "
                                          "wurde; die Datei wurde nicht importiert. Bitte den "
                                          "Import wiederholen.")
                               .arg(pPath));
}

// Size and time of the last change of an open file.
std::pair<qint64, qint64> FileState(int pHandle)
{
    struct stat status
    {
    };
    if (::fstat(pHandle, &status) != 0)
        return {-1, 0};
    return {qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}
} // namespace

// Reads the records of the file's text piece by piece: a line break inside a quoted field
// belongs to the field. What it keeps of a record is its place in its block's text; a block ends
// where a piece ends between two records.
class TCSVFileImporter::TScanner
{
public:
    TScanner(const QString& pPath, QChar pSeparator, int pFirstKept, int pStopAfter,
             qint64 pTextStart, QList<TRecord>& pRecords, QList<TBlock>& pBlocks)
        : fPath(pPath), fSeparator(pSeparator.unicode()), fFirstKept(pFirstKept),
          fStopAfter(pStopAfter), fBlockByteStart(pTextStart), fRecords(pRecords), fBlocks(pBlocks)
    {
        // Which ASCII characters are ordinary; any other character is, unless it separates
        // fields.
        fOrdinaryASCII.fill(true);
        for (const char16_t special : {u'\0', u'\r', u'\n', u'"'})
            fOrdinaryASCII[special] = false;
        if (fSeparator < fOrdinaryASCII.size())
            fOrdinaryASCII[fSeparator] = false;
    }

    int Count() const { return fCount; }
    int Row() const { return fRow; }

    // Called with the text of each record kept, as it lies in the file (a broken record with its
    // line breaks as they are), while the text is read.
    using TRecordEvent = std::function<void(QStringView pRecord, bool pBroken, int pRow)>;
    void SetOnRecord(TRecordEvent pOnRecord) { fOnRecord = std::move(pOnRecord); }

    // Reads the text of the file's bytes up to pByteEnd, which ends after a line break unless it
    // is the file's last piece. Returns false when a preview has read all the records it needs.
    bool Feed(QStringView pText, qint64 pByteEnd)
    {
        const qsizetype size = pText.size();
        const char16_t* const chars = pText.utf16();
        const qint64 base = fBase;
        fPiece = pText;
        fPieceBase = base;
        for (qsizetype i = 0; i < size; ++i)
        {
            // A run of characters that are no line break, quote, separator or binary zero only
            // counts: the first place of it where the field or the record grows too long is
            // found at once, as the walk character by character would find it.
            if (Ordinary(chars[i]))
            {
                const qsizetype run = EndOfRun(chars, i + 1, size);
                const qint64 fieldTooLong = std::max(base + i, fFieldStart + cMaxFieldLength);
                const qint64 lineTooLong = std::max(base + i, fRecordStart + cMaxLineLength);
                if (fieldTooLong < base + run && fieldTooLong <= lineTooLong)
                    RefuseLongField(fPath, fRecordRow);
                if (lineTooLong < base + run)
                    RefuseLongLine(fPath, fRecordRow);
                fColumn += int(run - i);
                fAtFieldStart = false;
                i = run;
                if (i >= size)
                    break;
            }
            const char16_t c = chars[i];
            ++fColumn;
            if (c == 0)
                throw EImportException(QStringLiteral("Die Datei \"%1\" ist keine Textdatei: "
                                                      "Zeile %2, Spalte %3 enthält ein "
                                                      "Binärzeichen.")
                                           .arg(fPath)
                                           .arg(fRow)
                                           .arg(fColumn));
            if (c == u'\r' || c == u'\n')
            {
                const qint64 lineEnd = base + i;
                // A piece never ends between the two.
                if (c == u'\r' && i + 1 < size && chars[i + 1] == u'\n')
                    ++i;
                ++fRow;
                fColumn = 0;
                if (fInQuotes)
                {
                    fBroken = true;
                    fPartStart = base + i + 1;
                    continue;
                }
                AddRecord(lineEnd);
                fPartStart = base + i + 1;
                fRecordStart = fPartStart;
                fFieldStart = fPartStart;
                fRecordRow = fRow;
                fAtFieldStart = true;
                // A preview needs the lines up to the title row only.
                if (fStopAfter > 0 && fCount >= fStopAfter)
                {
                    fBase = base + size;
                    CloseBlock(pByteEnd);
                    return false;
                }
                continue;
            }
            if (c == u'"' && (fInQuotes || fAtFieldStart))
                fInQuotes = !fInQuotes;
            fAtFieldStart = c == fSeparator;
            if (fAtFieldStart && !fInQuotes)
                fFieldStart = base + i + 1;
            // No booking holds such texts; refused here, before they are split and checked.
            else if (base + i - fFieldStart >= cMaxFieldLength)
                RefuseLongField(fPath, fRecordRow);
            if (base + i - fRecordStart >= cMaxLineLength)
                RefuseLongLine(fPath, fRecordRow);
        }
        fBase = base + size;
        // A record that goes on in the next piece: its text so far.
        if (fOnRecord && fRecordStart < fBase)
        {
            if (fRecordStart >= base)
                fCarry = pText.sliced(fRecordStart - base).toString();
            else
                fCarry += pText;
            fCarryEnd = fBase;
        }
        if (fRecordStart == fBase)
            CloseBlock(pByteEnd);
        return true;
    }

    // At the end of the file, which ends at pByteEnd.
    void Finish(qint64 pByteEnd)
    {
        // A quote that is never closed would swallow the rest of the file into one field.
        if (fInQuotes)
            throw EImportException(QStringLiteral("Die Datei \"%1\" enthält in Zeile %2 ein "
                                                  "Anführungszeichen, das nicht geschlossen "
                                                  "wird.")
                                       .arg(fPath)
                                       .arg(fRecordRow));
        if (fBroken || fPartStart < fBase)
            AddRecord(fBase);
        CloseBlock(pByteEnd);
    }

private:
    bool Ordinary(char16_t pChar) const
    {
        return pChar < 128 ? fOrdinaryASCII[pChar] : pChar != fSeparator;
    }

    // The place of the first character from pFrom on that is not ordinary, or pSize. Eight
    // characters are compared at once with the five that are not (binary zero, CR, LF, quote and
    // the separator): most fields are a few of them long.
    qsizetype EndOfRun(const char16_t* pChars, qsizetype pFrom, qsizetype pSize) const
    {
        qsizetype i = pFrom;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i cr = _mm_set1_epi16(short(u'\r'));
        const __m128i lf = _mm_set1_epi16(short(u'\n'));
        const __m128i quote = _mm_set1_epi16(short(u'"'));
        const __m128i separator = _mm_set1_epi16(short(fSeparator));
        for (; i + 8 <= pSize; i += 8)
        {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pChars + i));
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, zero), _mm_cmpeq_epi16(chars, cr)),
                             _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, lf),
                                                       _mm_cmpeq_epi16(chars, quote)),
                                          _mm_cmpeq_epi16(chars, separator)));
            if (const int mask = _mm_movemask_epi8(special); mask != 0)
                return i + __builtin_ctz(unsigned(mask)) / 2;
        }
#endif
        while (i < pSize && Ordinary(pChars[i]))
            ++i;
        return i;
    }

    void AddRecord(qint64 pEnd)
    {
        if (fCount++ >= fFirstKept)
        {
            fRecords.append({qint32(fRecordStart - fBlockCharStart), qint32(pEnd - fRecordStart),
                             fRecordRow, fBroken});
            if (fOnRecord)
                fOnRecord(RecordText(pEnd), fBroken, fRecordRow);
        }
        fBroken = false;
    }

    // The text of the record that ends at pEnd in the piece being read.
    QStringView RecordText(qint64 pEnd)
    {
        if (fRecordStart >= fPieceBase)
            return fPiece.sliced(fRecordStart - fPieceBase, pEnd - fRecordStart);
        if (pEnd > fCarryEnd)
        {
            fCarry += fPiece.sliced(fCarryEnd - fPieceBase, pEnd - fCarryEnd);
            fCarryEnd = pEnd;
        }
        return QStringView(fCarry).first(pEnd - fRecordStart);
    }

    void CloseBlock(qint64 pByteEnd)
    {
        if (fRecords.size() > fBlockFirstRecord)
            fBlocks.append(
                {fBlockByteStart, pByteEnd, qsizetype(fBase - fBlockCharStart), fBlockFirstRecord});
        fBlockByteStart = pByteEnd;
        fBlockCharStart = fBase;
        fBlockFirstRecord = int(fRecords.size());
    }

    const QString& fPath;
    const char16_t fSeparator;
    const int fFirstKept;
    const int fStopAfter;
    std::array<bool, 128> fOrdinaryASCII;
    // Places are counted in characters of the whole text.
    qint64 fBase = 0;
    qint64 fPartStart = 0;
    qint64 fRecordStart = 0;
    qint64 fFieldStart = 0;
    int fRow = 1;
    int fRecordRow = 1;
    int fColumn = 0;
    int fCount = 0;
    bool fInQuotes = false;
    bool fAtFieldStart = true;
    bool fBroken = false;
    qint64 fBlockByteStart;
    qint64 fBlockCharStart = 0;
    int fBlockFirstRecord = 0;
    QList<TRecord>& fRecords;
    QList<TBlock>& fBlocks;
    TRecordEvent fOnRecord;
    // The piece being read, which begins at fPieceBase.
    QStringView fPiece;
    qint64 fPieceBase = 0;
    // The text of a record begun in an earlier piece, up to fCarryEnd.
    QString fCarry;
    qint64 fCarryEnd = 0;
};

// The blocks the threads that make the bookings read: they read rows next to each other, which lie
// in one block or two. The thread that first needs a block also reads the one after it, so that
// the others find it read when they come to it.
struct TCSVFileImporter::TBlockCache
{
    struct TSlot
    {
        int Block = -1;
        // Being read by one thread, without the lock; the others wait for Ready.
        bool Reading = false;
        std::shared_ptr<const QString> Text;
        std::exception_ptr Failure;
    };

    std::mutex Lock;
    std::condition_variable Ready;
    std::array<TSlot, 4> Slots;
    // Which import the blocks are of, for the block each thread keeps.
    const quint64 Import;

    TBlockCache() : Import(NextImport()) {}

    TSlot* Find(int pBlock)
    {
        for (TSlot& slot : Slots)
            if (slot.Block == pBlock)
                return &slot;
        return nullptr;
    }

private:
    static quint64 NextImport()
    {
        static std::atomic<quint64> imports{0};
        return ++imports;
    }
};

struct TCSVFileImporter::TNotedAmounts
{
    TNotedAmounts(const TCSVFileImporter& pImporter, QChar pSeparator)
        : Importer(pImporter), Key(pImporter.AmountKey()), Separator(pSeparator),
          Cell([this](int pIndex) { return FieldOf(Line, Separator, pIndex, Joined); })
    {}
    TNotedAmounts(const TNotedAmounts&) = delete;
    TNotedAmounts& operator=(const TNotedAmounts&) = delete;

    // Notes the amount of the next record, given as the file holds it.
    void Note(QStringView pRecord, bool pBroken, int pRow)
    {
        ++Records;
        Line = TrimLine(pBroken ? JoinedLines(pRecord, Scratch) : pRecord, Separator);
        if (!Line.isEmpty())
            Importer.NoteAmount(Column, Cell, pRow);
    }

    const TCSVFileImporter& Importer;
    const TAmountKey Key;
    TAmountColumn Column;
    // Empty ones included.
    int Records = 0;

private:
    const QChar Separator;
    QStringView Line;
    QString Joined;
    QString Scratch;
    const std::function<QStringView(int)> Cell;
};

TCSVFileImporter::TCSVFileImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : TFileImporter(std::move(pImportSettings))
{}

TCSVFileImporter::TAmountKey TCSVFileImporter::AmountKey() const
{
    const int index = fImportSettings->GetColumnIndices().value(4);
    return {index, index == 1 ? fImportSettings->GetReplacementTexts().value(4) : QString(),
            fImportSettings->GetColumnSeparator()};
}

TCSVFileImporter::~TCSVFileImporter() = default;

void TCSVFileImporter::ReadBytes(qint64 pOffset, qint64 pCount, QByteArray& pBytes) const
{
    if (fFromHead)
    {
        pBytes += QByteArrayView(fHead)
                      .sliced(std::min(pOffset, fHead.size()))
                      .first(std::min(pCount, std::max<qint64>(0, fHead.size() - pOffset)));
        return;
    }
    const qsizetype start = pBytes.size();
    pBytes.resize(start + pCount);
    const qint64 got = fStream->ReadAt(pOffset, pBytes.data() + start, pCount);
    pBytes.truncate(start + std::max<qint64>(got, 0));
    if (got < 0)
        throw EImportException(QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden; "
                                              "die Datei wurde nicht importiert.")
                                   .arg(fImportSettings->GetFilePath()));
}

int TCSVFileImporter::Scan(qint64 pSize, int pFirstKept, int pStopAfter, int pNoteAmounts)
{
    const QString path = fImportSettings->GetFilePath();
    // Every piece read is as long as asked for: the file is as long as it was when opened. The
    // memory of the pieces is used again.
    const auto read = [this, &path, pSize](qint64 pOffset, QByteArray& pBytes) {
        const qint64 count = std::min(cReadPiece, pSize - pOffset);
        const qsizetype before = pBytes.size();
        ReadBytes(pOffset, count, pBytes);
        if (pBytes.size() - before != count)
            RefuseChangedFile(path);
    };

    // The encoding: by byte-order mark, else UTF-8 when all bytes are valid UTF-8, else
    // Windows-1252.
    int preamble = 0;
    QByteArray bytes;
    ReadBytes(0, 3, bytes);
    const TEncoding* mark = TEncoding::FromPreamble(bytes, preamble);
    fTextStart = preamble;
    // Text in UTF-8 or a code page has no NUL byte; a picture, an archive, a workbook or a
    // program does within its first bytes. Said as such, not as columns that do not match.
    if (!mark)
    {
        QByteArray head;
        ReadBytes(0, std::min(pSize, cBinaryProbe), head);
        if (head.contains('\0'))
            RefuseBinaryFile(path);
    }
    {
        TByteCheck check(path, pSize > cMaxLineBytes, mark == nullptr);
        for (qint64 offset = 0; offset < pSize && !check.Done();)
        {
            bytes.truncate(0);
            read(offset, bytes);
            offset += bytes.size();
            check.Feed(bytes, offset >= pSize);
        }
        fKind = KindOf(mark, check.Utf8());
    }

    const QChar separator = fImportSettings->GetColumnSeparator();
    TScanner scanner(path, separator, pFirstKept, pStopAfter, fTextStart, fRecords, fBlocks);
    // The amounts are noted while their text is at hand, so that the import need not read and
    // decode the file once more for them before its first row.
    if (pNoteAmounts > 0)
    {
        fNotedAmounts = std::make_unique<TNotedAmounts>(*this, separator);
        scanner.SetOnRecord(
            [notes = fNotedAmounts.get(), pNoteAmounts](QStringView pRecord, bool pBroken, int pRow) {
                if (notes->Records < pNoteAmounts)
                    notes->Note(pRecord, pBroken, pRow);
            });
    }
    const bool wide = fKind == TTextKind::Utf16LE || fKind == TTextKind::Utf16BE;
    QByteArray& pending = bytes; // read, not yet decoded: from the last piece's end on
    pending.truncate(0);
    QString text;
    qint64 pieceStart = fTextStart;
    bool first = true;
    while (true)
    {
        const qint64 readTo = pieceStart + pending.size();
        if (readTo < pSize)
            read(readTo, pending);
        const bool atEnd = pieceStart + pending.size() >= pSize;
        const qsizetype cut =
            atEnd ? pending.size() : PieceEnd(pending, wide ? 2 : 1, fKind == TTextKind::Utf16BE);
        if (cut == 0 && !atEnd)
        {
            // A line runs over the piece's end: read on. One longer than a record may be was
            // refused by the checks of the bytes, unless the file changed since.
            if (pending.size() > cMaxLineBytes + cReadPiece)
                RefuseLongLine(path, scanner.Row());
            continue;
        }
        DecodePiece(fKind, QByteArrayView(pending).first(cut), first, text);
        first = false;
        pieceStart += cut;
        if (!scanner.Feed(text, pieceStart))
            return scanner.Count();
        pending.remove(0, cut);
        if (atEnd)
            break;
    }
    scanner.Finish(pieceStart);
    return scanner.Count();
}

void TCSVFileImporter::RefuseIfChanged() const
{
    // Without a Prepare that opened the file there is nothing read to compare.
    if (!fFromHead && fStream && FileState(fStream->Handle()) != std::pair(fFileSize, fFileTime))
        RefuseChangedFile(fImportSettings->GetFilePath());
}

void TCSVFileImporter::Prepare()
{
    TFileImporter::Prepare();
    const QString path = fImportSettings->GetFilePath();
    RefuseOversizedFile();
    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    fRecords.clear();
    fBlocks.clear();
    fCache.reset();
    fNotedAmounts.reset();
    fHead.clear();
    fStream.reset();
    fFromHead = fDataPreview;
    qint64 size = 0;
    try
    {
        fStream = std::make_unique<TQuorFileStream>(
            path, quint16(TQuorFileStream::fmOpenRead | TQuorFileStream::fmShareDenyWrite));
        std::tie(fFileSize, fFileTime) = FileState(fStream->Handle());
        if (fDataPreview)
        {
            fHead = ReadHead(*fStream, skip);
            size = fHead.size();
            fStream.reset();
        }
        else
            size = fStream->Size();
    }
    catch (const EStreamError& e)
    {
        throw EImportException(e.Message());
    }
    // The rows to skip are read and dropped; a preview keeps the title row above the first data
    // row.
    // The rows the import takes: RowCount when given, else all.
    const int imported = fRowCount == 0 ? std::numeric_limits<int>::max() : fRowCount;
    const int count = Scan(size, fDataPreview ? std::max(skip - 1, 0) : skip,
                           fDataPreview ? skip + 1 : 0, fDataPreview ? 0 : imported);
    if (skip > 0 && skip >= count)
    {
        fRowCount = 0;
        if (count == 0)
            throw EImportNotEnoughRowsException(
                QStringLiteral("Die Datei \"%1\" enthält keine Zeilen.").arg(path));
        throw EImportNotEnoughRowsException::Skipping(QStringLiteral("Die Datei \"%1\"").arg(path),
                                                      count, skip);
    }
    const int kept = int(fRecords.size());
    fRowCount = fRowCount == 0 ? kept : std::min(fRowCount, kept);
}

void TCSVFileImporter::BlockText(int pBlock, QByteArray& pBytes, QString& pText) const
{
    const TBlock& block = fBlocks.at(pBlock);
    pBytes.truncate(0);
    ReadBytes(block.ByteStart, block.ByteEnd - block.ByteStart, pBytes);
    pText.truncate(0);
    if (pBytes.size() == block.ByteEnd - block.ByteStart)
        DecodePiece(fKind, pBytes, block.ByteStart == fTextStart, pText);
    if (pText.size() != block.CharCount)
        RefuseChangedFile(fImportSettings->GetFilePath());
}

namespace
{
// The block a thread read last: the rows it reads next are mostly in it, and no lock is taken for
// them.
struct TLastBlock
{
    quint64 Import = 0;
    int Block = -1;
    std::shared_ptr<const QString> Text;
    // The bytes of the blocks the thread reads.
    QByteArray Bytes;
};

TLastBlock& LastBlock()
{
    thread_local TLastBlock last;
    return last;
}
} // namespace

bool TCSVFileImporter::ReadIntoCache(std::unique_lock<std::mutex>& pLock, int pBlock)
{
    // In place of the block furthest back that no one is reading.
    TBlockCache::TSlot* slot = nullptr;
    for (TBlockCache::TSlot& candidate : fCache->Slots)
        if (!candidate.Reading && (!slot || candidate.Block < slot->Block))
            slot = &candidate;
    if (!slot)
        return false;
    std::shared_ptr<const QString> previous = std::move(slot->Text);
    *slot = {pBlock, true, nullptr, nullptr};
    pLock.unlock();
    // The memory of the block it replaces is used again when no thread reads that any more.
    auto text = previous.use_count() == 1 ? std::const_pointer_cast<QString>(std::move(previous))
                                          : std::make_shared<QString>();
    previous.reset();
    std::exception_ptr failure;
    try
    {
        BlockText(pBlock, LastBlock().Bytes, *text);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    pLock.lock();
    // A slot being read is never taken for another block.
    slot->Reading = false;
    slot->Text = std::move(text);
    slot->Failure = failure;
    fCache->Ready.notify_all();
    return true;
}

const QString& TCSVFileImporter::CachedBlockText(int pBlock)
{
    TLastBlock& last = LastBlock();
    if (last.Import == fCache->Import && last.Block == pBlock)
        return *last.Text;
    std::unique_lock lock(fCache->Lock);
    TBlockCache::TSlot* slot = fCache->Find(pBlock);
    while (!slot || slot->Reading)
    {
        if (slot || !ReadIntoCache(lock, pBlock))
            fCache->Ready.wait(lock);
        slot = fCache->Find(pBlock);
    }
    if (slot->Failure)
        std::rethrow_exception(slot->Failure);
    last.Import = fCache->Import;
    last.Block = pBlock;
    last.Text = slot->Text;
    if (pBlock + 1 < fBlocks.size() && !fCache->Find(pBlock + 1))
        ReadIntoCache(lock, pBlock + 1);
    return *last.Text;
}

int TCSVFileImporter::BlockOf(int pIndex) const
{
    const auto next = std::upper_bound(
        fBlocks.cbegin(), fBlocks.cend(), pIndex,
        [](int pRecord, const TBlock& pBlock) { return pRecord < pBlock.FirstRecord; });
    return int(next - fBlocks.cbegin()) - 1;
}

QStringView TCSVFileImporter::RecordText(int pIndex, const QString& pBlockText,
                                         QString& pScratch) const
{
    const TRecord& record = fRecords.at(pIndex);
    const QStringView text = QStringView(pBlockText).sliced(record.Start, record.Length);
    return record.Broken ? JoinedLines(text, pScratch) : text;
}

QStringView TCSVFileImporter::JoinedLines(QStringView pText, QString& pScratch)
{
    // Each line break inside its quotes, LF, CR LF or CR alone, is one LF.
    pScratch.truncate(0);
    pScratch.reserve(pText.size());
    for (qsizetype i = 0; i < pText.size(); ++i)
    {
        if (pText.at(i) != u'\r')
            pScratch += pText.at(i);
        else
        {
            pScratch += u'\n';
            if (i + 1 < pText.size() && pText.at(i + 1) == u'\n')
                ++i;
        }
    }
    return pScratch;
}

void TCSVFileImporter::DoImport()
{
    const QChar separator = fImportSettings->GetColumnSeparator();
    QString scratch;
    if (fDataPreview)
    {
        if (fRecords.isEmpty() || !OnCellOutput)
            return;
        QByteArray bytes;
        QString block;
        BlockText(0, bytes, block);
        const QStringList cells =
            SplitLine(TrimLine(RecordText(0, block, scratch), separator), separator);
        for (int i = 0; i < cells.size(); ++i)
            OnCellOutput(cells.at(i), i);
        return;
    }
    RefuseIfChanged();
    const int count = std::min(fRowCount, int(fRecords.size()));
    // The decimal separator is decided by all amounts of the rows read, so that a row far down
    // the file is read as the first ones are. Prepare noted them while it read the file; only
    // when the rows or their amount column changed since are the rows read again for them.
    std::unique_ptr<TNotedAmounts> noted = std::move(fNotedAmounts);
    if (!noted || noted->Records != count || noted->Key != AmountKey())
    {
        noted = std::make_unique<TNotedAmounts>(*this, separator);
        QByteArray bytes;
        QString block;
        int blockIndex = -1;
        for (int i = 0; i < count; ++i)
        {
            if (const int containing = BlockOf(i); containing != blockIndex)
            {
                BlockText(containing, bytes, block);
                blockIndex = containing;
            }
            const TRecord& record = fRecords.at(i);
            noted->Note(QStringView(block).sliced(record.Start, record.Length), record.Broken,
                        record.Row);
        }
    }
    DecideAmounts(noted->Column);
    noted.reset();
    // Worker threads read the rows: the records and blocks stay as they are while the rows are
    // imported, and the blocks they read are shared through the cache.
    {
        // The blocks go when the rows are imported, also when the import fails; the worker
        // threads, which keep one each, have ended then.
        fCache = std::make_unique<TBlockCache>();
        struct TDropBlocks
        {
            std::unique_ptr<TBlockCache>& Cache;
            ~TDropBlocks()
            {
                Cache.reset();
                LastBlock() = {};
            }
        } dropBlocks{fCache};
        ImportRows(count, [this, separator](int pIndex, QList<QVariant>& pValues) {
            QString broken;
            const QStringView record =
                TrimLine(RecordText(pIndex, CachedBlockText(BlockOf(pIndex)), broken), separator);
            if (record.isEmpty())
                return 0;
            FillRowValues(pValues, SplitLine(record, separator));
            return fRecords.at(pIndex).Row;
        });
    }
    RefuseIfChanged();
}
