/*
 * Checks TImportSettings on its own: the XML form TImportLib writes for it, how storing resets
 * what a source kind does not use, how reading treats absent, malformed and differently shaped
 * values, how several file paths become one quoted text, and the German summaries ToString and
 * ToStringForColumnLayout build. Before each test the fixture drops the TCurrentAccount instance
 * and sets Vereinskonto as current account, which fresh settings select; TGlobalOptions is
 * destroyed after each test so no option reaches the next.
 */
#include "files/import/TImportSettings.h"

#include "core/rtl/FormatSettings.h"
#include "files/import/EImportException.h"
#include "files/import/TImportLib.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

namespace
{
class ImportSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TCurrentAccount::DestroyInstance();
        TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Vereinskonto"));
    }
    void TearDown() override { TGlobalOptions::DestroyInstance(); }

    // Parses the XML that GetXMLStringForImportSettings writes and returns its root element; a
    // parse failure is reported, and the root then returned is null.
    static QDomElement Stored(TImportSettings& pSettings)
    {
        static QDomDocument document;
        EXPECT_TRUE(document.setContent(TImportLib::GetXMLStringForImportSettings(pSettings)));
        return document.documentElement();
    }
    // Texts of the list's child elements in order, each of which is expected to be an Item.
    static QStringList Items(const QDomElement& pList)
    {
        QStringList items;
        for (QDomElement item = pList.firstChildElement(); !item.isNull();
             item = item.nextSiblingElement())
        {
            EXPECT_EQ("Item", item.tagName());
            items << item.text();
        }
        return items;
    }
};

TEST_F(ImportSettingsTest, FreshSettingsAreStoredWithEveryValueInOrder)
{
    TImportSettings settings;
    EXPECT_EQ("Vereinskonto", settings.GetSelectedAccount());
    const QDomElement root = Stored(settings);
    EXPECT_EQ("Object", root.tagName());
    EXPECT_EQ("TImportSettings", root.attribute("Type"));
    // Every value is written as its own child element in this fixed order, also when it has its
    // default.
    const QStringList expected{"FileType",
                               "FilePath",
                               "DBConnection",
                               "SelectedAccount",
                               "UseAccountFromFile",
                               "MandateMulti",
                               "PurposeAsMandateReference",
                               "PurposeAsMandateReferenceLine",
                               "PurposeAsMandateReferenceStart",
                               "PurposeAsMandateReferenceAmountOfChars",
                               "PurposeAsEndToEndID",
                               "PurposeAsEndToEndIDLine",
                               "PurposeAsEndToEndIDStart",
                               "PurposeAsEndToEndIDAmountOfChars",
                               "ImportDTAPurposeLinesFrom",
                               "ImportDTAPurposeLinesTo",
                               "NumberOfLinesToIngoreFromBeginning",
                               "NumberOfLinesToImport",
                               "IgnoreInvalidBookings",
                               "TreatAmountErrorAsFatalError",
                               "TableName",
                               "DecimalSeparator",
                               "ColumnSeparator",
                               "BookingType",
                               "BookingKind",
                               "OverWriteExistingMandateReference",
                               "ColumnTitles",
                               "ReplacementTexts"};
    QStringList names;
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        names << child.tagName();
    EXPECT_EQ(expected, names);

    const auto text = [&root](const char* pName) { return root.firstChildElement(pName).text(); };
    EXPECT_EQ("0", text("FileType"));
    EXPECT_EQ("True", text("MandateMulti"));
    EXPECT_EQ("27", text("PurposeAsEndToEndIDAmountOfChars"));
    EXPECT_EQ("14", text("ImportDTAPurposeLinesTo"));
    EXPECT_EQ("1", text("NumberOfLinesToIngoreFromBeginning"));
    EXPECT_EQ("True", text("TreatAmountErrorAsFatalError"));
    // No separator stored: the system's, German in the tests.
    EXPECT_EQ(QString::number(FormatSettings()->DecimalSeparator.unicode()),
              text("DecimalSeparator"));
    // Separators are stored as the number of their character: 44 for ',' and 59 for ';'.
    EXPECT_EQ("44", text("DecimalSeparator"));
    EXPECT_EQ("59", text("ColumnSeparator"));
    EXPECT_EQ("TStringList", root.firstChildElement("ColumnTitles").attribute("Type"));
    // Each list holds 24 empty Item elements, one per column slot.
    EXPECT_EQ(QStringList(24), Items(root.firstChildElement("ColumnTitles")));
    EXPECT_EQ(QStringList(24), Items(root.firstChildElement("ReplacementTexts")));
}

