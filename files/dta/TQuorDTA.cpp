/*
 * Writes and reads DTAUS payment files. Start validates the sender and writes the 128-byte A
 * record. Each Buchung validates one booking and appends a C record of two to six 128-byte
 * segments, adding to the sums of account numbers, bank codes and amounts. Finish appends the E
 * record with those sums, writes the buffer through a staged save and can print accompanying
 * notes. TReader walks one or more logical files of A, C and E records, checks each file's sums
 * against its E record and hands every booking to FOnExtendedDTAImport. Clean maps text on the way
 * out and Decode on the way in; State_ enforces the order Start, Buchung, Finish.
 */
#include "files/dta/TQuorDTA.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/SysErrorMessage.h"
#include "core/files/EStreamError.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/registry/TRegistry.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/Format.h"
#include "core/rtl/Windows1252.h"
#include "files/dta/EDTAException.h"
#include "files/dta/IDTANotePrinter.h"
#include "files/dta/TDTAAccompanyingNote.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TPurposeLines.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>

namespace
{
// Every A and E record, and every segment of a C record, is exactly this many bytes.
constexpr int cRecordSize = 128;
// One extension part: a two-character type such as "02" followed by a 27-character text.
constexpr int cPartSize = 29;
constexpr int cTextSize = 27;
// The format has room for fifteen extension parts, so at most fifteen purpose lines.
constexpr int cMaxLines = 15;
// Highest value the reader accepts in a C record's two-digit extension count.
constexpr int cMaxExtensions = 15;

// Function-local static, so the text is built once; it ends in CRLF because a detail text is
// always appended after it.
const QString& FormatError()
{
    static const QString text = QStringLiteral("Datei entspricht nicht dem DTA-Format.\r\n");
    return text;
}

const QString& HeaderError()
{
    static const QString text = QStringLiteral("Dateianfang entspricht nicht dem DTA-Format.");
    return text;
}

// Number of decimal digits of pValue; zero counts as one digit, and 12345678 gives 8.
int DecimalWidth(quint64 pValue)
{
    int width = 1;
    while (pValue >= 10)
    {
        pValue /= 10;
        ++width;
    }
    return width;
}

// Right-aligns pValue in pWidth characters filled with pPad, e.g. 42 with width 5 gives "00042".
// pWidth must be at least the digit count, and the assert checks this in debug builds only.
void AppendNumber(QByteArray& pOut, quint64 pValue, int pWidth, char pPad = '0')
{
    // Twenty places hold the longest quint64.
    char digits[20];
    int count = 0;
    do
    {
        digits[count++] = char('0' + pValue % 10);
        pValue /= 10;
    } while (pValue != 0);
    Q_ASSERT(count <= pWidth);
    pOut.append(pWidth - count, pPad);
    while (count > 0)
        pOut.append(digits[--count]);
}

// Cuts the text to pWidth or pads it with blanks to exactly pWidth, so each text field keeps the
// position of every field after it.
void AppendText(QByteArray& pOut, QByteArrayView pText, int pWidth)
{
    const qsizetype used = std::min<qsizetype>(pText.size(), pWidth);
    pOut.append(pText.first(used));
    pOut.append(pWidth - used, ' ');
}

// A value that does not fit its field would shift every following field, so it is refused even
// when validation is off or errors are only shown.
quint64 Fitting(qint64 pValue, int pWidth, const QString& pField)
{
    // Throws directly, bypassing DoError, for a negative value or one wider than pWidth, e.g.
    // 123456789 for the eight-digit bank code.
    if (pValue < 0 || DecimalWidth(quint64(pValue)) > pWidth)
        throw EDTAException(QStringLiteral("Der Wert %1 passt nicht in das Feld %2 (%3 Stellen).")
                                .arg(pValue)
                                .arg(pField)
                                .arg(pWidth));
    return quint64(pValue);
}

// The characters a DTAUS text field takes besides the four umlaut mappings: digits, capitals and
// the listed punctuation. Lowercase is rejected, so callers uppercase first.
bool IsPlainAllowed(char pChar)
{
    if ((pChar >= '0' && pChar <= '9') || (pChar >= 'A' && pChar <= 'Z'))
        return true;
    switch (pChar)
    {
    case ' ':
    case '$':
    case '%':
    case '&':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
        return true;
    default:
        return false;
    }
}

// Digits, optionally after leading blanks; nullopt for anything else (also for only blanks).
std::optional<quint64> ParseNumber(QByteArrayView pField)
{
    // Leading blanks are skipped so space-padded fields, such as the A record's bank code, still
    // parse.
    qsizetype index = 0;
    while (index < pField.size() && pField[index] == ' ')
        ++index;
    if (index == pField.size())
        return std::nullopt;
    quint64 value = 0;
    for (; index < pField.size(); ++index)
    {
        const char c = pField[index];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    return value;
}

// An empty view counts as blank.
bool IsBlank(QByteArrayView pField)
{
    return std::all_of(pField.begin(), pField.end(), [](char c) { return c == ' '; });
}

// Bytes tolerated between and after logical files: NUL, blank, CR, LF and 0x1A.
bool IsPadding(char pChar)
{
    return pChar == '\0' || pChar == ' ' || pChar == '\r' || pChar == '\n' || pChar == '\x1A';
}

// Where extension part pIndex (0-based) of a C record starts, relative to the record.
qsizetype ExtensionOffset(int pIndex)
{
    // The first two extensions sit in the second segment after the fixed part, at 128 + 59 = 187
    // and 216. Later ones fill four per segment from the third segment on: index 2 starts at 256,
    // index 5 at 343 and index 6 at 384.
    if (pIndex < 2)
        return cRecordSize + 59 + cPartSize * pIndex;
    const int segment = (pIndex - 2) / 4;
    return cRecordSize * (2 + segment) + cPartSize * ((pIndex - 2) % 4);
}

// Two segments hold up to two extensions, and each further segment holds four more; 3 extensions
// need 3 segments and 15 need 6.
int SegmentsForExtensions(int pExtensions)
{
    if (pExtensions <= 2)
        return 2;
    if (pExtensions <= 6)
        return 3;
    if (pExtensions <= 10)
        return 4;
    if (pExtensions <= 14)
        return 5;
    return 6;
}

int MaximumExecutionDays()
{
    // Without a current account (no database yet) the common limit of fifteen days holds.
    try
    {
        // Any std::exception from the account lookup falls back to fifteen days, not only a
        // missing database.
        return TCurrentAccount::GetInstance()->GetMaximumExecutionDateMeasuredInDays();
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TQuorDTA.Start: no current account for the execution-date limit"), e);
        return 15;
    }
}
} // namespace

// Walks a content of one or more logical files; every error names the source, the record and the
// field, and is raised as EDTAException so that reading stops at the first one.
class TQuorDTA::TReader
{
public:
    TReader(TQuorDTA& pOwner, QByteArrayView pData, const QString& pSource)
        : fOwner(pOwner), fData(pData), fSource(pSource)
    {}

