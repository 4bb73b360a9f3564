/*
 * Writes a TWorkbook as an Excel 97 .xls file in two stages. TStreamWriter builds the BIFF8
 * workbook stream. It first gathers the shared texts, fonts, number formats and palette colours
 * from all formats and sheets, then writes the global records, then each sheet. As it reaches each
 * sheet, it patches that sheet's start offset into the BOUNDSHEET record written earlier.
 * CompoundDocument wraps the stream in a compound file of 512-byte sectors holding one Workbook
 * stream, a directory sector, allocation table sectors and, for very large streams, DIFAT sectors.
 * TXlsWriter::Write checks row and format limits, then writes through a TSpreadsheetTemporaryFile
 * and commits only after the whole document is written and flushed.
 */
#include "platform/spreadsheet/TXlsWriter.h"

#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TSpreadsheetTemporaryFile.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"

#include "core/log/TCommonMessageManager.h"

#include <QFile>
#include <QHash>
#include <QUrl>

#include <cstring>
#include <vector>

namespace
{

// Record types of the BIFF8 format.
enum : quint16
{
    rtEOF = 0x000A,
    rtCodePage = 0x0042,
    rtWindow1 = 0x003D,
    rtDateMode = 0x0022,
    rtFont = 0x0031,
    rtFormat = 0x041E,
    rtXF = 0x00E0,
    rtStyle = 0x0293,
    rtPalette = 0x0092,
    rtBoundSheet = 0x0085,
    rtSST = 0x00FC,
    rtContinue = 0x003C,
    rtBOF = 0x0809,
    rtDimensions = 0x0200,
    rtColInfo = 0x007D,
    rtNumber = 0x0203,
    rtLabelSST = 0x00FD,
    rtBlank = 0x0201,
    rtWindow2 = 0x023E,
    rtHyperlink = 0x01B8
};

// The most data bytes one record carries; longer data goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;
// Formats the file refers to by number start here; lower numbers are Excel's own.
constexpr int FirstCustomFormat = 164;
// The longest text one split keeps in two records (flag bytes and the length left out).
constexpr int MaxTextLength = (MaxRecordData - 3) / 2 + (MaxRecordData - 1) / 2;
// Excel expects 15 style formats before the first cell format.
constexpr int StyleXFCount = 15;
// Colour slots of the palette that custom colours take, 8 .. 63.
constexpr int FirstPaletteIndex = 8;
// CollectStyles stops assigning slots once all 56 are taken; colours beyond that fall back to the
// no-colour value in WriteFont.
constexpr int PaletteSize = 56;

// Growable little-endian byte buffer, used for single records, for the whole stream and for the
// compound document; each value is appended low byte first, so U16(0x1234) adds 0x34 and then
// 0x12.
class TBytes
{
public:
    void U8(quint8 pValue) { fData.append(static_cast<char>(pValue)); }
    void U16(quint16 pValue)
    {
        const char bytes[2] = {static_cast<char>(pValue & 0xFF), static_cast<char>(pValue >> 8)};
        fData.append(bytes, 2);
    }
    void U32(quint32 pValue)
    {
        const char bytes[4] = {
            static_cast<char>(pValue & 0xFF), static_cast<char>((pValue >> 8) & 0xFF),
            static_cast<char>((pValue >> 16) & 0xFF), static_cast<char>(pValue >> 24)};
        fData.append(bytes, 4);
    }
    // The format stores doubles little endian, as this machine does.
    void F64(double pValue)
    {
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        char bytes[8];
        std::memcpy(bytes, &pValue, 8);
        fData.append(bytes, 8);
    }
    void Raw(const QByteArray& pBytes) { fData.append(pBytes); }
    // Characters as UTF-16 little endian, without a length.
    void Utf16(const QString& pText)
    {
        for (QChar c : pText)
            U16(c.unicode());
    }
    // A text with a 16-bit length and the flag byte (always UTF-16).
    void LongString(const QString& pText)
    {
        // The length counts UTF-16 code units, not bytes, and is cut to 16 bits.
        U16(static_cast<quint16>(pText.size()));
        U8(0x01);
        Utf16(pText);
    }
    void ShortString(const QString& pText)
    {
        // Like LongString but with an 8-bit length, so callers cut texts first, as WriteGlobals
        // does with sheet names.
        U8(static_cast<quint8>(pText.size()));
        U8(0x01);
        Utf16(pText);
    }
    void Guid(const char* pBytes) { fData.append(pBytes, 16); }

