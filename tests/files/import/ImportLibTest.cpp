/*
 * Exercises the TImportLib steps that prepare a table import: recognising well-known column
 * titles, finding stored titles again, guessing the column and decimal separators, finding the
 * title row below a header block, captions and validity checks, and a round trip in which a stored
 * layout drives a TCSVFileImporter. The tests read TImportSettings' 24 column indices as 0 for no
 * source, 1 for a constant replacement text and n + 2 for the source's 0-based column n.
 * TStatementLayout is checked alongside for telling statements and their debit/credit mark.
 */
#include "files/import/TImportLib.h"

#include "files/import/TCSVFileImporter.h"
#include "files/import/TImportSettings.h"
#include "files/import/TStatementLayout.h"
#include "payments/storage/TStorageDB.h"
#include "tests/files/import/ImportTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

namespace
{
class ImportLibTest : public ::testing::Test
{
protected:
    // Removes every file WriteFile created, also when the test failed.
    void TearDown() override
    {
        for (const QString& path : fFiles)
            QFile::remove(path);
    }
    // Uses EXPECT rather than ASSERT, so a failed open is reported and the path is still returned
    // and recorded. The QFile closes when it goes out of scope, before the caller reads the file.
    QString WriteFile(const QString& pName, const QByteArray& pContent)
    {
        const QString path = TTestEnvironment::Home() + "/" + pName;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
        fFiles << path;
        return path;
    }
    // Paths to delete in TearDown.
    QStringList fFiles;
};

TEST_F(ImportLibTest, WellKnownTitlesAreMapped)
{
    TImportSettings settings;
    // With no titles nothing can be found, so no slot gets assigned and AreColumnsAssigned stays
    // false.
    EXPECT_FALSE(TImportLib::FindWellKnownColumns(settings, {}));
    EXPECT_FALSE(TImportLib::AreColumnsAssigned(settings));
    ASSERT_TRUE(
        TImportLib::FindWellKnownColumns(settings, {"Name", "Vorname", "IBAN", "BIC", "Betrag",
                                                    "Verwendungszweck 1", "Verwendungszweck 2"}));
    // Each title's position plus 2: Name at column 0 gives 2 in slot 0, IBAN at 2 gives 4 in slot
    // 2, and Verwendungszweck 2 at column 6 gives 8 in slot 11; every other slot stays 0.
    QList<int> expected(24, 0);
    expected[0] = 2;
    expected[1] = 3;
    expected[2] = 4;
    expected[3] = 5;
    expected[4] = 6;
    expected[10] = 7;
    expected[11] = 8;
    EXPECT_EQ(expected, settings.GetColumnIndices());
    EXPECT_TRUE(TImportLib::AreColumnsAssigned(settings));
}

TEST_F(ImportLibTest, MandateAndDateTitlesAreTold)
{
    TImportSettings settings;
    ASSERT_TRUE(TImportLib::FindWellKnownColumns(
        settings, {"Kontoinhaber", "Fälligkeitstermin", "SEPA-Mandatsreferenz", "Mandatsdatum",
                   "Datum Erstlastschrift", "Transaktions-ID", "VZ3"}));
    // Kontoinhaber fills slot 0, and the titles at columns 1 to 6 land in slots 5, 6, 7, 8, 9 and
    // 12 as their column plus 2.
    const QList<int>& indices = settings.GetColumnIndices();
    EXPECT_EQ(2, indices[0]);
    EXPECT_EQ(3, indices[5]) << "the first title that matches wins";
    EXPECT_EQ(4, indices[6]);
    EXPECT_EQ(5, indices[7]);
    EXPECT_EQ(6, indices[8]);
    EXPECT_EQ(7, indices[9]);
    EXPECT_EQ(8, indices[12]);
}

// A savings bank's export: the own account comes first and the amount first collected of a
// returned debit before the amount; neither is the payee's. A title that is the word itself wins
// over one that only contains it.
TEST_F(ImportLibTest, BankExportColumnsOfTheOwnAccountAreNotThePayees)
{
    TImportSettings settings;
    ASSERT_TRUE(TImportLib::FindWellKnownColumns(
        settings, {"Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext",
                   "Verwendungszweck", "Glaeubiger ID", "Mandatsreferenz",
                   "Kundenreferenz (End-to-End)", "Sammlerreferenz", "Lastschrift Ursprungsbetrag",
                   "Auslagenersatz Ruecklastschrift", "Beguenstigter/Zahlungspflichtiger",
                   "Kontonummer/IBAN", "BIC (SWIFT-Code)", "Betrag", "Waehrung", "Info"}));
    const QList<int>& indices = settings.GetColumnIndices();
    // Beguenstigter/Zahlungspflichtiger at column 11 gives 13 in slot 0, although Auftragskonto
    // stands first. Slot 5 takes Valutadatum at column 2 rather than Buchungstag at 1, and slot 10
    // takes Verwendungszweck at column 4.
    EXPECT_EQ(11 + 2, indices[0]);
    EXPECT_EQ(12 + 2, indices[2]) << "not Auftragskonto";
    EXPECT_EQ(13 + 2, indices[3]);
    EXPECT_EQ(14 + 2, indices[4]) << "not Lastschrift Ursprungsbetrag";
    EXPECT_EQ(2 + 2, indices[5]);
    EXPECT_EQ(4 + 2, indices[10]);

    // Ursprungsbetrag at column 0 is passed over, so Betrag in EUR at column 1 gives 3.
    TImportSettings original;
    TImportLib::FindWellKnownColumns(original, {"Ursprungsbetrag", "Betrag in EUR"});
    EXPECT_EQ(1 + 2, original.GetColumnIndices()[4]) << "an original amount alone is no amount";
    TImportSettings exact;
    TImportLib::FindWellKnownColumns(exact, {"Mandatsdatum", "Datum"});
    EXPECT_EQ(1 + 2, exact.GetColumnIndices()[5]) << "the exact title, though it comes later";
}

// The title rows of German banks' exports of account movements: the payee, the payee's account
// and bank and the amount are recognised by the banks' own words, the own account never as the
// payee's, and the layout tells whether the rows are a statement (money going out and coming in)
// and where its debit/credit mark stands.
struct TBankLayoutCase
{
    const char* Name;
    QStringList Titles;
    // 0-based columns of name, account, bank and amount; -1 for none.
    int NameColumn;
    // NameColumn, AccountColumn, BankColumn and AmountColumn are the columns expected in slots 0,
    // 2, 3 and 4.
    int AccountColumn;
    int BankColumn;
    int AmountColumn;
    // Whether TStatementLayout takes the titles for a statement.
    bool Statement;
    // 0-based column of the debit/credit mark, -1 for none.
    int MarkColumn;
};

class ImportLibBankLayoutTest : public ImportLibTest,
                                public ::testing::WithParamInterface<TBankLayoutCase>
{
};

TEST_P(ImportLibBankLayoutTest, PayeeAccountAmountAndDirectionAreTold)
{
    const TBankLayoutCase& tc = GetParam();
    TImportSettings settings;
    TImportLib::FindWellKnownColumns(settings, tc.Titles);
    const QList<int>& indices = settings.GetColumnIndices();
    // An unassigned slot (0) is compared as 1, so an expected -1 matches as -1 + 2 = 1, while an
    // assigned slot compares directly with column + 2, e.g. column 11 with 13.
    EXPECT_EQ(tc.NameColumn + 2, indices[0] > 0 ? indices[0] : 1);
    EXPECT_EQ(tc.AccountColumn + 2, indices[2] > 0 ? indices[2] : 1);
    EXPECT_EQ(tc.BankColumn + 2, indices[3] > 0 ? indices[3] : 1);
    EXPECT_EQ(tc.AmountColumn + 2, indices[4] > 0 ? indices[4] : 1);
    // OfTitles works from the titles alone, apart from the settings filled above.
    const TStatementLayout layout = TStatementLayout::OfTitles(tc.Titles);
    EXPECT_EQ(tc.Statement, layout.IsStatement());
    EXPECT_EQ(tc.MarkColumn, layout.MarkColumn());
}

// In OwnSideNamedBeforeThePayee, Auftraggeber/Zahlungsempfänger at 2 is not the payee;
// Empfänger/Zahlungspflichtiger at 3 is, and IBAN at 5 wins over IBAN Auftraggeber at 4.
// OneColumnForBothSides takes Auftraggeber/Empfänger as name and Betrag at 7 rather than Saldo at
// 5. A mark column (Soll/Haben, S/H) is found only where such a title exists.
// PaymentListWithOneDate is the only list that is no statement.
INSTANTIATE_TEST_SUITE_P(
    Banks, ImportLibBankLayoutTest,
    ::testing::Values(
        TBankLayoutCase{"CsvCamt",
                        {"Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext",
                         "Verwendungszweck", "Glaeubiger ID", "Mandatsreferenz",
                         "Kundenreferenz (End-to-End)", "Sammlerreferenz",
                         "Lastschrift Ursprungsbetrag", "Auslagenersatz Ruecklastschrift",
                         "Beguenstigter/Zahlungspflichtiger", "Kontonummer/IBAN",
                         "BIC (SWIFT-Code)", "Betrag", "Waehrung", "Info"},
                        11,
                        12,
                        13,
                        14,
                        true,
                        -1},
        TBankLayoutCase{"DebitCreditMarkAndOrderingAccount",
                        {"Auftraggeberkonto", "Buchungstag", "Valutadatum",
                         "Empfänger/Zahlungspflichtiger", "Kontonummer/IBAN", "BIC",
                         "Vorgang/Verwendungszweck", "Währung", "Umsatz", "Soll/Haben"},
                        3,
                        4,
                        5,
                        8,
                        true,
                        9},
        TBankLayoutCase{"OwnSideNamedBeforeThePayee",
                        {"Buchungstag", "Valuta", "Auftraggeber/Zahlungsempfänger",
                         "Empfänger/Zahlungspflichtiger", "IBAN Auftraggeber", "IBAN", "BIC",
                         "Vorgang/Verwendungszweck", "Umsatz", "S/H"},
                        3,
                        5,
                        6,
                        8,
                        true,
                        9},
        TBankLayoutCase{"OneColumnForBothSides",
                        {"Buchung", "Valuta", "Auftraggeber/Empfänger", "Buchungstext",
                         "Verwendungszweck", "Saldo", "Währung", "Betrag", "Währung"},
                        2,
                        -1,
                        -1,
                        7,
                        true,
                        -1},
        TBankLayoutCase{"PartyNamedAsParticipant",
                        {"Bezeichnung Auftragskonto", "IBAN Auftragskonto", "BIC Auftragskonto",
                         "Buchungstag", "Valutadatum", "Name Zahlungsbeteiligter",
                         "IBAN Zahlungsbeteiligter", "BIC (SWIFT-Code) Zahlungsbeteiligter",
                         "Buchungstext", "Verwendungszweck", "Betrag", "Waehrung"},
                        5,
                        6,
                        7,
                        10,
                        true,
                        -1},
        TBankLayoutCase{"ValueDateAsWertstellung",
                        {"Buchungstag", "Wertstellung (Valuta)", "Vorgang", "Buchungstext",
                         "Begünstigter", "Umsatz in EUR"},
                        4,
                        -1,
                        -1,
                        5,
                        true,
                        -1},
        TBankLayoutCase{"PaymentListWithOneDate",
                        {"Zahlungsempfänger", "Empfänger-IBAN", "Betrag (EUR)", "Buchungsdatum",
                         "Umsatzart", "Verwendungszweck"},
                        0,
                        1,
                        -1,
                        2,
                        false,
                        -1}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The debit/credit mark of a statement's row, as banks write it.
TEST(ImportStatementMark, TellsMoneyGoingOutFromMoneyComingIn)
{
    // Case and surrounding blanks are ignored, as s and " Soll " show.
    for (const char* out : {"S", "s", " Soll ", "D", "DBIT", "-"})
        EXPECT_EQ(TStatementLayout::sdOut,
                  TStatementLayout::DirectionOfMark(QString::fromLatin1(out)))
            << out;
    for (const char* in : {"H", "Haben", "C", "CRDT", "+"})
        EXPECT_EQ(TStatementLayout::sdIn,
                  TStatementLayout::DirectionOfMark(QString::fromLatin1(in)))
            << in;
    // An empty text, an unknown letter and a word that is no mark, like Storno, all give
    // sdUnknown.
    for (const char* unknown : {"", "X", "Storno"})
        EXPECT_EQ(TStatementLayout::sdUnknown,
                  TStatementLayout::DirectionOfMark(QString::fromLatin1(unknown)))
            << unknown;
}

TEST_F(ImportLibTest, StoredTitlesFindTheirColumnsAgain)
{
    TImportSettings settings;
    settings.GetColumnTitles()[0] = "Vorname Name";
    settings.GetColumnTitles()[2] = "KontoNr";
    settings.GetColumnTitles()[4] = "betrag";
    // A replacement text wins over a title: slot 4 becomes a constant although Betrag matches its
    // title.
    settings.GetReplacementTexts()[4] = "5,00";
    settings.GetColumnTitles()[10] = "fehlt";
    // The preset 9 is overwritten with 0 because fehlt matches no source title.
    settings.GetColumnIndices()[10] = 9;
    TImportLib::SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(
        settings, {"VornameName", "Konto Nr", "Betrag", "vorname name"});
    const QList<int>& indices = settings.GetColumnIndices();
    EXPECT_EQ(5, indices[0]) << "titles compare without regard to case";
    EXPECT_EQ(3, indices[2]) << "a stored title without blanks matches a source title with them";
    EXPECT_EQ(1, indices[4]) << "a replacement text makes a constant";
    EXPECT_EQ(0, indices[10]);
    EXPECT_TRUE(TImportLib::IsColumnSchemeAvailable(settings));
    // A fresh TImportSettings, whose titles and texts are all empty, has no scheme.
    EXPECT_FALSE(TImportLib::IsColumnSchemeAvailable(TImportSettings()));
}

// Matching drops blanks from the source title only: KontoNr matched Konto Nr above, but Vorname
// Name does not match VornameName.
TEST_F(ImportLibTest, StoredTitleWithBlanksDoesNotMatchTheWordsRunTogether)
{
    TImportSettings settings;
    settings.GetColumnTitles()[0] = "Vorname Name";
    TImportLib::SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(settings, {"VornameName"});
    EXPECT_EQ(0, settings.GetColumnIndices()[0]);
}

// Bytes of the file and the column and decimal separators SpecifySeparator must settle on.
struct TSeparatorCase
{
    const char* Name;
    QByteArray Content;
    char16_t Column;
    char16_t Decimal;
};

class ImportLibSeparatorTest : public ImportLibTest,
                               public ::testing::WithParamInterface<TSeparatorCase>
{
};

// The column separator comes from the first line; the decimal separator is German unless commas
// separate the columns: the import itself decides it from all amounts of the column.
TEST_P(ImportLibSeparatorTest, SeparatorsAreGuessedFromTheFirstLine)
{
    const TSeparatorCase& row = GetParam();
    TImportSettings settings;
    // SpecifySeparator reads the file at the settings' path, so the file is written first.
    settings.SetFilePath(WriteFile("trenner.csv", row.Content));
    TImportLib::SpecifySeparator(settings);
    EXPECT_EQ(QChar(row.Column), settings.GetActualColumnSeparator());
    EXPECT_EQ(QChar(row.Decimal), settings.GetActualDecimalSeparator());
}

// TabWinsATie has two semicolons and two tabs in its first line and takes the tab. In
// FirstLineLongerThan64KB the one comma before 70000 bytes loses to the three semicolons after
// them. ThousandsWithComma, PointAmountsAreLeftToTheImport and AmountLastDecidesBySecondLine all
// keep ',' as decimal separator with semicolon columns. A first line without any candidate gives
// ';' and ',', the column separator that an unreadable file also gets.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportLibSeparatorTest,
    ::testing::Values(
        TSeparatorCase{"CommasAndPointAmounts", "Name,Betrag,Zweck\nA,12.50,x\nB,3.00,y\n", u',',
                       u'.'},
        TSeparatorCase{"SemicolonsAndCommaAmounts", "Name;Betrag;Zweck\nA;12,50;x\n", u';', u','},
        TSeparatorCase{"TabWinsATie", "a;b\tc;d\te\nx\ty\n", u'\t', u','},
        TSeparatorCase{"PointAmountsAreLeftToTheImport", "Name;Betrag\nA;12.50\n", u';', u','},
        TSeparatorCase{"FirstLineLongerThan64KB",
                       "Name," + QByteArray(70000, 'x') + ";a;b;Betrag\nA;x;y;12,50\n", u';', u','},
        TSeparatorCase{"ThousandsWithComma", "Name;Beitrag;Zweck\nA;1.234,50;x\n", u';', u','},
        TSeparatorCase{"AmountLastDecidesBySecondLine", "Name;Zweck;Betrag\nA;x,y;12.50\n", u';',
                       u','},
        TSeparatorCase{"NoCandidate", "Name\nA\n", u';', u','}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TTitleRowCase
{
    const char* Name;
    QByteArray Content;
    // Lines to skip afterwards (the title row included); 1 when the first line stays the title
    // row.
    int Skip;
    // Column separator expected after the title row is found.
    char16_t Column;
};

class ImportLibTitleRowTest : public ImportLibTest,
                              public ::testing::WithParamInterface<TTitleRowCase>
{
};

// Lines above a bank export's table are no bookings: the title row is the line whose titles
// name the most booking fields.
TEST_P(ImportLibTitleRowTest, TitleRowBelowAHeaderBlockIsFound)
{
    const TTitleRowCase& row = GetParam();
    TImportSettings settings;
    settings.SetFilePath(WriteFile("konto.csv", row.Content));
    TImportLib::SpecifySeparator(settings);
    // SpecifyTitleRow returns true exactly when it moves the title row off the first line, i.e.
    // when Skip is not 1. The separator is checked after it: in HeaderBlockOtherSeparator the
    // first line holds no tab, yet tab is expected, so finding the title row also settles the
    // separator.
    EXPECT_EQ(row.Skip != 1, TImportLib::SpecifyTitleRow(settings));
    EXPECT_EQ(row.Skip, settings.GetNumberOfLinesToIngoreFromBeginning());
    EXPECT_EQ(QChar(row.Column), settings.GetActualColumnSeparator());
}

// In HeaderBlock the titles are the sixth line, after four header lines and two blank ones, hence
// Skip 6. In TitlesInTheFirstLine a purpose cell full of title words does not move the title row,
// and a file without any title row keeps Skip 1.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportLibTitleRowTest,
    ::testing::Values(
        TTitleRowCase{"HeaderBlock",
                      "\"Kontonummer:\";\"DE89 3704 0044 0532 0130 00 / Girokonto\";\n"
                      "\n\"Zeitraum:\";\"01.01.2027 - 31.01.2027\";\n"
                      "\"Kontostand vom 31.01.2027:\";\"1.234,56 EUR\";\n\n"
                      "\"Buchungstag\";\"Valutadatum\";\"Empf\xc3\xa4nger\";\"Verwendungszweck\";"
                      "\"IBAN\";\"BIC\";\"Betrag (EUR)\";\n"
                      "\"14.01.2027\";\"15.01.2027\";\"Weber\";\"Miete\";"
                      "\"DE02120300000000202051\";\"BYLADEM1001\";\"12,50\";\n",
                      6, u';'},
        TTitleRowCase{"HeaderBlockOtherSeparator",
                      "Umsatzanzeige: Girokonto\nName\tIBAN\tBetrag\nWeber\tDE02\t1,00\n", 2,
                      u'\t'},
        TTitleRowCase{"TitlesInTheFirstLine",
                      "Name;IBAN;Betrag;Verwendungszweck\nWeber;DE02;1,00;Name IBAN Betrag BIC\n",
                      1, u';'},
        TTitleRowCase{"NoTitleRowAnywhere", "Weber;DE02;1,00\nHuber;DE03;2,00\n", 1, u';'}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(ImportLibTest, SeparatorOfAFileThatCannotBeReadIsTheSystems)
{
    TImportSettings settings;
    settings.SetFilePath(TTestEnvironment::Home() + "/fehlt.csv");
    TImportLib::SpecifySeparator(settings);
    // In the test environment the system's separator is ';'.
    EXPECT_EQ(QChar(u';'), settings.GetActualColumnSeparator());
}

TEST_F(ImportLibTest, CaptionsAndUsability)
{
    TImportSettings settings;
    settings.SetFilePath("/daten/Mitglieder.csv");
    // The caption of one file is its file name without folder; for several files it is u.a.
    // followed by the first file's name.
    EXPECT_EQ("Mitglieder.csv", TImportLib::GetCaptionForImportSettings(settings));
    EXPECT_FALSE(TImportLib::IsFilePathOrDBConnectionValidForImportSettings(settings));
    settings.SetFilePaths({"/daten/a.xml", "/daten/b.xml"});
    EXPECT_EQ("u.a. a.xml", TImportLib::GetCaptionForImportSettings(settings));
    settings.SetFilePath("a:\\diskette\\dta");
    // This path is accepted while the missing /daten path is not; an empty path is not, an
    // existing file is.
    EXPECT_TRUE(TImportLib::IsFilePathOrDBConnectionValidForImportSettings(settings));
    settings.SetFilePath(QString());
    EXPECT_FALSE(TImportLib::IsFilePathOrDBConnectionValidForImportSettings(settings));
    settings.SetFilePath(WriteFile("da.csv", "x"));
    EXPECT_TRUE(TImportLib::IsFilePathOrDBConnectionValidForImportSettings(settings));

    settings.SetFileType(ftDBConnection);
    settings.SetDBConnection("Provider=QPSQL;Data Source=dbhost;Initial Catalog=verein");
    // For a database connection the caption is built from its Initial Catalog and Data Source.
    EXPECT_EQ("(ADO) Tabelle [verein] von dbhost",
              TImportLib::GetCaptionForImportSettings(settings));
    EXPECT_TRUE(TImportLib::IsDiskInDriveOfFilePath("/tmp/x"));
}

// The second import of a file starts from the layout stored after the first.
TEST_F(TImportTest, StoredLayoutIsRestoredForTheSecondImport)
{
    const QString path = DataFile("semikolon.csv");
    auto first = std::make_shared<TImportSettings>();
    first->SetFilePath(path);
    TImportLib::SpecifySeparator(*first);
    // The titles come from the file's first line, split at the separator just guessed.
    const QStringList titles = TImportLib::ScanFileColumnTitles(first);
    ASSERT_EQ((QStringList{"Name", "IBAN", "Betrag", "Datum", "Verwendungszweck"}), titles);
    ASSERT_TRUE(TImportLib::FindWellKnownColumns(*first, titles));
    // Every slot that reads a column (index 2 or more) gets that column's title, e.g. Betrag at
    // column 2 has index 4 and stores Betrag. Stored settings keep titles but not indices, so
    // without this the second import could not find its columns.
    for (int i = 0; i < 24; ++i)
        if (first->GetColumnIndices()[i] >= 2)
            first->GetColumnTitles()[i] = titles.at(first->GetColumnIndices()[i] - 2);
    // The XML is stored keyed by the kind ftFile and the path, which the lookup below uses again.
    TStorageDB::GetInstance()->InsertOrUpdateImportSettings(
        TImportLib::GetXMLStringForImportSettings(*first), ftFile, path);

    const std::shared_ptr<IImportSettings> second = TImportLib::GetImportSettingsForXMLString(
        TStorageDB::GetInstance()->GetImportSettingsForFilePathOrDBConnection(path));
    // The separator guessed for the first import survives storing.
    EXPECT_EQ(QChar(u';'), second->GetColumnSeparator());
    // The indices are rebuilt from the stored titles against the file's own titles and must equal
    // the first import's.
    TImportLib::SetColumnIndicesToMatchColumnTitlesAndReplacementTexts(
        *second, TImportLib::ScanFileColumnTitles(second));
    EXPECT_EQ(first->GetColumnIndices(), second->GetColumnIndices());

    TCSVFileImporter importer(second);
    // Prepare runs before Import.
    importer.Prepare();
    importer.Import();
    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(3, stored.size()) << "the line of separators is no booking";
    EXPECT_EQ("Juergen Weiss", stored.at(0).value("EmpfaengerName").toString());
    EXPECT_EQ(12345600, stored.at(0).value("Betrag").toLongLong());
}
} // namespace