    void ReadAll();
    void ReadARecord();

private:
    [[noreturn]] void Fail(const QString& pText, const QString& pField, qsizetype pOffset) const;
    // sliced requires the range to lie inside fData, so each Read routine first makes sure that
    // the record's bytes are present.
    QByteArrayView Field(qsizetype pOffset, qsizetype pLength) const
    {
        return fData.sliced(fPos + pOffset, pLength);
    }
    quint64 Number(qsizetype pOffset, qsizetype pLength, const QString& pText,
                   const QString& pField) const;
    QDate ReadDate(qsizetype pOffset, qsizetype pLength, bool pBlankIsToday) const;
    void ReadCRecord();
    void ReadERecord();

    TQuorDTA& fOwner;
    // A view, so the content must outlive the reader; ReadFile keeps the file or its copy open for
    // the whole read.
    QByteArrayView fData;
    QString fSource;
    // Offset of the current record's first byte in fData; Field offsets and the byte positions in
    // Fail are relative to it.
    qsizetype fPos = 0;
    // Running count of records across all logical files, shown in error texts.
    int fRecord = 0;
    // Type of the record being read; ReadAll sets 'E' before reporting a missing E record.
    char fRecordType = 'A';
    // Totals of the current logical file, reset by each A record and compared with the following E
    // record.
    int fFileCount = 0;
    quint64 fFileSumKonto = 0;
    quint64 fFileSumBLZ = 0;
    quint64 fFileSumCents = 0;
};

// Builds a context line from the source, the record number and the record type. When a field is
// named, it adds the 1-based absolute byte, e.g. offset 7 in a record at fPos 128 reports byte
// 136.
void TQuorDTA::TReader::Fail(const QString& pText, const QString& pField, qsizetype pOffset) const
{
    QString context = QStringLiteral("\r\nDatei: %1, Datensatz %2 (%3)").arg(fSource).arg(fRecord);
    context = context.arg(QChar::fromLatin1(fRecordType));
    if (!pField.isEmpty())
        context += QStringLiteral(", Feld %1 ab Byte %2").arg(pField).arg(fPos + pOffset + 1);
    throw EDTAException(pText + context);
}

// Turns a failed parse into Fail with the given text, so every mandatory numeric field stops the
// read.
quint64 TQuorDTA::TReader::Number(qsizetype pOffset, qsizetype pLength, const QString& pText,
                                  const QString& pField) const
{
    const std::optional<quint64> value = ParseNumber(Field(pOffset, pLength));
    if (!value)
        Fail(FormatError() + pText, pField, pOffset);
    return *value;
}

// Reads ddMMyy or ddMMyyyy, depending on pLength.
QDate TQuorDTA::TReader::ReadDate(qsizetype pOffset, qsizetype pLength, bool pBlankIsToday) const
{
    const QByteArrayView text = Field(pOffset, pLength);
    // Only the execution date passes pBlankIsToday; a blank creation date fails the digit check.
    if (pBlankIsToday && IsBlank(text))
        return QDate::currentDate();
    const QString error = QStringLiteral("Fehler beim Konvertieren eines Datums.");
    const bool digits =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits)
        Fail(FormatError() + error, QStringLiteral("Datum"), pOffset);
    const int day = text.first(2).toInt();
    const int month = text.sliced(2, 2).toInt();
    int year = text.sliced(4).toInt();
    // A day, month or year of zero yields today instead of an error.
    if (day == 0 || month == 0 || year == 0)
        return QDate::currentDate();
    // Two-digit years: the format dates from 1980, so 80..99 are the last century.
    if (pLength == 6)
        year += year >= 80 ? 1900 : 2000;
    const QDate date(year, month, day);
    if (!date.isValid())
        Fail(FormatError() + error, QStringLiteral("Datum"), pOffset);
    return date;
}

// Each logical file starts with an A record, continues with C records and ends with an E record.
// If anything other than padding follows, it must be the next A record.
void TQuorDTA::TReader::ReadAll()
{
    bool first = true;
    for (;;)
    {
        // Cancellation is checked only from the second file on, so the first A record is always
        // read.
        if (!first && fOwner.fCancelled)
            return;
        ReadARecord();
        first = false;
        for (;;)
        {
            if (fOwner.fCancelled)
                return;
            // With fewer than five bytes left, the type byte at offset 4 cannot exist, and with
            // only padding left the E record never came. Both cases are reported as a missing E
            // record, with the counter advanced to the record that was expected.
            if (fData.size() - fPos < 5 ||
                std::all_of(fData.begin() + fPos, fData.end(), IsPadding))
            {
                fRecordType = 'E';
                ++fRecord;
                Fail(FormatError() + QStringLiteral("Der E-Datensatz fehlt."), QString(), 0);
            }
            // Uppercased, so a lowercase 'e' still ends the file, while ReadCRecord requires an
            // uppercase 'C'.
            const char type = char(QChar::toUpper(uchar(fData[fPos + 4])));
            if (type == 'E')
            {
                ReadERecord();
                break;
            }
            ReadCRecord();
        }
        while (fPos < fData.size() && IsPadding(fData[fPos]))
            ++fPos;
        if (fPos >= fData.size())
            return;
    }
}