    qsizetype Size() const { return fData.size(); }
    const QByteArray& Data() const { return fData; }
    // The writable form lets PatchSheetPosition rewrite bytes in place and lets callers reserve
    // capacity.
    QByteArray& Data() { return fData; }

private:
    QByteArray fData;
};

// Builds one BIFF8 workbook stream from a workbook it only reads; each instance serves one Write
// call, since the collected tables and fSheetPositions are never reset.
class TStreamWriter
{
public:
    explicit TStreamWriter(const TWorkbook& pWorkbook) : fWorkbook(pWorkbook) {}

    QByteArray Write()
    {
        // Strings and styles are collected first because the global records need their complete
        // tables and the cell records need their indexes.
        CollectStrings();
        CollectStyles();
        // A number record is the largest cell record: 18 bytes.
        qsizetype cells = 0;
        for (int i = 0; i < SheetCount(); ++i)
            for (int row = 0; row < fWorkbook.Sheet(i).RowCount(); ++row)
                cells += fWorkbook.Sheet(i).Row(row).size();
        // Reserves room for every cell as a number record, plus the texts and 64 KiB for other
        // records; for example, 100000 cells and 200000 text bytes reserve 1800000 + 200000 +
        // 65536 bytes.
        fStream.Data().reserve(cells * 18 + fStringBytes + 65536);
        WriteGlobals();
        for (int i = 0; i < SheetCount(); ++i)
        {
            // The sheet's BOF begins at the current stream size, so that offset goes into the
            // sheet's BOUNDSHEET record just before the sheet is written.
            PatchSheetPosition(i, static_cast<quint32>(fStream.Size()));
            WriteSheet(i);
        }
        return fStream.Data();
    }

private:
    int SheetCount() const { return fWorkbook.Count(); }

    void Record(quint16 pType, const QByteArray& pData)
    {
        // Callers keep data within one record; WriteSharedStrings splits longer content into
        // CONTINUE records and WriteHyperlink leaves it out.
        Q_ASSERT(pData.size() <= MaxRecordData);
        fStream.U16(pType);
        fStream.U16(static_cast<quint16>(pData.size()));
        fStream.Raw(pData);
    }
    void Record(quint16 pType, const TBytes& pData) { Record(pType, pData.Data()); }

    // Starts a substream; pKind is 0x0005 for the globals and 0x0010 for a worksheet, and the
    // other fields are the same in every BOF.
    void BeginOfFile(quint16 pKind)
    {
        TBytes data;
        data.U16(0x0600);
        data.U16(pKind);
        data.U16(0x0DBB);
        data.U16(0x07CC);
        data.U32(0);
        data.U32(0x06);
        Record(rtBOF, data);
    }

    // fStringCount counts every text cell, while fStrings holds each distinct text once in
    // first-seen order, so a text's position is the index its LABELSST cells refer to. The index
    // is keyed by the full text, but the stored text is cut to MaxTextLength, which is 8221
    // characters, with one warning per distinct text that is cut. fStringBytes adds 3 bytes plus 2
    // per stored character, for the reservation in Write.
    void CollectStrings()
    {
        for (int i = 0; i < SheetCount(); ++i)
        {
            const TWorksheet& sheet = fWorkbook.Sheet(i);
            for (int row = 0; row < sheet.RowCount(); ++row)
                for (const TWorksheetCell& cell : sheet.Row(row))
                    if (cell.Type == TWorksheetCell::ctText)
                    {
                        ++fStringCount;
                        if (!fStringIndex.contains(cell.Text))
                        {
                            fStringIndex.insert(cell.Text, fStrings.size());
                            fStrings.append(cell.Text.left(MaxTextLength));
                            fStringBytes += 3 + 2 * fStrings.last().size();
                            if (cell.Text.size() > MaxTextLength)
                                TCommonMessageManager::WriteWarning(
                                    QStringLiteral("TXlsWriter: %1: a text of %2 characters in "
                                                   "sheet \"%3\" is cut to %4")
                                        .arg(fWorkbook.FileName())
                                        .arg(cell.Text.size())
                                        .arg(sheet.Name())
                                        .arg(MaxTextLength));
                        }
                    }
        }
    }

