/*
 * Stores import settings as an XML form, reads them back, and works out a source file's column
 * separator, title row and booking-field columns. The StoredValues table drives both directions.
 * Writing first passes the settings through Normalise, which resets values that do not apply to
 * the source kind. Reading matches elements by name regardless of case and keeps the current value
 * for text that does not parse. Column assignments use one coding throughout: 0 for none, 1 for a
 * replacement text, and a column's zero-based position plus 2. HeadLines supplies the first lines
 * of a file, and the WellKnownTitles patterns score them, for the separator and title-row
 * searches.
 */
#include "files/import/TImportLib.h"

#include "core/errors/Exceptions.h"
#include "core/files/EStreamError.h"
#include "core/files/Files.h"
#include "core/files/RegularFile.h"
#include "core/files/TQuorFileStream.h"
#include "core/log/TMessageManager.h"
#include "core/paths/FileDrive.h"
#include "core/paths/TPath.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/TStrings.h"
#include "files/import/EImportException.h"
#include "files/import/TADOImporter.h"
#include "files/import/TCSVFileImporter.h"
#include "files/import/TImportConnection.h"
#include "files/import/TImportFile.h"
#include "files/import/TImportSettings.h"
#include "files/import/TXLSFileImporter.h"
#include "payments/storage/ConnectionString.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>