// Also copies the header's sender, dates and file kind into the owner, so after a read the owner
// describes the last logical file.
void TQuorDTA::TReader::ReadARecord()
{
    ++fRecord;
    fRecordType = 'A';
    if (fData.size() - fPos < cRecordSize || Field(0, 5) != "0128A")
        Fail(HeaderError(), QString(), 0);
    const QByteArrayView kind = Field(5, 2);
    if (kind != "LK" && kind != "GK")
        Fail(FormatError() +
                 QStringLiteral("Unbekannte Dateiart \"%1\".").arg(TWindows1252::Decode(kind)),
             QStringLiteral("Dateiart"), 5);
    // LK is a debit file. GK clears Abbuchungsauftrag, as SetLastschriften(false) does.
    fOwner.fLastschriften = kind == "LK";
    if (!fOwner.fLastschriften)
        fOwner.fAbbuchungsauftrag = false;
    fOwner.fAuftraggeberBLZ =
        qint32(Number(7, 8, QStringLiteral("Fehler beim Konvertieren einer Bankleitzahl."),
                      QStringLiteral("Bankleitzahl")));
    fOwner.fAuftraggeberName = fOwner.Decode(Field(23, 27));
    fOwner.fDiskettenErstellDatum = ReadDate(50, 6, false);
    fOwner.fAuftraggeberKontoNr =
        qint64(Number(60, 10, QStringLiteral("Fehler beim Konvertieren einer Kontonummer."),
                      QStringLiteral("Kontonummer")));
    // The reference number may be blank or all digits.
    if (!IsBlank(Field(70, 10)) && !ParseNumber(Field(70, 10)))
        Fail(FormatError() + QStringLiteral("Fehler beim Konvertieren der Referenznummer."),
             QStringLiteral("Referenznummer"), 70);
    fOwner.fAusfuehrungsdatum = ReadDate(95, 8, true);
    // Files since the euro carry the currency mark; only older ones may leave it blank.
    const char currency = fData[fPos + 127];
    // A blank mark with creation date 311201 (year 2001) passes, while the same blank with 010102
    // (year 2002) fails.
    if (currency != '1' && !(currency == ' ' && fOwner.fDiskettenErstellDatum.year() < 2002))
        Fail(FormatError() + QStringLiteral("Das Währungskennzeichen fehlt oder ist unbekannt."),
             QStringLiteral("Währungskennzeichen"), 127);
    fPos += cRecordSize;
    // Starts the per-file totals that ReadERecord checks.
    fFileCount = 0;
    fFileSumKonto = fFileSumBLZ = fFileSumCents = 0;
}

// The length field counts 187 bytes plus 29 per extension, while the record fills whole 128-byte
// segments. Three extensions give a length of 274 and 3 segments (384 bytes).
void TQuorDTA::TReader::ReadCRecord()
{
    ++fRecord;
    fRecordType = 'C';
    const QString headerError = QStringLiteral("Fehler beim Einlesen eines C-Datensatz-Headers");
    // Must be an uppercase 'C'; ReadAll sends every type other than 'E' here.
    if (fData[fPos + 4] != 'C')
        Fail(FormatError() + headerError, QStringLiteral("Satzart"), 4);
    const std::optional<quint64> length = ParseNumber(Field(0, 4));
    if (!length)
        Fail(FormatError() + headerError, QStringLiteral("Satzlänge"), 0);
    const QString truncated = QStringLiteral("Die Datei endet mitten in einem C-Datensatz.");
    // Two segments are the least any C record takes; they must be present before the extension
    // count at byte 185 is read.
    if (fData.size() - fPos < 2 * cRecordSize)
        Fail(FormatError() + truncated, QString(), 0);
    const std::optional<quint64> extensions = ParseNumber(Field(185, 2));
    if (!extensions || *extensions > cMaxExtensions)
        Fail(FormatError() + QStringLiteral("Fehler beim Konvertieren der Erweiterungen-Anzahl."),
             QStringLiteral("Erweiterungen"), 185);
    const int extensionCount = int(*extensions);
    if (*length != quint64(187 + cPartSize * extensionCount))
        Fail(FormatError() + QStringLiteral("Die Satzlänge %1 passt nicht zu %2 Erweiterungen.")
                                 .arg(*length)
                                 .arg(extensionCount),
             QStringLiteral("Satzlänge"), 0);
    const int segments = SegmentsForExtensions(extensionCount);
    // Checked again once the segment count is known, before any extension field is sliced.
    if (fData.size() - fPos < qsizetype(segments) * cRecordSize)
        Fail(FormatError() + truncated, QString(), 0);

    const QString blzError = QStringLiteral("Fehler beim Konvertieren einer Bankleitzahl.");
    const QString kontoError = QStringLiteral("Fehler beim Konvertieren einer Kontonummer.");
    const quint64 blz = Number(13, 8, blzError, QStringLiteral("Bankleitzahl"));
    const quint64 konto = Number(21, 10, kontoError, QStringLiteral("Kontonummer"));
    const QByteArrayView kundenField = Field(31, 13);
    QString kundenNummer;
    // If the 11 digits inside the 13-byte field parse, they give the customer number, and zero
    // gives none. Any other content is kept as trimmed text.
    if (const std::optional<quint64> number = ParseNumber(kundenField.sliced(1, 11)))
    {
        if (*number != 0)
            kundenNummer = QString::number(*number);
    }
    else
        kundenNummer = TWindows1252::Decode(kundenField).trimmed();
    const QByteArrayView key = Field(44, 5);
    // A debit file holds only debit keys (04, 05) and a transfer file only transfer keys (5x),
    // otherwise the bank would book the money in the wrong direction.
    const bool debitKey = key[0] == '0';
    // For example, 05000 passes in an LK file, while 51000 in an LK file, 04000 in a GK file or
    // 61000 in a GK file fails.
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        debitKey != fOwner.fLastschriften || (!debitKey && key[0] != '5'))
        Fail(FormatError() + QStringLiteral("Der Textschlüssel \"%1\" passt nicht zur Dateiart %2.")
                                 .arg(TWindows1252::Decode(key), fOwner.fLastschriften
                                                                     ? QStringLiteral("LK")
                                                                     : QStringLiteral("GK")),
             QStringLiteral("Textschlüssel"), 44);
    // The older amount field is optional; a non-numeric value counts as zero.
    const quint64 dmCents = ParseNumber(Field(50, 11)).value_or(0);
    // The sender's bank code and account must be digits but are not compared with the A record.
    Number(61, 8, blzError, QStringLiteral("Bankleitzahl des Auftraggebers"));
    Number(69, 10, kontoError, QStringLiteral("Kontonummer des Auftraggebers"));
    quint64 cents = Number(79, 11, QStringLiteral("Fehler beim Konvertieren des Betrages."),
                           QStringLiteral("Betrag"));
    // When the euro field is zero and the older field holds an amount, that amount is taken as the
    // cent value.
    if (cents == 0 && dmCents > 0)
        cents = dmCents;
    const QString name = fOwner.Decode(Field(93, 27));
    QStringList zwecke;
    // The first purpose sits at byte 155 of the second segment, outside the extension parts.
    const QString first = fOwner.Decode(Field(155, 27));
    if (!first.isEmpty())
        zwecke.append(first);
    for (int index = 0; index < extensionCount; ++index)
    {
        const qsizetype offset = ExtensionOffset(index);
        const QByteArrayView type = Field(offset, 2);
        // Parts of type 01 and 03 are accepted, but only the texts of 02 parts become purpose
        // lines.
        if (type != "01" && type != "02" && type != "03")
            Fail(FormatError() + QStringLiteral("Unbekannte Art einer Erweiterung \"%1\".")
                                     .arg(TWindows1252::Decode(type)),
                 QStringLiteral("Erweiterung %1").arg(index + 1), offset);
        const QString text = fOwner.Decode(Field(offset + 2, cTextSize));
        if (type == "02" && !text.isEmpty())
            zwecke.append(text);
    }

    // Per-file sums feed the E-record check, while the owner's totals run over every file in the
    // content.
    ++fFileCount;
    fFileSumKonto += konto;
    fFileSumBLZ += blz;
    fFileSumCents += cents;
    ++fOwner.fAnzahlBuchungen;
    fOwner.fSummeKontonummer += konto;
    fOwner.fSummeBLZ += blz;
    const Currency betrag = Currency::FromCents(qint64(cents));
    fOwner.fSummeBetrag += betrag;
    fPos += qsizetype(segments) * cRecordSize;
    // The callback receives each booking after the totals are updated.
    if (fOwner.FOnExtendedDTAImport)
        fOwner.FOnExtendedDTAImport(name, zwecke, kundenNummer, TWindows1252::Decode(key), betrag,
                                    qint64(blz), qint64(konto));
}