    // One font and one number format per distinct look; cells refer to the XF that joins them.
    void CollectStyles()
    {
        // Formats are scanned in workbook order. Font colours take palette slots in first-seen
        // order: the first colour gets 8, the second 9, and so on up to 56 colours. Formats with
        // equal bold, italic, underline and colour share one font entry. Each distinct non-empty
        // number format takes the next custom number, starting at 164.
        for (const TCellFormat& format : fWorkbook.Formats())
        {
            if (format.FontColor >= 0 && !fPalette.contains(format.FontColor) &&
                fPalette.size() < PaletteSize)
                fPalette.insert(format.FontColor, FirstPaletteIndex + fPalette.size());
            const QString fontKey = QStringLiteral("%1%2%3:%4")
                                        .arg(format.Bold)
                                        .arg(format.Italic)
                                        .arg(format.Underline)
                                        .arg(format.FontColor);
            if (!fFontIndex.contains(fontKey))
            {
                fFontIndex.insert(fontKey, fFonts.size());
                fFonts.append(format);
            }
            if (!format.NumberFormat.isEmpty() && !fNumberFormatIndex.contains(format.NumberFormat))
            {
                fNumberFormatIndex.insert(format.NumberFormat,
                                          FirstCustomFormat + fNumberFormats.size());
                fNumberFormats.append(format.NumberFormat);
            }
        }
    }

    void WriteFont(const TCellFormat& pFormat)
    {
        TBytes data;
        // Every font gets the same height and face; only italic, colour, weight (700 bold, 400
        // otherwise) and underline vary. No colour and a colour without a palette slot both write
        // 0x7FFF.
        data.U16(200);
        data.U16(pFormat.Italic ? 0x0002 : 0);
        data.U16(pFormat.FontColor >= 0 ? fPalette.value(pFormat.FontColor, 0x7FFF) : 0x7FFF);
        data.U16(pFormat.Bold ? 700 : 400);
        data.U16(0);
        data.U8(pFormat.Underline ? 1 : 0);
        data.U8(0);
        data.U8(0);
        data.U8(0);
        data.ShortString(QStringLiteral("Arial"));
        Record(rtFont, data);
    }

    // Style XFs pass font 0 and format 0 with pStyle set; cell XFs carry the font and number
    // format found for their TCellFormat. Alignment shares one byte, horizontal in the low nibble
    // and vertical in the high one: centre plus top gives 0x02, right plus vertical centre gives
    // 0x13.
    void WriteXF(quint16 pFont, quint16 pNumberFormat, bool pStyle, const TCellFormat& pFormat)
    {
        TBytes data;
        data.U16(pFont);
        data.U16(pNumberFormat);
        data.U16(pStyle ? 0xFFF5 : 0x0001);
        quint8 horizontal = 0;
        switch (pFormat.HorizontalAlignment)
        {
        case haGeneral:
            horizontal = 0;
            break;
        case haLeft:
            horizontal = 1;
            break;
        case haCenter:
            horizontal = 2;
            break;
        case haRight:
            horizontal = 3;
            break;
        }
        // Starting at 2 makes any alignment not listed below write the same value as vaBottom.
        quint8 vertical = 2;
        switch (pFormat.VerticalAlignment)
        {
        case vaBottom:
            vertical = 2;
            break;
        case vaTop:
            vertical = 0;
            break;
        case vaCenter:
            vertical = 1;
            break;
        }
        data.U8(static_cast<quint8>(horizontal | (vertical << 4)));
        data.U8(0);
        data.U8(0);
        data.U8(pStyle ? 0 : 0xF8);
        // Thin bottom line in the automatic colour (64).
        data.U32(pFormat.BottomBorder ? 0x00001000u : 0u);
        data.U32(pFormat.BottomBorder ? (64u << 7) : 0u);
        data.U16(0x20C0);
        Record(rtXF, data);
    }

