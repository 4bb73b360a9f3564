#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class IImportSettings;
class TImportConnection;

// What the import wizard, the import starter, the importers and the storage layer share about a
// source: its connection, whether it can still be used, its column titles and separators, the
// mapping restored from stored titles, the stored form of the settings, and its name on screen.
class TImportLib
{
public:
    TImportLib() = delete;

    // Sets the connection string for the source: the settings' connection string for a
    // database, the Access provider string for an .mdb or .accdb file; other files leave it.
    static void ConfigureADOConnection(TImportConnection& pConnection,
                                       const IImportSettings& pImportSettings);
    // The Access file can be opened and its tables read.
    static bool IsAccessFileAccessible(const QString& pFilePath);
    // Maps booking fields onto source columns whose titles are well known ("Betrag", "IBAN",
    // "Verwendungszweck 2", ...); true when any field was mapped.
    static bool FindWellKnownColumns(IImportSettings& pImportSettings,
                                     const QStringList& pColumnTitles);
    // The settings carry a mapping: some title or replacement text.
    static bool IsColumnSchemeAvailable(const IImportSettings& pImportSettings);
    // Some field is imported.
    static bool AreColumnsAssigned(const IImportSettings& pImportSettings);
    // The source's column titles (spreadsheet column names where a file has no title row);
    // empty, with the failure in the message log and in pFailure when given, when the source
    // cannot be read.
    static QStringList
    ScanFileColumnTitles(const std::shared_ptr<IImportSettings>& pImportSettings,
                         QString* pFailure = nullptr);
    // Rebuilds the column indices: a replacement text makes a field a constant, a title is
    // looked up among pColumnTitles (also with the blanks of the source title removed).
    static void
    SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(IImportSettings& pImportSettings,
                                                           const QStringList& pColumnTitles);
    // Guesses the column and decimal separator of a text file from its first lines.
    static void SpecifySeparator(IImportSettings& pImportSettings);
    // A text file whose column titles stand below a block of other lines (as a bank's export
    // has the account, the period and the balance above its table): the line among the first
    // ones that recognises more booking fields by their titles than the first line, and at
    // least two, becomes the title row, so that the lines above it are not read as bookings;
    // its column separator is taken. False, and the settings unchanged, when the first line is
    // as good a title row as any.
    static bool SpecifyTitleRow(IImportSettings& pImportSettings);

    // The stored form: one "Object" element of type "TImportSettings" with one child per
    // published value. Normalises the settings first (the changes stay on the object): values
    // that do not apply to the source kind go back to their defaults.
    static QString GetXMLStringForImportSettings(IImportSettings& pImportSettings);
    // New settings from the stored form; absent values keep their defaults. Raises
    // EImportException for a text that is no XML.
    static std::shared_ptr<IImportSettings> GetImportSettingsForXMLString(const QString& pXML);
    // New settings from a settings file in the stored form. Its text is read by byte-order mark,
    // else as UTF-8 when all its bytes are valid UTF-8, else as Windows-1252, so that column
    // titles with umlauts match whichever editor wrote the file. Raises EStreamError for a file
    // that cannot be read and EImportException for one that holds no XML.
    static std::shared_ptr<IImportSettings> GetImportSettingsForFile(const QString& pFilePath);

    // False only for a one-letter drive without a medium.
    static bool IsDiskInDriveOfFilePath(const QString& pFilePath);
    static bool IsFileOnDriveAOrB(const QString& pFilePath);
    // The file exists (a file on drive A: or B: is not examined), or the connection opens.
    static bool
    IsFilePathOrDBConnectionValidForImportSettings(const IImportSettings& pImportSettings);
    // Short name of the source for captions and lists.
    static QString GetCaptionForImportSettings(const IImportSettings& pImportSettings);
};