// Compares the record count, the account and bank-code sums and the cent total with what this
// file's C records added up to.
void TQuorDTA::TReader::ReadERecord()
{
    ++fRecord;
    fRecordType = 'E';
    if (fData.size() - fPos < cRecordSize)
        Fail(FormatError() + QStringLiteral("Die Datei endet mitten im E-Datensatz."), QString(),
             0);
    const QString sumError = QStringLiteral("Fehler beim Konvertieren einer Kontrollsumme.");
    // Offsets 10, 30, 47 and 64 match those that WriteERecord produces.
    const quint64 count = Number(10, 7, sumError, QStringLiteral("Anzahl C-Datensätze"));
    const quint64 sumKonto = Number(30, 17, sumError, QStringLiteral("Summe Kontonummern"));
    const quint64 sumBLZ = Number(47, 17, sumError, QStringLiteral("Summe Bankleitzahlen"));
    const quint64 sumCents = Number(64, 13, sumError, QStringLiteral("Summe Beträge"));
    // Fail never returns, so the first differing sum stops the read.
    const auto mismatch = [this](const QString& pWhat, quint64 pExpected, quint64 pRead,
                                 const QString& pField, qsizetype pOffset) {
        Fail(FormatError() +
                 QStringLiteral("%1 im E-Datensatz (%2) stimmt nicht mit den C-Datensätzen (%3) "
                                "überein.")
                     .arg(pWhat)
                     .arg(pExpected)
                     .arg(pRead),
             pField, pOffset);
    };
    if (count != quint64(fFileCount))
        mismatch(QStringLiteral("Die Anzahl der C-Datensätze"), count, quint64(fFileCount),
                 QStringLiteral("Anzahl C-Datensätze"), 10);
    if (sumKonto != fFileSumKonto)
        mismatch(QStringLiteral("Die Summe der Kontonummern"), sumKonto, fFileSumKonto,
                 QStringLiteral("Summe Kontonummern"), 30);
    if (sumBLZ != fFileSumBLZ)
        mismatch(QStringLiteral("Die Summe der Bankleitzahlen"), sumBLZ, fFileSumBLZ,
                 QStringLiteral("Summe Bankleitzahlen"), 47);
    if (sumCents != fFileSumCents)
        mismatch(QStringLiteral("Die Summe der Beträge"), sumCents, fFileSumCents,
                 QStringLiteral("Summe Beträge"), 64);
    fPos += cRecordSize;
}

TQuorDTA::TQuorDTA()
{
    // A "drive" is a mount point here; the home folder stands in for the first floppy drive.
    SetPath(QDir::homePath());
    // The default name starts with DTAUS0, so Clean uses the bracket mapping unless another name
    // is set.
    fDTAFilename = QStringLiteral("DTAUS0.TXT");
    // Refreshed by Start until SetDiskettenErstellDatum fixes a date.
    fDiskettenErstellDatum = QDate::currentDate();
}

// Keeps the rule that Abbuchungsauftrag implies Lastschriften: clearing debits clears it, and
// SetAbbuchungsauftrag(true) turns debits on.
void TQuorDTA::SetLastschriften(bool pValue)
{
    fLastschriften = pValue;
    if (!pValue)
        fAbbuchungsauftrag = false;
}

void TQuorDTA::SetAbbuchungsauftrag(bool pValue)
{
    fAbbuchungsauftrag = pValue;
    if (pValue)
        fLastschriften = true;
}