    void WriteGlobals()
    {
        // Writes the global records in a fixed order after the globals BOF: fonts, formats, XFs,
        // style, palette, BOUNDSHEETs and SST, then the EOF.
        BeginOfFile(0x0005);
        TBytes codePage;
        codePage.U16(1200);
        Record(rtCodePage, codePage);

        TBytes window;
        window.U16(0);
        window.U16(0);
        window.U16(0x4000);
        window.U16(0x2000);
        window.U16(0x0038);
        window.U16(0);
        window.U16(0);
        window.U16(1);
        window.U16(0x0258);
        Record(rtWindow1, window);

        TBytes dateMode;
        dateMode.U16(0);
        Record(rtDateMode, dateMode);

        // Fonts 0 to 3 are expected to exist; number 4 is never stored, so our fonts from the
        // second on are numbered from 5.
        const TCellFormat plain;
        for (int i = 0; i < 4; ++i)
            WriteFont(plain);
        // Starts at 1 because FontNumber maps index 0 to font 0, one of the four plain fonts
        // written above.
        for (int i = 1; i < fFonts.size(); ++i)
            WriteFont(fFonts.at(i));

        // Formats are written in collection order, so the i-th gets 164 + i, matching
        // fNumberFormatIndex.
        for (int i = 0; i < fNumberFormats.size(); ++i)
        {
            TBytes data;
            data.U16(static_cast<quint16>(FirstCustomFormat + i));
            data.LongString(fNumberFormats.at(i));
            Record(rtFormat, data);
        }

        // The 15 style XFs come first, so a cell XF number is 15 plus the format's index, as XF
        // computes.
        for (int i = 0; i < StyleXFCount; ++i)
            WriteXF(0, 0, true, plain);
        // A format with an empty number format has no index entry and gets 0.
        for (const TCellFormat& format : fWorkbook.Formats())
            WriteXF(FontNumber(format),
                    static_cast<quint16>(fNumberFormatIndex.value(format.NumberFormat, 0)), false,
                    format);

        TBytes style;
        style.U16(0x8000);
        style.U8(0);
        style.U8(0xFF);
        Record(rtStyle, style);

        // Written only when some font uses a colour; unused slots stay 0. Each colour is split
        // into bits 16 to 23, 8 to 15 and 0 to 7, followed by a zero byte, so 0x112233 is written
        // as 11 22 33 00.
        if (!fPalette.isEmpty())
        {
            std::vector<qint32> colours(PaletteSize, 0);
            for (auto it = fPalette.cbegin(); it != fPalette.cend(); ++it)
                colours[it.value() - FirstPaletteIndex] = it.key();
            TBytes data;
            data.U16(PaletteSize);
            for (qint32 colour : colours)
            {
                data.U8((colour >> 16) & 0xFF);
                data.U8((colour >> 8) & 0xFF);
                data.U8(colour & 0xFF);
                data.U8(0);
            }
            Record(rtPalette, data);
        }

        for (int i = 0; i < SheetCount(); ++i)
        {
            // The +4 skips the record type and length, so the saved position points at the 32-bit
            // offset field, written as 0 here and filled later by PatchSheetPosition.
            fSheetPositions.append(fStream.Size() + 4);
            TBytes data;
            data.U32(0);
            data.U8(0);
            data.U8(0);
            // Cutting to 31 characters also keeps the name within ShortString's 8-bit length.
            data.ShortString(fWorkbook.Sheet(i).Name().left(31));
            Record(rtBoundSheet, data);
        }
        WriteSharedStrings();
        Record(rtEOF, QByteArray());
    }

    // Rebuilds the CollectStyles key to find the font. Index 0 maps to font 0; later indexes map
    // to index + 4, so index 1 becomes 5 and index 2 becomes 6.
    quint16 FontNumber(const TCellFormat& pFormat) const
    {
        const int index = fFontIndex.value(QStringLiteral("%1%2%3:%4")
                                               .arg(pFormat.Bold)
                                               .arg(pFormat.Italic)
                                               .arg(pFormat.Underline)
                                               .arg(pFormat.FontColor));
        return static_cast<quint16>(index == 0 ? 0 : index + 4);
    }

