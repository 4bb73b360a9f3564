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

} // namespace

namespace
{
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF). Checked before decoding, so that an ANSI file is decoded once, not first as UTF-8
// full of errors.
bool IsWellFormedUtf8(QByteArrayView pBytes)
{
    const auto* byte = reinterpret_cast<const uchar*>(pBytes.data());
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
            return false;
        if (end - byte < length || byte[1] < low || byte[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if (byte[i] < 0x80 || byte[i] > 0xBF)
                return false;
        byte += length;
    }
    return true;
}
} // namespace

QString TCSVFileImporter::DecodeText(const QByteArray& pBytes)
{
    int preamble = 0;
    if (const TEncoding* encoding = TEncoding::FromPreamble(pBytes, preamble))
        return encoding->GetString(QByteArrayView(pBytes).sliced(preamble));
    // Files without a mark come from programs that write either UTF-8 or the ANSI code page;
    // text that is valid UTF-8 is practically never meant as Windows-1252.
    if (IsWellFormedUtf8(pBytes))
    {
        // Into memory asked for at once, as the code page's text is: a file's text is megabytes.
        // No character takes more UTF-16 units than it has bytes.
        QString text(pBytes.size(), Qt::Uninitialized);
        AdviseLargePages(text.data(), std::size_t(text.size()) * sizeof(QChar));
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text.truncate(decoder.appendToBuffer(text.data(), pBytes) - text.constData());
        return text;
    }
    return TWindows1252::Decode(pBytes);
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

[[noreturn]] void RefuseLongField(const QString& pPath, int pRow)
{
    throw EImportException(QStringLiteral("Die Datei \"%1\" enthält in Zeile %2 ein Feld mit mehr als "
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

// Raises when the bytes hold a line longer than a record may be. No character takes more than
// four bytes: a stretch without a line break longer than that is refused before the text is
// decoded.
void RefuseLongLines(QByteArrayView pBytes, const QString& pPath)
{
    constexpr qsizetype cMaxLineBytes = 4 * TCSVFileImporter::cMaxLineLength;
    if (pBytes.size() <= cMaxLineBytes)
        return;
    int row = 1;
    qsizetype lineStart = 0;
    const char* const data = pBytes.data();
    for (qsizetype i = 0; i < pBytes.size(); ++i)
    {
        const char c = data[i];
        if (c != '\n' && c != '\r')
        {
            if (i - lineStart >= cMaxLineBytes)
                RefuseLongLine(pPath, row);
            continue;
        }
        if (!(c == '\n' && i > 0 && data[i - 1] == '\r'))
            ++row;
        lineStart = i + 1;
    }
}
} // namespace

void TCSVFileImporter::Prepare()
{
    TFileImporter::Prepare();
    const QString path = fImportSettings->GetFilePath();
    RefuseOversizedFile();
    const int skip = fImportSettings->GetNumberOfLinesToIngoreFromBeginning();
    {
        QByteArray bytes;
        try
        {
            TQuorFileStream stream(
                path, quint16(TQuorFileStream::fmOpenRead | TQuorFileStream::fmShareDenyWrite));
            if (fDataPreview)
                bytes = ReadHead(stream, skip);
            else
            {
                bytes.resize(stream.Size());
                AdviseLargePages(bytes.data(), std::size_t(bytes.size()));
                bytes.resize(stream.Read(bytes.data(), bytes.size()));
            }
        }
        catch (const EStreamError& e)
        {
            throw EImportException(e.Message());
        }
        RefuseLongLines(bytes, path);
        fText = DecodeText(bytes);
    }
    const QString& text = fText;

    // Records: a line break inside a quoted field belongs to the field. A record is kept as its
    // place in the text; only one with such a line break is put together from its parts.
    const QChar separator = fImportSettings->GetColumnSeparator();
    fLines.clear();
    fJoined.clear();
    QString record; // the parts before the last line break of a record that has one
    bool brokenRecord = false;
    qsizetype partStart = 0;
    qsizetype recordStart = 0;
    qsizetype fieldStart = 0;
    int row = 1;
    int recordRow = 1;
    int column = 0;
    bool inQuotes = false;
    bool atFieldStart = true;
    qsizetype i = 0;
    const qsizetype size = text.size();
    const char16_t* const chars = QStringView(text).utf16();
    // Which ASCII characters are ordinary; any other character is, unless it separates fields.
    std::array<bool, 128> ordinaryASCII;
    ordinaryASCII.fill(true);
    for (const char16_t special : {u'\0', u'\r', u'\n', u'"'})
        ordinaryASCII[special] = false;
    const char16_t separatorCode = separator.unicode();
    if (separatorCode < ordinaryASCII.size())
        ordinaryASCII[separatorCode] = false;
    const auto ordinary = [&ordinaryASCII, separatorCode](char16_t pChar) {
        return pChar < 128 ? ordinaryASCII[pChar] : pChar != separatorCode;
    };
    for (; i < size; ++i)
    {
        // A run of characters that are no line break, quote, separator or binary zero only
        // counts: the first place of it where the field or the record grows too long is found
        // at once, as the walk character by character would find it.
        if (ordinary(chars[i]))
        {
            qsizetype run = i + 1;
            while (run < size && ordinary(chars[run]))
                ++run;
            const qsizetype fieldTooLong = std::max(i, fieldStart + cMaxFieldLength);
            const qsizetype lineTooLong = std::max(i, recordStart + cMaxLineLength);
            if (fieldTooLong < run && fieldTooLong <= lineTooLong)
                RefuseLongField(path, recordRow);
            if (lineTooLong < run)
                RefuseLongLine(path, recordRow);
            column += int(run - i);
            atFieldStart = false;
            i = run;
            if (i >= size)
                break;
        }
        const QChar c = text.at(i);
        ++column;
        if (c.isNull())
            throw EImportException(QStringLiteral("Die Datei \"%1\" ist keine Textdatei: Zeile %2, "
                                                  "Spalte %3 enthält ein Binärzeichen.")
                                       .arg(path)
                                       .arg(row)
                                       .arg(column));
        if (c == u'\r' || c == u'\n')
        {
            const qsizetype lineEnd = i;
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            ++row;
            column = 0;
            if (inQuotes)
            {
                record += QStringView(text).sliced(partStart, lineEnd - partStart);
                record += u'\n';
                brokenRecord = true;
                partStart = i + 1;
                continue;
            }
            if (brokenRecord)
            {
                record += QStringView(text).sliced(partStart, lineEnd - partStart);
                fLines.append({0, 0, recordRow, int(fJoined.size())});
                fJoined.append(record);
            }
            else
                fLines.append({partStart, lineEnd - partStart, recordRow, -1});
            record.clear();
            brokenRecord = false;
            partStart = i + 1;
            recordStart = partStart;
            fieldStart = partStart;
            recordRow = row;
            atFieldStart = true;
            // A preview needs the lines up to the title row only.
            if (fDataPreview && fLines.size() > skip)
                break;
            continue;
        }
        if (c == u'"' && (inQuotes || atFieldStart))
            inQuotes = !inQuotes;
        atFieldStart = c == separator;
        if (atFieldStart && !inQuotes)
            fieldStart = i + 1;
        // No booking holds such texts; refused here, before they are split and checked.
        else if (i - fieldStart >= cMaxFieldLength)
            RefuseLongField(path, recordRow);
        if (i - recordStart >= cMaxLineLength)
            RefuseLongLine(path, recordRow);
    }
    // A quote that is never closed would swallow the rest of the file into one field.
    if (inQuotes && i >= text.size())
        throw EImportException(
            QStringLiteral("Die Datei \"%1\" enthält in Zeile %2 ein Anführungszeichen, das nicht "
                           "geschlossen wird.")
                .arg(path)
                .arg(recordRow));
    if (i >= text.size() && (brokenRecord || partStart < text.size()))
    {
        if (brokenRecord)
        {
            record += QStringView(text).sliced(partStart);
            fLines.append({0, 0, recordRow, int(fJoined.size())});
            fJoined.append(record);
        }
        else
            fLines.append({partStart, text.size() - partStart, recordRow, -1});
    }

    if (skip > 0)
    {
        if (skip >= fLines.size())
        {
            fRowCount = 0;
            throw EImportNotEnoughRowsException(
                fLines.isEmpty()
                    ? QStringLiteral("Die Datei \"%1\" enthält keine Zeilen.").arg(path)
                    : QStringLiteral("Die Datei \"%1\" enthält nur %2 Zeilen; davon sollen %3 "
                                     "übersprungen werden.")
                          .arg(path)
                          .arg(fLines.size())
                          .arg(skip));
        }
        fLines.remove(0, fDataPreview ? skip - 1 : skip);
    }
    fRowCount = fRowCount == 0 ? int(fLines.size()) : std::min(fRowCount, int(fLines.size()));
}

QStringView TCSVFileImporter::LineText(const TLine& pLine) const
{
    if (pLine.Joined >= 0)
        return fJoined.at(pLine.Joined);
    return QStringView(fText).sliced(pLine.Start, pLine.Length);
}

void TCSVFileImporter::DoImport()
{
    const QChar separator = fImportSettings->GetColumnSeparator();
    if (fDataPreview)
    {
        if (fLines.isEmpty() || !OnCellOutput)
            return;
        const QStringList cells = SplitLine(TrimLine(LineText(fLines.first()), separator), separator);
        for (int i = 0; i < cells.size(); ++i)
            OnCellOutput(cells.at(i), i);
        return;
    }
    const int count = std::min(fRowCount, int(fLines.size()));
    // The decimal separator is decided by all amounts of the rows read, so that a row far down
    // the file is read as the first ones are. The rows are split again for the import rather
    // than kept: a large file would otherwise be held a second time, cell by cell.
    TAmountColumn amounts;
    QStringView line;
    QString joined;
    const std::function<QStringView(int)> cell = [&line, &joined, separator](int pIndex) {
        return FieldOf(line, separator, pIndex, joined);
    };
    for (int i = 0; i < count; ++i)
    {
        line = TrimLine(LineText(fLines.at(i)), separator);
        if (!line.isEmpty())
            NoteAmount(amounts, cell, fLines.at(i).Row);
    }
    DecideAmounts(amounts);
    // Worker threads read the lines: only the text and the list of lines, which stay as they are
    // while the rows are imported.
    ImportRows(count, [this, separator](int pIndex, QList<QVariant>& pValues) {
        const TLine& record = fLines.at(pIndex);
        const QStringView text = TrimLine(LineText(record), separator);
        if (text.isEmpty())
            return 0;
        FillRowValues(pValues, SplitLine(text, separator));
        return record.Row;
    });
}