// Only a key of exactly five characters after trimming is kept; any other length clears it, so
// PaymentKey falls back to the flags.
void TQuorDTA::SetZahlungsschluessel(const QString& pValue)
{
    const QString trimmed = pValue.trimmed();
    fZahlungsschluessel = trimmed.size() == 5 ? trimmed : QString();
}

void TQuorDTA::SetDiskettenErstellDatum(const QDate& pValue)
{
    fDiskettenErstellDatum = pValue;
    FAutoDiskettenErstellDatum = false;
}

// Decided by the name the bank sees: TargetFilename when it is set, otherwise DTAFilename.
bool TQuorDTA::UsesDTAUS0Charset() const
{
    return (fTargetFilename.isEmpty() ? fDTAFilename : fTargetFilename)
        .startsWith(QStringLiteral("DTAUS0"));
}

QByteArray TQuorDTA::Clean(const QString& pText) const
{
    const bool dtaus0 = UsesDTAUS0Charset();
    QByteArray result;
    result.reserve(pText.size());
    for (const QChar c : pText)
    {
        // Per character, so that ß stays one letter instead of becoming "SS".
        const char32_t upper = c.unicode() == 0xDF ? 0xDF : QChar::toUpper(char32_t(c.unicode()));
        switch (upper)
        {
        case 0xC4:
            result.append(dtaus0 ? '[' : '\x8E');
            continue;
        case 0xD6:
            result.append(dtaus0 ? '\\' : '\x99');
            continue;
        case 0xDC:
            result.append(dtaus0 ? ']' : '\x9A');
            continue;
        case 0xDF:
            result.append(dtaus0 ? '~' : '\xE1');
            continue;
        default:
            break;
        }
        // Accented letters other than the four, and any other non-ASCII character, are dropped
        // rather than replaced.
        if (upper < 0x80 && IsPlainAllowed(char(upper)))
            result.append(char(upper));
    }
    return result;
}

// Reverses Clean and accepts both mappings whatever the file name is. Lowercase bytes are
// uppercased, and the result is trimmed, so an all-blank field gives an empty string.
QString TQuorDTA::Decode(QByteArrayView pField) const
{
    QString result;
    result.reserve(pField.size());
    for (const char byte : pField)
    {
        switch (uchar(byte))
        {
        case '[':
        case 0x8E:
            result.append(QChar(0xC4));
            continue;
        case '\\':
        case 0x99:
            result.append(QChar(0xD6));
            continue;
        case ']':
        case 0x9A:
            result.append(QChar(0xDC));
            continue;
        case '~':
        case 0xE1:
            result.append(QChar(0xDF));
            continue;
        default:
            break;
        }
        const char upper = byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte;
        if (IsPlainAllowed(upper))
            result.append(QLatin1Char(upper));
        else
        {
            const uchar code = uchar(byte);
            const bool umlaut = code == 0xC4 || code == 0xD6 || code == 0xDC || code == 0xDF ||
                                code == 0xE4 || code == 0xF6 || code == 0xFC;
            // Windows-1252 umlauts are always taken over. Other bytes outside the allowed set are
            // kept only while ValidateData is off and are dropped otherwise.
            if (umlaut || !FValidateData)
                result.append(TWindows1252::Decode(QByteArrayView(&byte, 1)));
        }
    }
    return result.trimmed();
}

// Order of precedence: an explicit five-character key, then 04000 for Abbuchungsauftrag, then
// 05000 for debits, otherwise 51000.
QByteArray TQuorDTA::PaymentKey() const
{
    if (fZahlungsschluessel.size() == 5)
        return TWindows1252::Encode(fZahlungsschluessel);
    if (fAbbuchungsauftrag)
        return QByteArrayLiteral("04000");
    return fLastschriften ? QByteArrayLiteral("05000") : QByteArrayLiteral("51000");
}

// Keeps a persistent counter from 0 to 9999. A missing value gives 1, a negative value or 9999
// wraps to 0, and 42 becomes the label "0042". The label is only logged and stored for the note;
// it is not applied to the volume.
QString TQuorDTA::NextDiskettenNummer()
{
    TRegistry registry;
    if (!registry.OpenKey(CounterKey(), true))
        throw EDTAException(
            QStringLiteral("TQuorDTA.Start: the diskette counter %1 cannot be opened")
                .arg(CounterKey()));
    const int current = registry.ValueExists(QStringLiteral("Nummer"))
                            ? registry.ReadInteger(QStringLiteral("Nummer"))
                            : 0;
    const int next = current < 0 || current >= 9999 ? 0 : current + 1;
    registry.WriteInteger(QStringLiteral("Nummer"), next);
    fVolumeLabel = QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
    TCommonMessageManager::WriteDebug(
        QStringLiteral("TQuorDTA.Start: volume label %1 of %2 not set: a volume label can only be "
                       "set with root rights")
            .arg(fVolumeLabel, fPath));
    return fVolumeLabel;
}

// An explicit key decides the file kind when one is set: 04000 and 05000 make LK, and any other
// key makes GK. Without a key, the Lastschriften flag decides.
void TQuorDTA::WriteARecord()
{
    const bool lk = (fLastschriften && fZahlungsschluessel.isEmpty()) ||
                    fZahlungsschluessel == QStringLiteral("04000") ||
                    fZahlungsschluessel == QStringLiteral("05000");
    QByteArray record;
    record.reserve(cRecordSize);
    record.append("0128A");
    record.append(lk ? "LK" : "GK");
    // The sender's bank code is padded with blanks here but with zeros in each C record.
    AppendNumber(record, Fitting(fAuftraggeberBLZ, 8, QStringLiteral("Bankleitzahl")), 8, ' ');
    record.append("00000000");
    AppendText(record, Clean(fAuftraggeberName), cTextSize);
    // A two-digit year, so ReadDate's 80..99 rule applies when the file is read back.
    record.append(fDiskettenErstellDatum.toString(QStringLiteral("ddMMyy")).toLatin1());
    // The four bytes after the date carry the counter only for Zentralbank files, which also
    // advances the persistent counter.
    if (fZentralbank)
        record.append(NextDiskettenNummer().toLatin1());
    else
        record.append(4, ' ');
    AppendNumber(record, Fitting(fAuftraggeberKontoNr, 10, QStringLiteral("Kontonummer")), 10);
    record.append("0000000000");
    record.append(15, ' ');
    // An invalid execution date leaves eight blanks, which the reader takes as today.
    if (fAusfuehrungsdatum.isValid())
        record.append(fAusfuehrungsdatum.toString(QStringLiteral("ddMMyyyy")).toLatin1());
    else
        record.append(8, ' ');
    record.append(24, ' ');
    record.append('1');
    // 5 + 2 + 8 + 8 + 27 + 6 + 4 + 10 + 10 + 15 + 8 + 24 + 1 = 128.
    Q_ASSERT(record.size() == cRecordSize);
    fStream.append(record);
}