    // The table of texts, cut into CONTINUE records. A text that does not fit the rest of a
    // record goes on in the next one behind a repeated flag byte, as the format requires. A text
    // is split at most once: readers in the field lose their place in texts split twice, so a
    // text that would need that starts in a record of its own.
    void WriteSharedStrings()
    {
        // The SST starts with the total of text cells and the count of distinct texts. flush
        // writes the buffer as one record and makes every later record a CONTINUE. Example: a
        // 5000-character first text, after the 8 header bytes, sees room 8213, so it starts here.
        // Its length and flag take 3 bytes, 4106 characters fill this record, and a CONTINUE then
        // starts with the flag byte and takes the last 894.
        TBytes record;
        record.U32(static_cast<quint32>(fStringCount));
        record.U32(static_cast<quint32>(fStrings.size()));
        quint16 type = rtSST;
        auto flush = [&]() {
            Record(type, record);
            record = TBytes();
            type = rtContinue;
        };
        for (const QString& text : fStrings)
        {
            // The length and flag must not be split from the first character.
            const qsizetype room = MaxRecordData - record.Size() - 3;
            // Flushes first when the length, the flag and one character would not fit, or when the
            // text would need more than this record's rest plus one full CONTINUE.
            if (room < 2 || room / 2 + (MaxRecordData - 1) / 2 < text.size())
                flush();
            record.U16(static_cast<quint16>(text.size()));
            record.U8(0x01);
            int written = 0;
            while (written < text.size())
            {
                const int fits = static_cast<int>((MaxRecordData - record.Size()) / 2);
                // fits is 0 both when the record is full and when one byte is left, so a character
                // never straddles two records.
                if (fits <= 0)
                {
                    flush();
                    record.U8(0x01);
                    continue;
                }
                const int count = qMin<int>(fits, text.size() - written);
                record.Utf16(text.mid(written, count));
                written += count;
            }
        }
        // The last buffer is always written, so an SST record exists even when there are no texts.
        flush();
    }

    // Overwrites the 4 placeholder bytes, low byte first, at the position saved in WriteGlobals.
    void PatchSheetPosition(int pSheet, quint32 pPosition)
    {
        QByteArray& data = fStream.Data();
        const qsizetype at = fSheetPositions.at(pSheet);
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<char>((pPosition >> (8 * i)) & 0xFF);
    }

    // Format 0 becomes XF 15 and format 3 becomes XF 18.
    quint16 XF(int pFormat) const { return static_cast<quint16>(StyleXFCount + pFormat); }

    void WriteSheet(int pIndex)
    {
        const TWorksheet& sheet = fWorkbook.Sheet(pIndex);
        BeginOfFile(0x0010);

        // Written as 0 to RowCount and 0 to ColumnCount, so a sheet of 3 rows and 2 columns gives
        // rows 0 to 3 and columns 0 to 2.
        TBytes dimensions;
        dimensions.U32(0);
        dimensions.U32(static_cast<quint32>(sheet.RowCount()));
        dimensions.U16(0);
        dimensions.U16(static_cast<quint16>(sheet.ColumnCount()));
        dimensions.U16(0);
        Record(rtDimensions, dimensions);

        // One COLINFO per width entry, covering just that column; the width is scaled by 256 and
        // clamped to 0..65535, so 10.5 becomes 2688.
        for (auto it = sheet.ColumnWidths().cbegin(); it != sheet.ColumnWidths().cend(); ++it)
        {
            TBytes data;
            data.U16(static_cast<quint16>(it.key()));
            data.U16(static_cast<quint16>(it.key()));
            data.U16(static_cast<quint16>(qBound(0.0, it.value() * 256, 65535.0)));
            data.U16(XF(0));
            data.U16(0);
            data.U16(0);
            Record(rtColInfo, data);
        }

        // Cell records are written straight into the stream: a million of them must not cost a
        // buffer each.
        for (int row = 0; row < sheet.RowCount(); ++row)
        {
            const QList<TWorksheetCell>& cells = sheet.Row(row);
            for (int column = 0; column < cells.size(); ++column)
            {
                const TWorksheetCell& cell = cells.at(column);
                switch (cell.Type)
                {
                case TWorksheetCell::ctEmpty:
                    // An empty cell with format 0 writes nothing; a formatted empty cell needs a
                    // BLANK record to keep its XF.
                    if (cell.Format == 0)
                        break;
                    fStream.U16(rtBlank);
                    fStream.U16(6);
                    fStream.U16(static_cast<quint16>(row));
                    fStream.U16(static_cast<quint16>(column));
                    fStream.U16(XF(cell.Format));
                    break;
                case TWorksheetCell::ctText:
                    fStream.U16(rtLabelSST);
                    // Each length counts data bytes: row, column and XF take 6, plus a 4-byte
                    // string index for LABELSST or an 8-byte double for NUMBER.
                    fStream.U16(10);
                    fStream.U16(static_cast<quint16>(row));
                    fStream.U16(static_cast<quint16>(column));
                    fStream.U16(XF(cell.Format));
                    // Looked up by the full text, the same key CollectStrings used, so texts that
                    // were cut still find their entry.
                    fStream.U32(static_cast<quint32>(fStringIndex.value(cell.Text)));
                    break;
                case TWorksheetCell::ctNumber:
                // Date and time cells are written like numbers, from their stored Number.
                case TWorksheetCell::ctDateTime:
                    fStream.U16(rtNumber);
                    fStream.U16(14);
                    fStream.U16(static_cast<quint16>(row));
                    fStream.U16(static_cast<quint16>(column));
                    fStream.U16(XF(cell.Format));
                    fStream.F64(cell.Number);
                    break;
                }
            }
        }

        TBytes window;
        window.U16(pIndex == 0 ? 0x06B6 : 0x04B6);
        window.U16(0);
        window.U16(0);
        window.U16(64);
        window.U16(0);
        window.U16(0);
        window.U16(0);
        window.U32(0);
        Record(rtWindow2, window);

        // Hyperlinks go after WINDOW2 and before the sheet's EOF.
        for (const TWorksheet::THyperlink& link : sheet.Hyperlinks())
            WriteHyperlink(sheet, link);
        Record(rtEOF, QByteArray());
    }