// FileType is the source kind stored; KeepsColumns and KeepsDTAOptions tell whether the column
// titles and texts and the DTA purpose options survive storing.
struct TNormaliseCase
{
    const char* Name;
    TFileType FileType;
    bool KeepsColumns;
    bool KeepsDTAOptions;
};

class ImportSettingsNormaliseTest : public ImportSettingsTest,
                                    public ::testing::WithParamInterface<TNormaliseCase>
{
};

TEST_P(ImportSettingsNormaliseTest, StoringResetsWhatTheSourceKindDoesNotUse)
{
    const TNormaliseCase& row = GetParam();
    TImportSettings settings;
    settings.SetFileType(row.FileType);
    settings.SetFilePath("/daten/a.csv");
    settings.SetDBConnection("Provider=QSQLITE;Data Source=/daten/b.db");
    settings.SetUseAccountFromFile(true);
    settings.SetTableName("Blatt");
    settings.SetColumnSeparator(u'\t');
    settings.SetDecimalSeparator(u'.');
    settings.SetBookingType(btDebit);
    settings.SetNumberOfLinesToIngoreFromBeginning(3);
    settings.SetNumberOfLinesToImport(7);
    settings.SetIgnoreInvalidBookings(true);
    settings.SetPurposeAsMandateReference(true);
    settings.SetPurposeAsMandateReferenceLine(2);
    settings.SetPurposeAsEndToEndIDStart(5);
    settings.SetImportDTAPurposeLinesTo(13);
    // Slot 0 reads a column (index 2), slot 4 is a constant (index 1) and slot 5 is unassigned
    // (index 0); each gets both a title and a text, of which storing keeps only what its index
    // uses: the title of slot 0, the text of slot 4 and nothing of slot 5.
    settings.GetColumnIndices()[0] = 2; // column A
    settings.GetColumnTitles()[0] = "Name";
    settings.GetReplacementTexts()[0] = "lost";
    settings.GetColumnIndices()[4] = 1; // constant
    settings.GetColumnTitles()[4] = "lost";
    settings.GetReplacementTexts()[4] = "10,00";
    settings.GetColumnTitles()[5] = "not imported";
    settings.GetReplacementTexts()[5] = "not imported";

    const std::shared_ptr<IImportSettings> loaded = TImportLib::GetImportSettingsForXMLString(
        TImportLib::GetXMLStringForImportSettings(settings));

    // Only these two kinds keep the table values below; the other kinds get the defaults ';', ',',
    // btTransfer, 1 and 0, and keep UseAccountFromFile, which the table kinds reset.
    const bool table = row.FileType == ftFile || row.FileType == ftDBConnection;
    EXPECT_EQ(row.FileType == ftDBConnection ? QString() : "/daten/a.csv", loaded->GetFilePath());
    EXPECT_EQ(row.FileType == ftDBConnection ? "Provider=QSQLITE;Data Source=/daten/b.db"
                                             : QString(),
              loaded->GetDBConnection());
    EXPECT_EQ(!table, loaded->GetUseAccountFromFile());
    EXPECT_EQ(table ? "Blatt" : QString(), loaded->GetTableName());
    EXPECT_EQ(table ? QChar(u'\t') : QChar(u';'), loaded->GetColumnSeparator());
    EXPECT_EQ(table ? QChar(u'.') : QChar(u','), loaded->GetDecimalSeparator());
    EXPECT_EQ(table ? btDebit : btTransfer, loaded->GetBookingType());
    EXPECT_EQ(table ? 3 : 1, loaded->GetNumberOfLinesToIngoreFromBeginning());
    EXPECT_EQ(table ? 7 : 0, loaded->GetNumberOfLinesToImport());
    EXPECT_EQ(table, loaded->GetIgnoreInvalidBookings());
    EXPECT_EQ(row.KeepsDTAOptions, loaded->GetPurposeAsMandateReference());
    EXPECT_EQ(row.KeepsDTAOptions ? 2 : 1, loaded->GetPurposeAsMandateReferenceLine());
    EXPECT_EQ(row.KeepsDTAOptions ? 5 : 1, loaded->GetPurposeAsEndToEndIDStart());
    EXPECT_EQ(row.KeepsDTAOptions ? 13 : 14, loaded->GetImportDTAPurposeLinesTo());
    EXPECT_EQ(row.KeepsColumns ? "Name" : QString(), loaded->GetColumnTitles().at(0));
    EXPECT_EQ(QString(), loaded->GetReplacementTexts().at(0));
    EXPECT_EQ(QString(), loaded->GetColumnTitles().at(4));
    EXPECT_EQ(row.KeepsColumns ? "10,00" : QString(), loaded->GetReplacementTexts().at(4));
    EXPECT_EQ(QString(), loaded->GetColumnTitles().at(5));
    EXPECT_EQ(QString(), loaded->GetReplacementTexts().at(5));
    // The indices are not stored; they come back from titles and texts.
    EXPECT_EQ(QList<int>(24, 0), loaded->GetColumnIndices());
}