// Only stStarted is refused. Starting from stBooking clears the stream and counters and begins a
// new file.
void TQuorDTA::Start()
{
    if (State_ == stStarted)
    {
        DoError(QStringLiteral("Die Methode Start() wurde bereits aufgerufen."));
        return;
    }
    State_ = stStarted;
    // A refused start leaves the component ready for the next attempt.
    try
    {
        if (fAusfuehrungsdatum.isValid())
        {
            const QDate today = QDate::currentDate();
            // Past dates, and dates more than the limit ahead, are replaced by today with a
            // warning. With a limit of 15 on the 1st, the 16th passes and the 17th becomes the
            // 1st.
            if (fAusfuehrungsdatum < today ||
                (fAusfuehrungsdatum > today &&
                 fAusfuehrungsdatum > today.addDays(MaximumExecutionDays())))
            {
                fAusfuehrungsdatum = today;
                DoWarning(QStringLiteral("Das Ausführungsdatum darf das aktuelle Datum um "
                                         "höchstens 15 Tage überschreiten."));
            }
        }
        ValidateBLZ(fAuftraggeberBLZ);
        ValidateKontoNr(fAuftraggeberKontoNr);
        // Counters and the buffer start empty for each file; the A record is the first content.
        fAnzahlBuchungen = 0;
        fStream.clear();
        ValidateName(fAuftraggeberName);
        fSummeBLZ = 0;
        fSummeKontonummer = 0;
        fSummeBetrag = Currency();
        if (FAutoDiskettenErstellDatum)
            fDiskettenErstellDatum = QDate::currentDate();
        WriteARecord();
    }
    catch (...)
    {
        // Any exception, such as a validation error with ShowWarnings off or a counter that cannot
        // be opened, resets the state and drops the partial stream before rethrowing.
        State_ = stReady;
        fStream.clear();
        throw;
    }
}

// The purposes arrive by value, so the cleanup below leaves the caller's list untouched. With
// ShowWarnings on, a failed check only shows its text and the booking is still written, unless
// Fitting refuses a value.
void TQuorDTA::Buchung(const QString& pName, QStringList pVerwendungszwecke, Currency pBetrag,
                       qint64 pBLZ, qint64 pKontoNr)
{
    if (State_ != stStarted && State_ != stBooking)
    {
        DoError(QStringLiteral("Es muss zunächst die Methode Start() aufgerufen werden."));
        return;
    }
    State_ = stBooking;
    ValidateBLZ(pBLZ);
    ValidateKontoNr(pKontoNr);
    ValidateName(pName);
    ValidateBetrag(pBetrag);
    // Blank lines are removed before counting, so they take no extension part.
    pVerwendungszwecke.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    // One long purpose is cut at blanks, as every purpose is, so no word is torn apart.
    if (pVerwendungszwecke.size() == 1 && pVerwendungszwecke.first().size() > cTextSize)
    {
        pVerwendungszwecke = TPurposeLines::Split(pVerwendungszwecke.first(), cTextSize);
        // Trailing blanks of the last piece are removed, and an empty last piece is dropped when
        // at least one piece remains.
        pVerwendungszwecke.last() = pVerwendungszwecke.last().trimmed();
        if (pVerwendungszwecke.size() > 1 && pVerwendungszwecke.last().isEmpty())
            pVerwendungszwecke.removeLast();
    }
    ValidateVerwendungszwecke(int(pVerwendungszwecke.size()));
    WriteCRecord(pName, pVerwendungszwecke, pBetrag, pBLZ, pKontoNr);
}

void TQuorDTA::Buchung(const QString& pName, const QString& pZweck1, const QString& pZweck2,
                       const QString& pZweck3, Currency pBetrag, qint64 pBLZ, qint64 pKontoNr)
{
    // The first line is always passed, even when empty; Buchung removes it if it is blank.
    QStringList lines{pZweck1};
    if (!pZweck2.isEmpty())
        lines.append(pZweck2);
    if (!pZweck3.isEmpty())
        lines.append(pZweck3);
    Buchung(pName, lines, pBetrag, pBLZ, pKontoNr);
}