    // A hyperlink as a URL moniker; local paths become file URLs. A link too long for one record
    // is left out and logged, and the cell keeps its text.
    void WriteHyperlink(const TWorksheet& pSheet, const TWorksheet::THyperlink& pLink)
    {
        // The record names one cell as a range from itself to itself, followed by the link GUID,
        // two 32-bit fields and the caption. The caption's length counts characters including the
        // terminating zero. Then come the URL moniker GUID and the address, whose length counts
        // bytes including the zero, so an 8-character address writes 18. The caption is the cell's
        // own text when it holds text, otherwise the address.
        static const char hyperlinkGuid[16] = {'\xD0', '\xC9', '\xEA', '\x79', '\xF9', '\xBA',
                                               '\xCE', '\x11', '\x8C', '\x82', '\x00', '\xAA',
                                               '\x00', '\x4B', '\xA9', '\x0B'};
        static const char urlMonikerGuid[16] = {'\xE0', '\xC9', '\xEA', '\x79', '\xF9', '\xBA',
                                                '\xCE', '\x11', '\x8C', '\x82', '\x00', '\xAA',
                                                '\x00', '\x4B', '\xA9', '\x0B'};
        // Only addresses that begin with a slash are treated as local paths; all others are
        // written unchanged.
        const QString address = pLink.Address.startsWith(u'/')
                                    ? QUrl::fromLocalFile(pLink.Address).toString()
                                    : pLink.Address;
        const TWorksheetCell* cell = pSheet.Cell(pLink.Column, pLink.Row);
        const QString caption = cell && cell->Type == TWorksheetCell::ctText ? cell->Text : address;

        TBytes data;
        data.U16(static_cast<quint16>(pLink.Row));
        data.U16(static_cast<quint16>(pLink.Row));
        data.U16(static_cast<quint16>(pLink.Column));
        data.U16(static_cast<quint16>(pLink.Column));
        data.Guid(hyperlinkGuid);
        data.U32(2);
        // Has a moniker, is absolute, has a display name.
        data.U32(0x17);
        data.U32(static_cast<quint32>(caption.size() + 1));
        data.Utf16(caption);
        data.U16(0);
        data.Guid(urlMonikerGuid);
        data.U32(static_cast<quint32>((address.size() + 1) * 2));
        data.Utf16(address);
        data.U16(0);
        // The size is checked only after the record is built in its own buffer, so nothing reaches
        // the stream when a long link is dropped.
        if (data.Size() > MaxRecordData)
        {
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TXlsWriter: %1: hyperlink to \"%2\" is too long and left out")
                    .arg(fWorkbook.FileName(), pLink.Address));
            return;
        }
        Record(rtHyperlink, data);
    }

    const TWorkbook& fWorkbook;
    // The whole workbook stream; record headers and cell records are appended here directly.
    TBytes fStream;
    QStringList fStrings;
    QHash<QString, int> fStringIndex;
    // Counts text cells including repeats; it becomes the first total in the SST.
    qsizetype fStringCount = 0;
    qsizetype fStringBytes = 0;
    QList<TCellFormat> fFonts;
    QHash<QString, int> fFontIndex;
    QStringList fNumberFormats;
    QHash<QString, int> fNumberFormatIndex;
    QHash<qint32, int> fPalette;
    // Position of each BOUNDSHEET offset field, one per sheet, in sheet order.
    QList<qsizetype> fSheetPositions;
};