namespace
{
// Says how a stored value is written and read: vkChar holds a character as its number, and vkList
// holds a list of texts that is handled through the List accessor alone.
enum TValueKind : quint8
{
    vkInteger,
    vkBoolean,
    vkText,
    vkChar,
    vkList
};

// One published value of the stored form: its element name, how it is written, and how it is
// read from and written to the settings.
struct TStoredValue
{
    // The element name in the XML form; reading matches it regardless of case.
    const char* Name;
    TValueKind Kind;
    // Get and Set are used for every kind but vkList, where both are null and only List is set.
    std::function<QString(const IImportSettings&)> Get;
    std::function<void(IImportSettings&, const QString&)> Set;
    std::function<QStringList&(IImportSettings&)> List;
};

// Booleans are written as True or False, and ParseBool accepts either regardless of case.
QString BoolText(bool pValue)
{
    return pValue ? QStringLiteral("True") : QStringLiteral("False");
}

bool ParseBool(const QString& pText, bool pDefault)
{
    if (pText.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (pText.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any other text, such as 1 or an empty element, keeps the current value.
    return pDefault;
}

int ParseInt(const QString& pText, int pDefault)
{
    bool ok = false;
    // Blanks around the number are ignored: " 12 " gives 12, while "12a" gives the default.
    const int value = pText.trimmed().toInt(&ok);
    return ok ? value : pDefault;
}

// An ordinal within 0 .. pLast, else the default.
template <typename TEnum> TEnum ParseOrdinal(const QString& pText, TEnum pDefault, int pLast)
{
    // The -1 for unparsable text is rejected by the range test, along with negative numbers.
    const int value = ParseInt(pText, -1);
    return value >= 0 && value <= pLast ? static_cast<TEnum>(value) : pDefault;
}

QChar ParseChar(const QString& pText, QChar pDefault)
{
    // The character is stored as its UTF-16 code, so "59" reads back as ';' and "70000" keeps the
    // default.
    const int code = ParseInt(pText, -1);
    return code >= 0 && code <= 0xFFFF ? QChar(char16_t(code)) : pDefault;
}

// Characters XML 1.0 cannot carry (and the noncharacters the stored form always replaced)
// become "?", so a stored text always reads back.
QString XmlSafe(const QString& pText)
{
    QString text = pText;
    // Code units are tested one by one, so surrogate halves pass unchanged.
    for (QChar& c : text)
    {
        const char16_t code = c.unicode();
        const bool control = code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D;
        if (control || (code >= 0xFDD0 && code <= 0xFDEF) || code == 0xFFFE || code == 0xFFFF)
            c = u'?';
    }
    return text;
}

// Each macro builds one table entry from a setting name: the element is named after the setting,
// Get calls Get<Name>, and Set parses the text with the current value as fallback, so a bad
// element leaves the setting as it was.
#define REMITRA_INT(Name)                                                                          \
    TStoredValue                                                                                   \
    {                                                                                              \
#Name, vkInteger,                                                                          \
            [](const IImportSettings& s) { return QString::number(s.Get##Name()); },               \
            [](IImportSettings& s, const QString& v) { s.Set##Name(ParseInt(v, s.Get##Name())); }, \
            nullptr       \
    }
#define REMITRA_BOOL(Name)                                                                         \
    TStoredValue                                                                                   \
    {                                                                                              \
#Name, vkBoolean, [](const IImportSettings& s) { return BoolText(s.Get##Name()); },        \
            [](IImportSettings& s, const QString& v) { s.Set##Name(ParseBool(v, s.Get##Name())); }, \
            nullptr       \
    }
// Text settings are stored and read back as they are, with no parsing.
#define REMITRA_TEXT(Name)                                                                         \
    TStoredValue                                                                                   \
    {                                                                                              \
#Name, vkText,                                                                             \
            [](const IImportSettings&                                                              \
                   s) { return s.Get##Name(); }, [](IImportSettings & s,                           \
                                                    const QString& v) { s.Set##Name(v); }, nullptr \
    }

// The order of this table is the order of the elements written, and the table is built once, on
// first use. The column indices are not among these values; the stored titles and replacement
// texts stand for them.
const QList<TStoredValue>& StoredValues()
{
    static const QList<TStoredValue> values{
        {"FileType", vkInteger,
         [](const IImportSettings& s) { return QString::number(int(s.GetFileType())); },
         [](IImportSettings& s, const QString& v) {
             // FileType, BookingType and BookingKind are written as their ordinals. They are read
             // back only within 0 up to ftSEPA, btCapitalForming or bkTemplate respectively;
             // anything else keeps the current value.
             s.SetFileType(ParseOrdinal(v, s.GetFileType(), ftSEPA));
         },
         nullptr},
        REMITRA_TEXT(FilePath),
        REMITRA_TEXT(DBConnection),
        REMITRA_TEXT(SelectedAccount),
        REMITRA_BOOL(UseAccountFromFile),
        REMITRA_BOOL(MandateMulti),
        REMITRA_BOOL(PurposeAsMandateReference),
        REMITRA_INT(PurposeAsMandateReferenceLine),
        REMITRA_INT(PurposeAsMandateReferenceStart),
        REMITRA_INT(PurposeAsMandateReferenceAmountOfChars),
        REMITRA_BOOL(PurposeAsEndToEndID),
        REMITRA_INT(PurposeAsEndToEndIDLine),
        REMITRA_INT(PurposeAsEndToEndIDStart),
        REMITRA_INT(PurposeAsEndToEndIDAmountOfChars),
        REMITRA_INT(ImportDTAPurposeLinesFrom),
        REMITRA_INT(ImportDTAPurposeLinesTo),
        REMITRA_INT(NumberOfLinesToIngoreFromBeginning),
        REMITRA_INT(NumberOfLinesToImport),
        REMITRA_BOOL(IgnoreInvalidBookings),
        REMITRA_BOOL(TreatAmountErrorAsFatalError),
        REMITRA_TEXT(TableName),
        {"DecimalSeparator", vkChar,
         [](const IImportSettings& s) {
             // The separator is written as its UTF-16 code, so an unset separator, QChar(), writes
             // 0.
             return QString::number(s.GetDecimalSeparator().unicode());
         },
         [](IImportSettings& s, const QString& v) {
             // Unlike the other setters, this one falls back to GetActualDecimalSeparator, not
             // GetDecimalSeparator.
             s.SetDecimalSeparator(ParseChar(v, s.GetActualDecimalSeparator()));
         },
         nullptr},
        {"ColumnSeparator", vkChar,
         [](const IImportSettings& s) { return QString::number(s.GetColumnSeparator().unicode()); },
         [](IImportSettings& s, const QString& v) {
             s.SetColumnSeparator(ParseChar(v, s.GetActualColumnSeparator()));
         },
         nullptr},
        {"BookingType", vkInteger,
         [](const IImportSettings& s) { return QString::number(int(s.GetBookingType())); },
         [](IImportSettings& s, const QString& v) {
             s.SetBookingType(ParseOrdinal(v, s.GetBookingType(), btCapitalForming));
         },
         nullptr},
        {"BookingKind", vkInteger,
         [](const IImportSettings& s) { return QString::number(int(s.GetBookingKind())); },
         [](IImportSettings& s, const QString& v) {
             s.SetBookingKind(ParseOrdinal(v, s.GetBookingKind(), bkTemplate));
         },
         nullptr},
        REMITRA_BOOL(OverWriteExistingMandateReference),
        {"ColumnTitles", vkList, nullptr, nullptr,
         [](IImportSettings& s) -> QStringList& { return s.GetColumnTitles(); }},
        {"ReplacementTexts", vkList, nullptr, nullptr,
         [](IImportSettings& s) -> QStringList& { return s.GetReplacementTexts(); }},
    };
    return values;
}
#undef REMITRA_INT
#undef REMITRA_BOOL
#undef REMITRA_TEXT

// Values that do not apply to the source kind go back to their defaults, so that the stored form
// of two equal jobs is equal.
void Normalise(IImportSettings& pSettings)
{
    // Only one source location survives: a database connection clears the file path, and every
    // other kind clears the connection string.
    const TFileType fileType = pSettings.GetFileType();
    if (fileType == ftDBConnection)
        pSettings.SetFilePath(QString());
    else
        pSettings.SetDBConnection(QString());

    // These are references into the settings, so every change below is made in place.
    QList<int>& indices = pSettings.GetColumnIndices();
    QStringList& titles = pSettings.GetColumnTitles();
    QStringList& replacements = pSettings.GetReplacementTexts();
    // DTA and SEPA sources reset every column assignment, title, replacement text and CSV option,
    // leaving cFieldCount empty entries in each per-field list.
    if (fileType == ftDTA || fileType == ftSEPA)
    {
        indices.fill(0, TImportSettings::cFieldCount);
        titles = QStringList(TImportSettings::cFieldCount);
        replacements = QStringList(TImportSettings::cFieldCount);
        pSettings.SetIgnoreInvalidBookings(false);
        pSettings.SetTableName(QString());
        pSettings.SetDecimalSeparator(QChar());
        pSettings.SetColumnSeparator(QChar());
        pSettings.SetBookingType(btTransfer);
        pSettings.SetNumberOfLinesToIngoreFromBeginning(1);
        pSettings.SetNumberOfLinesToImport(0);
    }
    else
        pSettings.SetUseAccountFromFile(false);

    if (fileType != ftDTA)
    {
        pSettings.SetPurposeAsMandateReference(false);
        pSettings.SetPurposeAsMandateReferenceLine(1);
        pSettings.SetPurposeAsMandateReferenceStart(1);
        pSettings.SetPurposeAsMandateReferenceAmountOfChars(TImportSettings::cDefaultCutLength);
        pSettings.SetPurposeAsEndToEndID(false);
        pSettings.SetPurposeAsEndToEndIDLine(1);
        pSettings.SetPurposeAsEndToEndIDStart(1);
        pSettings.SetPurposeAsEndToEndIDAmountOfChars(TImportSettings::cDefaultCutLength);
        pSettings.SetImportDTAPurposeLinesFrom(1);
        pSettings.SetImportDTAPurposeLinesTo(TImportSettings::cDTAPurposeLines);
    }

    // For a file or database table, a title is kept only for a field mapped to a column (index 2
    // or more), and a replacement only for a field marked 1. For example, index 5 keeps the title
    // and clears the replacement. A field beyond the index list reads as 0 and loses both.
    if (fileType == ftFile || fileType == ftDBConnection)
        for (qsizetype i = 0; i < titles.size() || i < replacements.size(); ++i)
        {
            const int index = indices.value(i);
            if (index < 2 && i < titles.size())
                titles[i].clear();
            if (index != 1 && i < replacements.size())
                replacements[i].clear();
        }
}

// Reads a stored list in either of two forms: a DelimitedText child split at semicolons, or one
// element per entry whose name starts with Item or String.
QStringList ReadList(const QDomElement& pElement)
{
    const QDomElement delimited = pElement.firstChildElement(QStringLiteral("DelimitedText"));
    if (!delimited.isNull())
    {
        TStrings::TDelimiterOptions options;
        options.Delimiter = u';';
        options.StrictDelimiter = true;
        return TStrings::FromDelimitedText(delimited.text(), options);
    }
    QStringList list;
    // Children with other names are skipped, and the entries keep the order of the document.
    for (QDomElement item = pElement.firstChildElement(); !item.isNull();
         item = item.nextSiblingElement())
        if (item.tagName().startsWith(QStringLiteral("Item"), Qt::CaseInsensitive) ||
            item.tagName().startsWith(QStringLiteral("String"), Qt::CaseInsensitive))
            list << item.text();
    return list;
}
} // namespace

// A database source uses its stored connection string as it is. A file source gets a provider
// chosen by its extension, .mdb or .accdb.
void TImportLib::ConfigureADOConnection(TImportConnection& pConnection,
                                        const IImportSettings& pImportSettings)
{
    if (pImportSettings.GetFileType() == ftDBConnection)
    {
        pConnection.SetConnectionString(pImportSettings.GetDBConnection());
        return;
    }
    const QString path = pImportSettings.GetFilePath();
    // Both providers get the same options: no sharing restriction, an empty password and persisted
    // security info.
    const QString options =
        QStringLiteral(";Mode=Share Deny None;Password=\"\";Persist Security Info=True");
    if (MatchesFileExtension(path, QStringLiteral(".mdb")))
        pConnection.SetConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + options);
    else if (MatchesFileExtension(path, QStringLiteral(".accdb")))
        // mdbtools stands in for the ACE provider and reads every version of it.
        pConnection.SetConnectionString(
            QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + path + options);
}

// Tries to open the file as an Access source using throwaway settings; any Exception while opening
// or closing counts as not accessible.
bool TImportLib::IsAccessFileAccessible(const QString& pFilePath)
{
    // ftFile makes ConfigureADOConnection take the path and pick the provider by its extension.
    TImportSettings settings;
    settings.SetFileType(ftFile);
    settings.SetFilePath(pFilePath);
    TImportConnection connection;
    ConfigureADOConnection(connection, settings);
    try
    {
        connection.Open();
        connection.Close();
        return true;
    }
    catch (const Exception&)
    {
        return false;
    }
}

// Normalise runs on the caller's settings, not a copy, so the settings passed in are themselves
// changed to their normal form.
QString TImportLib::GetXMLStringForImportSettings(IImportSettings& pImportSettings)
{
    Normalise(pImportSettings);
    QString xml;
    QXmlStreamWriter writer(&xml);
    // The root is an Object element with Type TImportSettings; GetImportSettingsForXMLString reads
    // whatever element is the root.
    writer.writeStartElement(QStringLiteral("Object"));
    writer.writeAttribute(QStringLiteral("Type"), QStringLiteral("TImportSettings"));
    // Every stored value is written in table order, and a non-list value becomes one text element
    // holding its Get text made XML-safe.
    for (const TStoredValue& value : StoredValues())
    {
        const QString name = QString::fromLatin1(value.Name);
        if (value.Kind != vkList)
        {
            writer.writeTextElement(name, XmlSafe(value.Get(pImportSettings)));
            continue;
        }
        // A list becomes an element with Type TStringList and one Item child per entry, which is
        // one of the forms ReadList accepts.
        writer.writeStartElement(name);
        writer.writeAttribute(QStringLiteral("Type"), QStringLiteral("TStringList"));
        for (const QString& item : value.List(pImportSettings))
            writer.writeTextElement(QStringLiteral("Item"), XmlSafe(item));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return xml;
}

// A parse failure raises EImportException with the line, column and message from QDomDocument.
// Otherwise every child of the root is matched against the stored values, and elements with no
// match are ignored.
std::shared_ptr<IImportSettings> TImportLib::GetImportSettingsForXMLString(const QString& pXML)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(pXML, &message, &line, &column))
        throw EImportException(
            QStringLiteral("TImportLib.GetImportSettingsForXMLString: line %1, column %2: %3")
                .arg(line)
                .arg(column)
                .arg(message));
    // Values absent from the XML keep the defaults of a new TImportSettings.
    auto settings = std::make_shared<TImportSettings>();
    const QDomElement root = document.documentElement();
    for (QDomElement element = root.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
        for (const TStoredValue& value : StoredValues())
        {
            // compare returns 0 on a match, so a nonzero result moves on to the next stored value.
            if (element.tagName().compare(QString::fromLatin1(value.Name), Qt::CaseInsensitive))
                continue;
            if (value.Kind == vkList)
            {
                // A shorter list, even an empty one, is padded with empty texts; a longer list is
                // kept whole.
                QStringList list = ReadList(element);
                // The per-field lists always have one entry per booking field.
                while (list.size() < TImportSettings::cFieldCount)
                    list << QString();
                value.List(*settings) = list;
            }
            else
                value.Set(*settings, element.text());
            // The first stored value with a matching name takes the element; a repeated element
            // overwrites the value read before it.
            break;
        }
    return settings;
}

std::shared_ptr<IImportSettings> TImportLib::GetImportSettingsForFile(const QString& pFilePath)
{
    // This check comes first so that a pipe or device is never opened.
    TImportFile::RefuseIrregularFile(pFilePath);
    QByteArray bytes;
    // The whole file is read into bytes, with writes by others denied while it is open.
    TQuorFileStream(pFilePath,
                    quint16(TQuorFileStream::fmOpenRead | TQuorFileStream::fmShareDenyWrite))
        .ReadAnsiString(bytes);
    // The bytes are decoded as the CSV import decodes a file, then parsed as XML.
    return GetImportSettingsForXMLString(TCSVFileImporter::DecodeText(bytes));
}

// A drive part that is not one character counts as available. Otherwise the drive counts as
// holding a disk when its reported total size is at least 2 bytes.
bool TImportLib::IsDiskInDriveOfFilePath(const QString& pFilePath)
{
    const QString drive = ExtractFileDrive(pFilePath).toUpper();
    if (drive.size() != 1)
        return true;
    return QStorageInfo(drive).bytesTotal() >= 2;
}

// Only the prefix A: or B: is tested, regardless of case; no drive is queried.
bool TImportLib::IsFileOnDriveAOrB(const QString& pFilePath)
{
    return pFilePath.startsWith(QStringLiteral("A:"), Qt::CaseInsensitive) ||
           pFilePath.startsWith(QStringLiteral("B:"), Qt::CaseInsensitive);
}

// For a database, this opens and closes a connection as IsAccessFileAccessible does. For files,
// only the first of GetFilePaths is checked, and a path on drive A or B counts as valid without
// looking.
bool TImportLib::IsFilePathOrDBConnectionValidForImportSettings(
    const IImportSettings& pImportSettings)
{
    if (pImportSettings.GetFileType() == ftDBConnection)
    {
        if (pImportSettings.GetDBConnection().isEmpty())
            return false;
        TImportConnection connection;
        ConfigureADOConnection(connection, pImportSettings);
        try
        {
            connection.Open();
            connection.Close();
            return true;
        }
        catch (const Exception&)
        {
            return false;
        }
    }
    if (pImportSettings.GetFilePath().isEmpty())
        return false;
    // value(0) gives an empty path when the list is empty, and FileExists is then asked about that
    // path.
    const QString first = pImportSettings.GetFilePaths().value(0);
    if (IsFileOnDriveAOrB(first))
        return true;
    return FileExists(first);
}

// A database source is named by its database and data source from the connection string, or by the
// data source's file name when no database is given. Several selected files are named by the first
// one, with a prefix.
QString TImportLib::GetCaptionForImportSettings(const IImportSettings& pImportSettings)
{
    if (pImportSettings.GetFileType() == ftDBConnection)
    {
        const QString connection = pImportSettings.GetDBConnection();
        const QString database = GetDatabaseFromConnectionString(connection);
        const QString source = GetDataSourceFromConnectionString(connection);
        if (database.isEmpty())
            return QStringLiteral("(ADO) ") + TPath::ExtractFileName(source);
        return QStringLiteral("(ADO) ") +
               QStringLiteral("Tabelle [%1] von %2").arg(database, source);
    }
    if (pImportSettings.GetMultipleFilesSelected())
        return QStringLiteral("u.a. ") +
               TPath::ExtractFileName(pImportSettings.GetFilePaths().value(0));
    return TPath::ExtractFileName(pImportSettings.GetFilePath());
}

namespace
{
// A booking field and the titles it is recognised by.
struct TWellKnownTitle
{
    // The index into the column indices, as WellKnownColumns returns them.
    int Field;
    // Found anywhere in a title.
    QRegularExpression Partial;
    // The whole title, blanks around it aside.
    QRegularExpression Exact;
};

const QList<TWellKnownTitle>& WellKnownTitles()
{
    // Built once, on first use; each pattern yields both a search expression and one anchored to
    // the whole title.
    static const QList<TWellKnownTitle> titles = [] {
        // Each pattern is searched on its own, so one column may be found for more than one field.
        QList<std::pair<int, QString>> patterns{
            {1, QStringLiteral("Vorname")},
            {0, QStringLiteral("(^Name)|(Empf(ä|ae)nger)|(Nachname)|(Zahlungspf)|(Kontoinhaber)|"
                               "(Inhaber)|(Beg(ü|ue)nstigte)|(Zahlungsbeteiligte)")},
            {2, QStringLiteral("(Konto$)|(Kontonummer)|(Kontos)|(KTO)|(IBAN)|(Empfängerkonto)|"
                               "(Kontonr)|(Konto-tab)")},
            {3, QStringLiteral("(BLZ)|(Bankleit)|(BIC)")},
            {4, QStringLiteral("(Betrag)|(Beitrag)|(^Umsatz(\\s*(in\\s*)?\\(?(EUR|€)\\)?)?$)")},
            {5, QStringLiteral("(Datum)|(Termin)|(Zeit)")},
            {6, QStringLiteral("(SEPA)?(\\ |-)?(Mandat|Referenz|Mandatreferenz|Mandatsreferenz)")},
            {7, QStringLiteral("(SEPA)?(\\ |-)?(Mandat|Referenz)(\\ |-|s)?(d|D)atum")},
            {8, QStringLiteral("(SEPA)?(\\ |-)?(Datum)?(\\ |-)?(Erstlastschrift)")},
            {9, QStringLiteral("(EndToEndId)|(Transaktion)(\\ |-|s)?(\\ |-)?(ID|Id|id)"
                               "(entifikation(snummer)?)?")},
            {10, QStringLiteral("(Verw)|(VWZ)|(Verw[a-z.\\ ]*?1)|(VZ1$)")},
        };
        for (int line = 2; line <= TImportSettings::cDTAPurposeLines; ++line)
            patterns.append(
                {TImportSettings::cFieldCount - TImportSettings::cDTAPurposeLines + line - 1,
                 QStringLiteral("(Verw[a-z.\\ ]*?%1)|(VWZ[a-z.\\ ]*?%1)|(VZ%1)").arg(line)});
        QList<TWellKnownTitle> result;
        // The exact form wraps the pattern in a non-capturing group, so ^ and $ apply to every
        // alternative, not only to the first and last.
        for (const auto& [field, expression] : patterns)
            result.append(
                {field, QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption),
                 QRegularExpression(QStringLiteral("^(?:%1)$").arg(expression),
                                    QRegularExpression::CaseInsensitiveOption)});
        return result;
    }();
    return titles;
}

// A bank's own export names the account it was made for ("Auftragskonto", "Auftraggeberkonto",
// "IBAN Auftraggeber") and, for a returned debit, the amount first collected: neither is the
// payee's account or the amount to pay.
bool IsOwnAccountOrOriginalAmount(int pField, const QString& pTitle)
{
    // The pattern is compiled once; \W* lets any punctuation or blanks stand between the words, as
    // in Konto des Auftraggebers or Auftraggeber-IBAN.
    static const QRegularExpression own(
        QStringLiteral("Auftrags?konto|Auftraggeber\\W*(konto|IBAN|BIC|BLZ|Kontonummer)|"
                       "(Konto|IBAN|BIC|BLZ|Kontonummer)\\W*(des\\W*)?Auftraggebers?\\b|"
                       "Eigene[sr]?\\W*(Konto|IBAN)|Ursprungsbetrag"),
        QRegularExpression::CaseInsensitiveOption);
    // Only fields 2, 3 and 4 are affected; for other fields such a title can still be recognised.
    return (pField == 2 || pField == 3 || pField == 4) && own.match(pTitle).hasMatch();
}

// The own side of a statement named as a party ("Auftraggeber/Zahlungsempfänger" beside
// "Empfänger/Zahlungspflichtiger"): the payee's name only where no other title names one.
bool IsOwnPartyName(int pField, const QString& pTitle)
{
    static const QRegularExpression own(QStringLiteral("Auftraggeber|Auftragskonto"),
                                        QRegularExpression::CaseInsensitiveOption);
    return pField == 0 && own.match(pTitle).hasMatch();
}

// For each booking field (index), the column whose title recognises it, or -1: a title that is
// the field's word as a whole before the first that merely contains it, and that before one that
// may name the own side.
QList<int> WellKnownColumns(const QStringList& pColumnTitles)
{
    // Every field starts at -1, and the titles are trimmed once here rather than once per pattern.
    QList<int> columns(TImportSettings::cFieldCount, -1);
    QStringList texts;
    texts.reserve(pColumnTitles.size());
    for (const QString& title : pColumnTitles)
        texts << title.trimmed();
    for (const TWellKnownTitle& title : WellKnownTitles())
    {
        int found = -1;
        int ownSide = -1;
        for (qsizetype column = 0; column < texts.size(); ++column)
        {
            const QString& text = texts.at(column);
            // A title naming the own account or the original amount is never taken for fields 2 to
            // 4, not even as a fallback.
            if (IsOwnAccountOrOriginalAmount(title.Field, text))
                continue;
            // A title the whole word names contains it: most texts (the data lines a search for
            // the title row splits) contain none and are passed with one look instead of two.
            if (!title.Partial.match(text).hasMatch())
                continue;
            if (IsOwnPartyName(title.Field, text))
            {
                // Only the first own-party title is remembered, and it is used only when no other
                // column names field 0.
                if (ownSide < 0)
                    ownSide = int(column);
                continue;
            }
            // An exact match ends the search at once; until one is found, the first partial match
            // stands.
            if (title.Exact.match(text).hasMatch())
            {
                found = int(column);
                break;
            }
            if (found < 0)
                found = int(column);
        }
        // For example, with Auftraggeber/Zahlungsempfänger and Empfänger/Zahlungspflichtiger,
        // field 0 gets column 1 from the partial match; with the first title alone, it gets column
        // 0 from the own side.
        columns[title.Field] = found >= 0 ? found : ownSide;
    }
    return columns;
}

// The number of booking fields a row of titles recognises; none for a line the separator does
// not split, whose one text may name many fields.
int RecognisedFields(const QStringList& pColumnTitles)
{
    // Fewer than two texts score 0, so an unsplit line never wins a title-row search.
    if (pColumnTitles.size() < 2)
        return 0;
    const QList<int> columns = WellKnownColumns(pColumnTitles);
    return int(
        std::count_if(columns.cbegin(), columns.cend(), [](int pColumn) { return pColumn >= 0; }));
}

// The first pCount lines of a text file (fewer when it has fewer, or when they hold more than
// pMaxBytes), decoded as the CSV import decodes the file; the rest of the file is not read.
// Raises EStreamError.
QStringList HeadLines(const QString& pFilePath, int pCount, qint64 pMaxBytes)
{
    // A pipe would hold the caller until someone writes to it; its import refuses it.
    if (const QString reason = NoRegularFileReason(pFilePath); !reason.isEmpty())
        throw EStreamError(reason, 1);
    // The file is opened for reading, with writes by others denied while it is read.
    TQuorFileStream stream(
        pFilePath, quint16(TQuorFileStream::fmOpenRead | TQuorFileStream::fmShareDenyWrite));
    QByteArray bytes;
    constexpr qint64 cChunk = 64 * 1024;
    bool ended = false;
    // Counted piece by piece: counting the whole buffer again for each piece would take minutes
    // for a line of many megabytes.
    qsizetype breaks = 0;
    // The size test comes before each read, so the buffer may exceed pMaxBytes by less than one
    // chunk. With pMaxBytes at 256 KiB, at most four pieces of 64 KiB are read.
    while (bytes.size() < pMaxBytes)
    {
        const qsizetype start = bytes.size();
        bytes.resize(start + cChunk);
        const qint64 read = stream.Read(bytes.data() + start, cChunk);
        // A negative result from Read counts as no bytes and, like zero, as the end of the file.
        bytes.resize(start + qsizetype(std::max<qint64>(read, 0)));
        if (read <= 0)
        {
            ended = true;
            break;
        }
        const QByteArrayView piece = QByteArrayView(bytes).sliced(start);
        // With pCount 1, a lone '\r' also counts, so a file with CR-only line ends stops after its
        // first piece. For larger counts only '\n' is counted, so a CRLF line counts once.
        breaks += piece.count('\n') + (pCount == 1 ? piece.count('\r') : 0);
        if (breaks >= pCount)
            break;
    }
    // Only whole lines are decoded: a piece may end inside a character, which would make the
    // bytes look like no UTF-8.
    if (!ended)
    {
        // When reading stopped early, the buffer is cut after its last line break, dropping the
        // possibly partial last line. With no break at all, the whole buffer is kept.
        const qsizetype lastBreak = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        if (lastBreak >= 0)
            bytes.truncate(lastBreak + 1);
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = TCSVFileImporter::DecodeText(bytes).split(lineBreak);
    // A file ending in a break yields a last empty string: "a\nb\n" gives "a", "b" and "". The
    // list is then cut to pCount.
    if (lines.size() > pCount)
        lines.resize(pCount);
    return lines;
}

// The decimal separator a file with pColumnSeparator is first read with: German, unless commas
// separate the columns.
QChar DecimalSeparatorBeside(QChar pColumnSeparator)
{
    return pColumnSeparator == u',' ? QChar(u'.') : QChar(u',');
}
} // namespace

// Adds to the column indices every field that a title recognises, as the column's position plus 2;
// for example, a title in the fourth column gives 5. Fields not recognised keep their index, and
// the result tells whether any field was found.
bool TImportLib::FindWellKnownColumns(IImportSettings& pImportSettings,
                                      const QStringList& pColumnTitles)
{
    if (pColumnTitles.isEmpty())
        return false;
    QList<int>& indices = pImportSettings.GetColumnIndices();
    // A short index list is padded with zeros so that every field can be set.
    while (indices.size() < TImportSettings::cFieldCount)
        indices << 0;
    const QList<int> columns = WellKnownColumns(pColumnTitles);
    bool found = false;
    for (int field = 0; field < TImportSettings::cFieldCount; ++field)
        if (columns.at(field) >= 0)
        {
            indices[field] = columns.at(field) + 2;
            found = true;
        }
    return found;
}

// True when any stored title or replacement text is non-empty, that is, a scheme
// SetColumnIndicesToMatchColumnTitlesAndReplacementTexts can apply.
bool TImportLib::IsColumnSchemeAvailable(const IImportSettings& pImportSettings)
{
    const auto any = [](const QStringList& pList) {
        return std::any_of(pList.cbegin(), pList.cend(),
                           [](const QString& pText) { return !pText.isEmpty(); });
    };
    return any(pImportSettings.GetColumnTitles()) || any(pImportSettings.GetReplacementTexts());
}

// Any index above 0 counts: a replacement text (1) as much as a column.
bool TImportLib::AreColumnsAssigned(const IImportSettings& pImportSettings)
{
    const QList<int>& indices = pImportSettings.GetColumnIndices();
    return std::any_of(indices.cbegin(), indices.cend(), [](int pIndex) { return pIndex > 0; });
}

// Rebuilds the indices from the stored titles and replacement texts against the titles of the
// current source. All indices are first set to 0, keeping the length of a longer list.
void TImportLib::SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(
    IImportSettings& pImportSettings, const QStringList& pColumnTitles)
{
    QList<int>& indices = pImportSettings.GetColumnIndices();
    indices.fill(0, std::max<qsizetype>(indices.size(), TImportSettings::cFieldCount));
    const QStringList& titles = pImportSettings.GetColumnTitles();
    const QStringList& replacements = pImportSettings.GetReplacementTexts();
    for (qsizetype field = 0; field < titles.size() && field < indices.size(); ++field)
    {
        // A replacement text wins over a title for the same field.
        if (!replacements.value(field).isEmpty())
        {
            indices[field] = 1;
            continue;
        }
        const QString& title = titles.at(field);
        if (title.isEmpty())
            continue;
        // A stored title matches a column title regardless of case, either as it is or with its
        // blanks removed, so Kontonummer matches Konto nummer. When several columns match, the
        // last one wins, and only fields within the title list are considered.
        for (qsizetype column = 0; column < pColumnTitles.size(); ++column)
        {
            QString withoutBlanks = pColumnTitles.at(column);
            withoutBlanks.remove(u' ');
            if (title.compare(pColumnTitles.at(column), Qt::CaseInsensitive) == 0 ||
                title.compare(withoutBlanks, Qt::CaseInsensitive) == 0)
                indices[field] = int(column) + 2;
        }
    }
}

// Reads the column titles of the source the settings name, using the importer its kind calls for:
// TADOImporter for database tables and Access files, TCSVFileImporter for CSV files and
// TXLSFileImporter for workbooks.
QStringList
TImportLib::ScanFileColumnTitles(const std::shared_ptr<IImportSettings>& pImportSettings,
                                 QString* pFailure)
{
    std::unique_ptr<TFileImporter> importer;
    bool titleRowFree = false;
    // A copy of the program's format settings, changed only for a CSV file, where it takes the
    // decimal separator from the settings.
    TFormatSettings formats = *FormatSettings();
    if (pImportSettings->GetFileType() == ftDBConnection)
        importer = std::make_unique<TADOImporter>(pImportSettings);
    else
    {
        // Any other file kind, including DTA, SEPA and unknown files, has no columns to scan and
        // yields an empty list.
        const TFileFilter kind = TImportFile::GetFileType(pImportSettings->GetFilePath());
        if (kind == ffCsv)
        {
            importer = std::make_unique<TCSVFileImporter>(pImportSettings);
            // titleRowFree marks the kinds, CSV and workbook, whose first lines may be data, so
            // for them a lines-to-ignore count of 0 means there is no title row.
            titleRowFree = true;
            formats.DecimalSeparator = pImportSettings->GetDecimalSeparator();
        }
        else if (kind == ffExcelOpen || kind == ffExcelSave)
        {
            importer = std::make_unique<TXLSFileImporter>(pImportSettings);
            titleRowFree = true;
        }
        else if (kind == ffAccess)
            importer = std::make_unique<TADOImporter>(pImportSettings);
        else
            return {};
    }
    // Without a title row the columns are named like a spreadsheet's.
    const bool noTitleRow =
        titleRowFree && pImportSettings->GetNumberOfLinesToIngoreFromBeginning() == 0;
    QStringList titles;
    // The importer runs in preview mode and reports each cell through OnCellOutput, which collects
    // the texts in the order they arrive.
    importer->SetDataPreview(true);
    importer->OnCellOutput = [&titles, noTitleRow](const QVariant& pValue, int pColumn) {
        const QString text = pValue.toString();
        // A blank title, or every cell when there is no title row, is named after its column, with
        // GetExcelColumnName taking the 1-based number.
        titles << (noTitleRow || text.trimmed().isEmpty() ? GetExcelColumnName(pColumn + 1) : text);
    };
    try
    {
        // The guard is given the adjusted copy for the span of Prepare and Import.
        const TFormatSettingsGuard guard(formats);
        importer->Prepare();
        importer->Import();
    }
    catch (const Exception& e)
    {
        // A failure is logged with the source's caption and handed to the caller through pFailure
        // when one is given, and the call returns no titles.
        TMessageManager::Write(QStringLiteral("TImportLib.ScanFileColumnTitles: %1")
                                   .arg(GetCaptionForImportSettings(*pImportSettings)),
                               e);
        if (pFailure)
            *pFailure = e.Message();
        return {};
    }
    return titles;
}

// Picks as column separator whichever of tab, comma, colon and semicolon occurs most often in the
// first line, then a decimal separator to match. An unreadable file, or a first line with none of
// these characters, gets the semicolon.
void TImportLib::SpecifySeparator(IImportSettings& pImportSettings)
{
    // The program's own list separator, not the locale's: a file reads the same everywhere.
    const QChar fallback = u';';
    QString first;
    try
    {
        // The first line as far as a line can be imported at all; the import names a longer one
        // with its line number, and the rest of the file is not needed here.
        first = HeadLines(pImportSettings.GetFilePath(), 1,
                          4 * qint64(TCSVFileImporter::cMaxLineLength))
                    .value(0);
    }
    catch (const EStreamError&)
    {
        pImportSettings.SetColumnSeparator(fallback);
        return;
    }

    QChar separator;
    qsizetype most = 0;
    // Only a strictly higher count replaces the candidate, so a tie keeps the earlier one in this
    // order: a line with two tabs and two semicolons gives tab.
    for (const QChar candidate : {QChar(u'\t'), QChar(u','), QChar(u':'), QChar(u';')})
    {
        const qsizetype count = first.count(candidate);
        if (count > most)
        {
            most = count;
            separator = candidate;
        }
    }
    pImportSettings.SetColumnSeparator(most == 0 ? fallback : separator);
    // The amounts are German unless their column proves otherwise; the import decides that from
    // all of its rows (TFileImporter), never from a few lines or from the locale. Where commas
    // separate the columns, amounts with a decimal comma would have to be quoted.
    pImportSettings.SetDecimalSeparator(
        DecimalSeparatorBeside(pImportSettings.GetActualColumnSeparator()));
}

// Looks in the first 40 lines for a title row below a heading block. Each later line is split with
// tab, comma and semicolon, and the line that recognises the most fields becomes the title row,
// provided it recognises more than the first line does with the current separator.
bool TImportLib::SpecifyTitleRow(IImportSettings& pImportSettings)
{
    // A bank's export puts the account, the period and the balance above its table; the title
    // row lies within the first few dozen lines.
    constexpr int cSearchedLines = 40;
    QStringList lines;
    try
    {
        // Reads up to 40 lines within 256 KiB; an unreadable file finds no title row.
        lines = HeadLines(pImportSettings.GetFilePath(), cSearchedLines, 256 * 1024);
    }
    catch (const EStreamError&)
    {
        return false;
    }
    const QChar separator = pImportSettings.GetColumnSeparator();
    // The first line is scored only with the separator already set, as the baseline that a later
    // line must beat.
    const int firstFound =
        lines.isEmpty() ? 0
                        : RecognisedFields(TCSVFileImporter::SplitLine(lines.first(), separator));
    int bestLine = 0;
    int bestFound = firstFound;
    QChar bestSeparator = separator;
    for (int line = 1; line < lines.size(); ++line)
        for (const QChar candidate : {QChar(u'\t'), QChar(u','), QChar(u';')})
        {
            const int found =
                RecognisedFields(TCSVFileImporter::SplitLine(lines.at(line), candidate));
            // Only a higher count wins, so among equal scores the earliest line and the first
            // separator in the list stay.
            if (found > bestFound)
            {
                bestLine = line;
                bestFound = found;
                bestSeparator = candidate;
            }
        }
    // One recognised title proves no title row: a line "Kontonummer: ..." of the block has one.
    if (bestLine == 0 || bestFound < 2)
        return false;
    // The count is bestLine + 1, so a title row at index 5 (the sixth line) gives 6, counting the
    // lines before the row and the row itself.
    pImportSettings.SetNumberOfLinesToIngoreFromBeginning(bestLine + 1);
    pImportSettings.SetColumnSeparator(bestSeparator);
    // The decimal separator follows the separator of the found row, not the one set before.
    pImportSettings.SetDecimalSeparator(DecimalSeparatorBeside(bestSeparator));
    return true;
}