// The first segment holds the fixed fields and the payee name. The second holds the sender name,
// the first purpose, the extension count and two extension parts; every further segment holds
// four. Five lines give 4 extensions, 3 segments and a length of 158 + 29 * 5 = 303, which equals
// the reader's 187 + 29 * 4.
void TQuorDTA::WriteCRecord(const QString& pName, const QStringList& pVerwendungszwecke,
                            Currency pBetrag, qint64 pBLZ, qint64 pKontoNr)
{
    QList<QByteArray> lines;
    for (const QString& line : pVerwendungszwecke)
        lines.append(Clean(line));
    // An empty list still writes one blank first purpose, so count is at least one and the
    // extension count never drops below zero.
    if (lines.isEmpty())
        lines.append(QByteArray());
    if (lines.size() > cMaxLines)
        throw EDTAException(QStringLiteral("Es sind nicht mehr als 14 Verwendungszwecke erlaubt."));
    const int count = int(lines.size());
    // Rounded to cents before it is written and summed, so the E record's total equals the sum of
    // the written amounts.
    const Currency betrag = pBetrag.Rounded(2);
    const quint64 cents = Fitting(betrag.ToCents(), 11, QStringLiteral("Betrag"));
    const quint64 blz = Fitting(pBLZ, 8, QStringLiteral("Bankleitzahl"));
    const quint64 konto = Fitting(pKontoNr, 10, QStringLiteral("Kontonummer"));

    QByteArray record;
    record.reserve(cRecordSize * SegmentsForExtensions(count - 1));
    AppendNumber(record, quint64(158 + cPartSize * count), 4);
    record.append('C');
    // After the 'C' at byte 4 come 8 zeros, the payee's bank code at 13 and account at 21, 13
    // zeros, the key at 44 and a blank. Then an 11-zero older amount at 50, the sender's bank code
    // at 61 and account at 69, and the amount at 79, all at the offsets the reader uses.
    record.append("00000000");
    AppendNumber(record, blz, 8);
    AppendNumber(record, konto, 10);
    record.append("0000000000000");
    record.append(PaymentKey());
    record.append(' ');
    record.append("00000000000");
    AppendNumber(record, Fitting(fAuftraggeberBLZ, 8, QStringLiteral("Bankleitzahl")), 8);
    AppendNumber(record, Fitting(fAuftraggeberKontoNr, 10, QStringLiteral("Kontonummer")), 10);
    AppendNumber(record, cents, 11);
    record.append(3, ' ');
    AppendText(record, Clean(pName), cTextSize);
    record.append(8, ' ');
    QString sender = fAuftraggeberName;
    // The C record's sender name drops "NVORUMS " wherever it occurs; the A record keeps the full
    // name.
    sender.remove(QStringLiteral("NVORUMS "));
    AppendText(record, Clean(sender), cTextSize);
    AppendText(record, lines.first(), cTextSize);
    // The two blanks bring the two-digit extension count to bytes 185 and 186 of the record, where
    // the reader expects it.
    record.append("1  ");
    AppendNumber(record, quint64(count - 1), 2);
    // Writes line pLine as an 02 part or, past the last line, 29 blanks, so every segment keeps
    // its full length.
    const auto appendPart = [&](int pLine) {
        if (pLine < count)
        {
            record.append("02");
            AppendText(record, lines[pLine], cTextSize);
        }
        else
            record.append(cPartSize, ' ');
    };
    appendPart(1);
    appendPart(2);
    // Completes the second segment: 27 + 27 + 3 + 2 + 2 * 29 + 11 = 128.
    record.append(11, ' ');
    for (int segmentStart = 3; segmentStart < count; segmentStart += 4)
    {
        for (int line = segmentStart; line < segmentStart + 4; ++line)
            appendPart(line);
        record.append(12, ' ');
    }
    Q_ASSERT(record.size() % cRecordSize == 0);

    // The totals change only after the record is fully built, so a Fitting refusal leaves them
    // untouched.
    ++fAnzahlBuchungen;
    fSummeKontonummer += konto;
    fSummeBLZ += blz;
    fSummeBetrag += betrag;
    fStream.append(record);
}

void TQuorDTA::WriteERecord()
{
    QByteArray record;
    record.reserve(cRecordSize);
    record.append("0128E");
    record.append(5, ' ');
    // The count at 10, the account sum at 30, the bank-code sum at 47 and the cent total at 64
    // match ReadERecord's offsets.
    AppendNumber(record, Fitting(fAnzahlBuchungen, 7, QStringLiteral("Anzahl")), 7);
    record.append("0000000000000");
    AppendNumber(record, fSummeKontonummer, 17);
    AppendNumber(record, fSummeBLZ, 17);
    AppendNumber(record, Fitting(fSummeBetrag.ToCents(), 13, QStringLiteral("Summe Beträge")), 13);
    record.append(51, ' ');
    Q_ASSERT(record.size() == cRecordSize);
    fStream.append(record);
}

// From stStarted or stBooking, writes the E record and the file and returns to stReady. An
// exception while writing leaves State_ unchanged.
void TQuorDTA::Finish()
{
    if (State_ == stReady)
    {
        DoError(QStringLiteral("Die Methode Start() wurde noch nicht aufgerufen oder Finish() "
                               "wurde bereits aufgerufen."));
        return;
    }
    WriteERecord();
    // An empty DTAFilename writes nothing; the content stays available through DTAFileContent.
    if (!fStream.isEmpty() && !fDTAFilename.isEmpty())
    {
        const QString fileName = fPath + fDTAFilename;
        // Written beside the target and renamed at the end, so a failed write leaves no half
        // file. Unbuffered, because a buffered flush that writes only part of the content (a
        // full disk) still reports success and the rename would then put a cut file in place.
        QSaveFile file(ApiPath(fileName));
        // errno is cleared so that a code left by earlier calls is not taken for this failure;
        // with no code, access denied is reported.
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        {
            const int error = errno;
            throw EFCreateError(fileName,
                                error != 0 ? ErrnoToWinError(error) : WinError::cAccessDenied);
        }
        errno = 0;
        qint64 written = 0;
        // Loops because an unbuffered write may take only part of the data; a result of zero or
        // less stops the loop and is reported below.
        while (written < fStream.size())
        {
            const qint64 part = file.write(fStream.constData() + written, fStream.size() - written);
            if (part <= 0)
                break;
            written += part;
        }
        const int error = errno;
        // commit puts the staged file in place, and cancelWriting discards it on either failure,
        // so the target is never left half written.
        if (written != fStream.size() || !file.commit())
        {
            file.cancelWriting();
            throw EDTAException(QStringLiteral("%1: %2").arg(
                fileName,
                error != 0 ? SysErrorMessage(ErrnoToWinError(error)) : file.errorString()));
        }
    }
    State_ = stReady;
    // Notes are printed only after the file is written, through the installed printer service;
    // without a service, the count is logged.
    if (fAnzahlBegleitzettel == 0)
        return;
    const std::shared_ptr<IDTANotePrinter> printer = IDTANotePrinter::Service();
    if (printer)
        printer->Print(AccompanyingNote(), fAnzahlBegleitzettel);
    else
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TQuorDTA.Finish: no printer installed, %1 accompanying note(s) of %2 "
                           "not printed")
                .arg(fAnzahlBegleitzettel)
                .arg(fDTAFilename));
}