// Sector numbers with a meaning of their own in the allocation table.
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
// A sector holds 128 sector numbers of 4 bytes each.
constexpr int EntriesPerSector = SectorSize / 4;
// Streams below this size would belong into the mini stream; the workbook stream is padded to
// it instead, which keeps the document to regular sectors.
constexpr int MiniStreamCutoff = 4096;
// The header lists the first 109 FAT sectors; each DIFAT sector lists 127 more and ends with a
// link.
constexpr int HeaderDifatEntries = 109;

// Appends one 128-byte directory entry. It holds the UTF-16 name and its terminator padded to 64
// bytes, the name length in bytes with the terminator, the type, a fixed 1, two sibling links set
// to none, the child, zero padding up to 116, the start sector, the size and 4 zero bytes. Type 0
// writes an unused entry with no name and length 0. Four entries fill one 512-byte sector.
void DirectoryEntry(TBytes& pOut, const QString& pName, quint8 pType, quint32 pChild,
                    quint32 pStart, quint32 pSize)
{
    const qsizetype begin = pOut.Size();
    if (pType != 0)
    {
        pOut.Utf16(pName);
        pOut.U16(0);
    }
    while (pOut.Size() < begin + 64)
        pOut.U8(0);
    pOut.U16(pType != 0 ? static_cast<quint16>((pName.size() + 1) * 2) : 0);
    pOut.U8(pType);
    pOut.U8(1);
    pOut.U32(NoStream);
    pOut.U32(NoStream);
    pOut.U32(pChild);
    while (pOut.Size() < begin + 116)
        pOut.U8(0);
    pOut.U32(pStart);
    pOut.U32(pSize);
    pOut.U32(0);
}

} // namespace

QByteArray TXlsWriter::WorkbookStream(const TWorkbook& pWorkbook)
{
    return TStreamWriter(pWorkbook).Write();
}