// Only DTA keeps its purpose options and only the two table kinds keep columns; SEPA keeps
// neither.
INSTANTIATE_TEST_SUITE_P(Kinds, ImportSettingsNormaliseTest,
                         ::testing::Values(TNormaliseCase{"File", ftFile, true, false},
                                           TNormaliseCase{"Database", ftDBConnection, true, false},
                                           TNormaliseCase{"DTA", ftDTA, false, true},
                                           TNormaliseCase{"SEPA", ftSEPA, false, false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(ImportSettingsTest, ReadingKeepsDefaultsOfAbsentValuesAndAcceptsOtherListForms)
{
    // BookingKind 7 is out of range and NumberOfLinesToImport is no number, so both keep their
    // defaults. The column titles come as one delimited text whose quoted item keeps its ';' and
    // whose empty item stays; of the replacement elements only String1 yields a value. Both lists
    // are then padded to 24.
    const std::shared_ptr<IImportSettings> loaded = TImportLib::GetImportSettingsForXMLString(
        "<Object Type=\"TImportSettings\"><filetype>0</filetype>"
        "<FilePath>/x/a.csv</FilePath><DecimalSeparator>46</DecimalSeparator>"
        "<BookingKind>7</BookingKind><NumberOfLinesToImport>viele</NumberOfLinesToImport>"
        "<ColumnTitles><DelimitedText>Name;\"Betrag; brutto\";;IBAN</DelimitedText>"
        "</ColumnTitles><ReplacementTexts><String1>x</String1><Other>y</Other><Strings/>"
        "</ReplacementTexts></Object>");
    EXPECT_TRUE(loaded->GetMandateMulti());
    EXPECT_EQ("/x/a.csv", loaded->GetFilePath());
    EXPECT_EQ(QChar(u'.'), loaded->GetActualDecimalSeparator());
    EXPECT_EQ(bkBooking, loaded->GetBookingKind()) << "an ordinal out of range keeps the default";
    EXPECT_EQ(0, loaded->GetNumberOfLinesToImport());
    EXPECT_EQ((QStringList{"Name", "Betrag; brutto", "", "IBAN"}),
              loaded->GetColumnTitles().mid(0, 4));
    EXPECT_EQ(24, loaded->GetColumnTitles().size());
    EXPECT_EQ((QStringList{"x", ""}), loaded->GetReplacementTexts().mid(0, 2));
    EXPECT_EQ(24, loaded->GetReplacementTexts().size());

    // Truncated XML throws EImportException.
    EXPECT_THROW(TImportLib::GetImportSettingsForXMLString("<Object><FilePath>"), EImportException);
}

TEST_F(ImportSettingsTest, TextsThatXMLCannotCarryAreStoredAsQuestionMarks)
{
    TImportSettings settings;
    settings.SetTableName(QString("A") + QChar(0x0005) + QChar(0xFDD0) + QChar(0xFFFE) +
                          QChar(0x0001) + "Ä\tB");
    const std::shared_ptr<IImportSettings> loaded = TImportLib::GetImportSettingsForXMLString(
        TImportLib::GetXMLStringForImportSettings(settings));
    // Each of the four characters XML cannot carry becomes one '?', while Ä and the tab survive.
    EXPECT_EQ("A????Ä\tB", loaded->GetTableName());
}

TEST_F(ImportSettingsTest, SeveralFilesAreOneQuotedText)
{
    TImportSettings settings;
    const QStringList paths{"/daten/a;b.xml", "/daten/c \"d\".xml", "/daten/e.xml"};
    settings.SetFilePaths(paths);
    // Paths holding ';' or a quote are quoted, with inner quotes doubled; a plain path stays bare,
    // and GetFilePaths splits the text back into the same three paths.
    EXPECT_EQ("\"/daten/a;b.xml\";\"/daten/c \"\"d\"\".xml\";/daten/e.xml", settings.GetFilePath());
    EXPECT_EQ(paths, settings.GetFilePaths());
    EXPECT_TRUE(settings.GetMultipleFilesSelected());

    settings.SetFilePaths({"/daten/nur eine.xml"});
    EXPECT_EQ("/daten/nur eine.xml", settings.GetFilePath());
    EXPECT_FALSE(settings.GetMultipleFilesSelected());
    // An empty list gives an empty path and no paths.
    settings.SetFilePaths({});
    EXPECT_EQ(QString(), settings.GetFilePath());
    EXPECT_TRUE(settings.GetFilePaths().isEmpty());

    // One file is stored unchanged; an existing file with ";" in its name stays one path.
    const QString odd = TTestEnvironment::Home() + "/Beiträge;2027.csv";
    QFile file(odd);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    settings.SetFilePaths({odd});
    EXPECT_EQ(odd, settings.GetFilePath());
    EXPECT_EQ(QStringList{odd}, settings.GetFilePaths());
    QFile::remove(odd);
}

TEST_F(ImportSettingsTest, AllDTAPurposeLinesOnlyForOneToFourteen)
{
    TImportSettings settings;
    // Fresh settings import all lines; lowering To to 13 or raising From to 2 each makes this
    // false.
    EXPECT_TRUE(settings.GetImportAllDTAPurposeLines());
    settings.SetImportDTAPurposeLinesTo(13);
    EXPECT_FALSE(settings.GetImportAllDTAPurposeLines());
    settings.SetImportDTAPurposeLinesTo(14);
    settings.SetImportDTAPurposeLinesFrom(2);
    EXPECT_FALSE(settings.GetImportAllDTAPurposeLines());
}

TEST_F(ImportSettingsTest, SeparatorsResolveToTheSystemsOnlyWhenNoneIsStored)
{
    TImportSettings settings;
    // Nothing is stored yet, so the actual separator is null while GetColumnSeparator and
    // GetDecimalSeparator fall back to FormatSettings; once set, the stored ones are returned.
    EXPECT_TRUE(settings.GetActualColumnSeparator().isNull());
    EXPECT_EQ(FormatSettings()->ListSeparator, settings.GetColumnSeparator());
    EXPECT_EQ(FormatSettings()->DecimalSeparator, settings.GetDecimalSeparator());
    settings.SetColumnSeparator(u'|');
    settings.SetDecimalSeparator(u'.');
    EXPECT_EQ(QChar(u'|'), settings.GetColumnSeparator());
    EXPECT_EQ(QChar(u'.'), settings.GetActualDecimalSeparator());
}

TEST_F(ImportSettingsTest, SummaryOfACSVImportOfDebits)
{
    TImportSettings settings;
    settings.SetFilePath("/daten/Mitglieder.CSV");
    settings.SetSelectedAccount("Anderes Konto");
    settings.SetIgnoreInvalidBookings(true);
    settings.SetTreatAmountErrorAsFatalError(false);
    settings.SetNumberOfLinesToImport(5);
    settings.SetBookingType(btDebit);
    settings.SetBookingKind(bkBookingAndTemplate);
    settings.SetColumnSeparator(u';');
    settings.SetDecimalSeparator(u',');
    EXPECT_EQ("Dateityp: Excel-, CSV-, Text-, MDB- oder ACCDB-Datei\r\n"
              "Dateipfad: /daten/Mitglieder.CSV\r\n"
              "Konto: Anderes Konto (NICHT DAS AKTUELL AUSGEWÄHLTE KONTO)\r\n"
              "Beginne Import bei Zeile: 2\r\n"
              "Anzahl importierter Zeilen: 5\r\n"
              "Ungültige Buchungen importieren: Nein\r\n"
              "Buchungen ohne Betrag importieren: Ja\r\n"
              "Dezimaltrennzeichen: ,\r\n"
              "Spaltentrennzeichen: ;\r\n"
              "Buchungstyp: Lastschrift\r\n"
              "Buchungsart: Buchungen, Vorlagen und Mandate\r\n"
              "Mehrfachmandat: Ja\r\n"
              "Vorhandene Mandate überschreiben: Nein\r\n",
              settings.ToString(true, false));
}

TEST_F(ImportSettingsTest, SummaryOfDTAFilesInBothLayouts)
{
    TImportSettings settings;
    settings.SetFileType(ftDTA);
    settings.SetFilePaths({"/a/eins.dta", "/a/zwei.dta"});
    settings.SetSelectedAccount("vereinskonto");
    settings.SetPurposeAsMandateReference(true);
    settings.SetPurposeAsMandateReferenceLine(2);
    settings.SetPurposeAsMandateReferenceStart(5);
    settings.SetPurposeAsMandateReferenceAmountOfChars(16);
    settings.SetImportDTAPurposeLinesFrom(2);
    settings.SetImportDTAPurposeLinesTo(4);
    // Several paths follow an empty Dateipfad label, one per tab-indented line. The account
    // vereinskonto differs from the current Vereinskonto only in case and gets no flag.
    EXPECT_EQ("Dateityp: DTA-Datei\r\n"
              "Dateipfad: \r\n"
              "\t/a/eins.dta\r\n"
              "\t/a/zwei.dta\r\n"
              "Konto: vereinskonto\r\n"
              "Verwendungszweck als Mandatsreferenz: Ja\r\n"
              "Zeile: 2\r\n"
              "Beginne bei Zeichen: 5\r\n"
              "Anzahl Zeichen: 16\r\n"
              "Verwendungszweck als Ende-zu-Ende-Referenz: Nein\r\n"
              "Von 2 bis 4\r\n"
              "Buchungsart: Buchungen und Mandate\r\n"
              "Mehrfachmandat: Ja\r\n"
              "Vorhandene Mandate überschreiben: Nein\r\n",
              settings.ToString(true, true));

    // Labels and values as two texts line by line; the labels get an empty line for the second
    // path so that each value stays beside its label.
    const QStringList columns = settings.ToStringForColumnLayout(false, false);
    ASSERT_EQ(2, columns.size());
    EXPECT_EQ("Dateityp: \r\nDateipfad: \r\n\r\nKonto: \r\n"
              "Verwendungszweckzeilen importieren: \r\nBuchungsart: \r\n",
              columns.at(0));
    EXPECT_EQ("DTA-Datei\r\n/a/eins.dta\r\n/a/zwei.dta\r\nvereinskonto\r\nVon 2 bis 4\r\n"
              "Buchungen\r\n",
              columns.at(1));
    // With true as first argument the labels also hold the mandate reference details,
    // tab-indented.
    EXPECT_TRUE(
        settings.ToStringForColumnLayout(true, false)
            .at(0)
            .contains("\r\n\tZeile: \r\n\tBeginne bei Zeichen: \r\n\tAnzahl Zeichen: \r\n"));
}

TEST_F(ImportSettingsTest, SummaryOfADatabaseNamesTheConnection)
{
    TImportSettings settings;
    settings.SetFileType(ftDBConnection);
    settings.SetDBConnection("Provider=QPSQL;Data Source=dbhost;Initial Catalog=verein");
    settings.SetTableName("Beitraege");
    // A database summary names the connection and table and leaves out the start line and the
    // separators; with the default IgnoreInvalidBookings, importing invalid bookings shows as Ja.
    const QString summary = settings.ToString(false, false);
    EXPECT_TRUE(summary.contains(
        "Datenbankverbindung: (ADO) Tabelle [verein] von dbhost\r\nKonto: Vereinskonto\r\n"
        "Ungültige Buchungen importieren: Ja\r\nTabelle: Beitraege\r\n"))
        << summary.toStdString();
    EXPECT_FALSE(summary.contains("Beginne Import"));
    EXPECT_FALSE(summary.contains("Spaltentrennzeichen"));
}
} // namespace