// The volume name is the counter label of a Zentralbank run, otherwise the name of the storage
// that holds fPath.
TDTAAccompanyingNote TQuorDTA::AccompanyingNote() const
{
    TDTAAccompanyingNote note;
    note.FileName = fDTAFilename;
    if (!fDTAFilename.isEmpty())
        note.VolumeName = fVolumeLabel.isEmpty() ? QStorageInfo(fPath).name() : fVolumeLabel;
    note.Date = QDate::currentDate();
    note.Lastschriften = fLastschriften;
    note.AnzahlBuchungen = fAnzahlBuchungen;
    note.SummeBetrag = fSummeBetrag;
    note.SummeKontonummer = fSummeKontonummer;
    note.SummeBLZ = fSummeBLZ;
    note.AuftraggeberBLZ = fAuftraggeberBLZ;
    note.AuftraggeberKontoNr = fAuftraggeberKontoNr;
    note.AuftraggeberName = fAuftraggeberName;
    return note;
}

QString TQuorDTA::Begleitzettel() const
{
    const TDTAAccompanyingNote note = AccompanyingNote();
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (!note.FileName.isEmpty())
    {
        text += QStringLiteral("Dateiname: ") + note.FileName + crlf;
        text += QStringLiteral("Disketten-Nr: ") + note.VolumeName + crlf;
    }
    text += QStringLiteral("Datum: ") + DateToStr(QDateToDateTime(note.Date)) + crlf;
    text += QStringLiteral("Anzahl Datensätze C: ") + QString::number(note.AnzahlBuchungen) + crlf;
    // The amount has two decimals, and both sums are zero-padded to 17 digits as in the E record.
    text += QStringLiteral("Summe Datensätze C (EUR): ") +
            Format(QStringLiteral("%1.2f"), {note.SummeBetrag.ToDouble()}) + crlf;
    text += QStringLiteral("Summe Kontonummern: ") +
            QStringLiteral("%1").arg(note.SummeKontonummer, 17, 10, QLatin1Char('0')) + crlf;
    text += QStringLiteral("Summe Bankleitzahlen: ") +
            QStringLiteral("%1").arg(note.SummeBLZ, 17, 10, QLatin1Char('0')) + crlf;
    text += QStringLiteral("Bankleitzahl Absenderbank: ") + QString::number(note.AuftraggeberBLZ) +
            crlf;
    text +=
        QStringLiteral("Kontonummer Absender: ") + QString::number(note.AuftraggeberKontoNr) + crlf;
    text += QStringLiteral("Absender: ") + note.AuftraggeberName;
    return text;
}

// Resets the totals and the cancel flag before reading. The first EDTAException goes through
// DoError, so it is thrown or shown, and the totals keep what was counted up to that point.
void TQuorDTA::ReadContent(QByteArrayView pContent, const QString& pSource)
{
    fAnzahlBuchungen = 0;
    fSummeBetrag = Currency();
    fSummeBLZ = 0;
    fSummeKontonummer = 0;
    fCancelled = false;
    try
    {
        TReader reader(*this, pContent, pSource);
        reader.ReadAll();
    }
    catch (const EDTAException& e)
    {
        DoError(e.Message());
    }
}

// With pPrepareOnly, only the first A record is checked and the counts are taken from the final E
// record; otherwise the whole content is read and imported.
void TQuorDTA::ReadFile(const QString& pFileName, bool pPrepareOnly)
{
    if (!FileExists(pFileName))
    {
        DoError(QStringLiteral("Der angegebene Dateiname existiert nicht."));
        return;
    }
    QFile file(ApiPath(pFileName));
    if (!file.open(QIODevice::ReadOnly))
    {
        DoError(QStringLiteral("Die gewählte Datei wird bereits von einem anderen Prozess "
                               "verwendet."));
        return;
    }
    // Mapped rather than read, so that a huge file that is not DTAUS at all is refused after its
    // first bytes.
    const qint64 size = file.size();
    QByteArray copy;
    QByteArrayView content;
    // A zero size or a failed mapping falls back to reading the whole file into copy.
    if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr)
        content = QByteArrayView(reinterpret_cast<const char*>(mapped), size);
    else
    {
        copy = file.readAll();
        content = copy;
    }
    if (!pPrepareOnly)
    {
        ReadContent(content, pFileName);
        return;
    }
    try
    {
        TReader reader(*this, content, pFileName);
        reader.ReadARecord();
    }
    catch (const EDTAException& e)
    {
        DoError(e.Message());
        return;
    }
    fAnzahlBuchungen = 0;
    fSummeBetrag = Currency();
    // Count and amount are taken only when the content ends exactly with an E record; otherwise
    // both stay zero.
    const QByteArrayView last = content.last(std::min<qsizetype>(content.size(), cRecordSize));
    if (last.size() == cRecordSize &&
        QByteArrayView(last.first(5)).compare("0128E", Qt::CaseInsensitive) == 0)
    {
        fAnzahlBuchungen = int(ParseNumber(last.sliced(10, 7)).value_or(0));
        fSummeBetrag = Currency::FromCents(qint64(ParseNumber(last.sliced(64, 13)).value_or(0)));
    }
    // Set only when the A record was accepted, so Import refuses after a failed preparation.
    fPreparedFile = pFileName;
}

void TQuorDTA::PrepareImport()
{
    // Cleared first, so a preparation that fails leaves nothing for Import to read.
    fPreparedFile.clear();
    ReadFile(fPath + fDTAFilename, true);
}

void TQuorDTA::Import()
{
    if (fPreparedFile.isEmpty())
    {
        DoError(QStringLiteral("Der angegebene Dateiname existiert nicht."));
        return;
    }
    ReadFile(fPreparedFile, false);
}

void TQuorDTA::ImportDTA(const QString& pFileName)
{
    ReadFile(pFileName, false);
}

void TQuorDTA::ImportFromString(QByteArrayView pContent)
{
    // Content of this size or less is refused with the header error before any record is parsed.
    if (pContent.size() <= 442)
    {
        DoError(HeaderError());
        return;
    }
    ReadContent(pContent, QStringLiteral("(Text)"));
}