QByteArray TXlsWriter::CompoundDocument(const QByteArray& pStream)
{
    // Streams shorter than 4096 bytes are padded to that size, and the padded size is what the
    // directory records; a 3000-byte stream takes 8 sectors, a 5000-byte one 10.
    const qsizetype streamSize = qMax<qsizetype>(pStream.size(), MiniStreamCutoff);
    const quint32 streamSectors = static_cast<quint32>((streamSize + SectorSize - 1) / SectorSize);
    // The allocation table describes itself and the DIFAT sectors, so its size is found by
    // growing it until everything fits.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // Each pass counts stream, directory, FAT and DIFAT sectors and recomputes both tables,
    // stopping once neither changes. With 8 stream sectors the first pass gives a total of 10, one
    // FAT sector and no DIFAT, and stops there.
    for (;;)
    {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 neededFat = (total + EntriesPerSector - 1) / EntriesPerSector;
        const quint32 neededDifat =
            neededFat > HeaderDifatEntries
                ? (neededFat - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    // After the header, the stream occupies sectors from 0 on, followed by the directory sector,
    // then the FAT sectors, then the DIFAT sectors.
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    TBytes out;
    out.Data().reserve(qsizetype(1 + streamSectors + 1 + fatSectors + difatSectors) * SectorSize);
    // The header fills exactly one sector: 76 bytes of fields plus 109 FAT sector numbers of 4
    // bytes each.
    out.Raw(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    out.Raw(QByteArray(16, '\0'));
    out.U16(0x003E);
    out.U16(0x0003);
    out.U16(0xFFFE);
    out.U16(9);
    out.U16(6);
    out.Raw(QByteArray(6, '\0'));
    out.U32(0);
    out.U32(fatSectors);
    out.U32(directorySector);
    out.U32(0);
    out.U32(MiniStreamCutoff);
    out.U32(EndOfChain);
    out.U32(0);
    out.U32(difatSectors > 0 ? firstDifat : EndOfChain);
    out.U32(difatSectors);
    // Header slots beyond the FAT sector count are marked free.
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        out.U32(i < fatSectors ? firstFat + i : FreeSector);

    out.Raw(pStream);
    // Pads to whole sectors, including the padding up to the 4096-byte minimum.
    out.Raw(QByteArray(streamSectors * SectorSize - pStream.size(), '\0'));

    // The root's child is entry 1, the Workbook stream, which starts at sector 0; two unused
    // entries fill the rest of the sector.
    DirectoryEntry(out, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    DirectoryEntry(out, QStringLiteral("Workbook"), 2, NoStream, 0,
                   static_cast<quint32>(streamSize));
    DirectoryEntry(out, QString(), 0, NoStream, 0, 0);
    DirectoryEntry(out, QString(), 0, NoStream, 0, 0);

    const quint32 fatEntries = fatSectors * EntriesPerSector;
    // Each stream sector chains to the next; the last stream sector and the directory sector end
    // their chains; FAT and DIFAT sectors are marked as such; the remaining slots are free. With 8
    // stream sectors, 0 to 6 each point to the next, 7 and 8 end, 9 is FAT and 10 to 127 are free.
    for (quint32 sector = 0; sector < fatEntries; ++sector)
    {
        if (sector + 1 < streamSectors)
            out.U32(sector + 1);
        else if (sector + 1 == streamSectors || sector == directorySector)
            out.U32(EndOfChain);
        else if (sector >= firstFat && sector < firstDifat)
            out.U32(FatSector);
        else if (sector >= firstDifat && sector < firstDifat + difatSectors)
            out.U32(DifatSector);
        else
            out.U32(FreeSector);
    }

    // DIFAT sectors continue from the 110th FAT sector with 127 entries each; the last entry links
    // to the next DIFAT sector or ends the chain.
    quint32 fatListed = HeaderDifatEntries;
    for (quint32 i = 0; i < difatSectors; ++i)
    {
        for (int entry = 0; entry < EntriesPerSector - 1; ++entry, ++fatListed)
            out.U32(fatListed < fatSectors ? firstFat + fatListed : FreeSector);
        out.U32(i + 1 < difatSectors ? firstDifat + i + 1 : EndOfChain);
    }
    return out.Data();
}

void TXlsWriter::Write(const TWorkbook& pWorkbook)
{
    // Limits are checked before anything is written, so a refused workbook leaves the target file
    // as it was; 65536 is the same row limit the reader applies.
    for (int i = 0; i < pWorkbook.Count(); ++i)
        if (pWorkbook.Sheet(i).RowCount() > 65536)
            throw ESpreadsheetError(QStringLiteral("TXlsWriter: %1: sheet \"%2\" has more rows "
                                                   "than an .xls sheet holds")
                                        .arg(pWorkbook.FileName(), pWorkbook.Sheet(i).Name()));
    // Together with the 15 style XFs, more than 4000 XFs in total are refused.
    if (pWorkbook.Formats().size() + StyleXFCount > 4000)
        throw ESpreadsheetError(
            QStringLiteral("TXlsWriter: %1: too many cell formats").arg(pWorkbook.FileName()));

    QByteArray document;
    // An empty workbook is written as one empty sheet named Tabelle1, so the file always contains
    // a sheet.
    if (pWorkbook.Count() == 0)
    {
        TWorkbook empty;
        empty.SetFileVersion(xvExcel97);
        empty.Insert(0, QStringLiteral("Tabelle1"));
        document = CompoundDocument(WorkbookStream(empty));
    }
    else
        document = CompoundDocument(WorkbookStream(pWorkbook));

    // The document goes to a temporary name; Commit is reached only after open, a complete write
    // and flush succeed, and otherwise the error throws first.
    TSpreadsheetTemporaryFile target(pWorkbook.FileName(), pWorkbook.Access());
    QFile file(target.TemporaryName());
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() ||
        !file.flush())
        throw ESpreadsheetError(
            QStringLiteral("TXlsWriter: %1: %2").arg(pWorkbook.FileName(), file.errorString()));
    file.close();
    target.Commit();
}
