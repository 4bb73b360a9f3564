// Purposes and names imported on the command line reach the bank files as the user wrote them:
// words whole, letters with a diacritic as their base letter, umlauts of upper-case words in
// capitals. The real program imports a CSV made here and writes a SEPA and a DTA file. A write
// of stored bookings whose purpose has more lines than reach the file warns as the export dialog
// does.
#include "files/dta/TQuorDTA.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace
{
struct TPayee
{
    const char* Name;
    const char* Purpose;
    // What the SEPA file carries (its names in capitals, as the writer puts every name).
    QString SEPAName;
    QString SEPAPurpose;
    // What the DTA file carries.
    QString DTAName;
    QStringList DTAPurpose;
};

const TPayee cPayees[] = {
    {"Elif Şahin", "Mitgliedsbeitrag 2025 Nr. 100", "ELIF SAHIN", "MITGLIEDSBEITRAG 2025 NR. 100",
     "ELIF SAHIN", {"MITGLIEDSBEITRAG 2025 NR.", "100"}},
    {"Özlem Yılmaz", "Lieferung Nr. 4711 Bürobedarf", "OEZLEM YILMAZ",
     "LIEFERUNG NR. 4711 BUEROBEDARF", "ÖZLEM YILMAZ", {"LIEFERUNG NR. 4711", "BÜROBEDARF"}},
    {"Zoë Łukasz Ørsted", "Beitragsrückerstattungsantragsformular MÜLLER", "ZOE LUKASZ ORSTED",
     "BEITRAGSRUECKERSTATTUNGSANTRAGSFORMULAR MUELLER", "ZOE LUKASZ ORSTED",
     {"BEITRAGSRÜCKERSTATTUNGSANTR", "AGSFORMULAR MÜLLER"}},
};

// Account numbers of the "National" account's payees, each valid with its bank code.
const char* const cAccountNumbers[] = {"202051;12030000", "137075030;50010517",
                                       "648489890;50010517"};
const char* const cIBANs[] = {"DE02120300000000202051", "DE02500105170137075030",
                              "DE12500105170648489890"};

class PurposesAndNamesProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/cli-text/") +
                  QString::fromLatin1(info->name());
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
    }
    void TearDown() override { TTestEnvironment::RemoveTree(fFolder); }

    // The payees as a CSV: with IBANs, or with account numbers and bank codes.
    QString WriteCSV(bool pAccountNumbers) const
    {
        QByteArray csv = pAccountNumbers ? "Name;Kontonummer;BLZ;Betrag;Verwendungszweck\n"
                                         : "Name;IBAN;Betrag;Verwendungszweck\n";
        for (std::size_t i = 0; i < std::size(cPayees); ++i)
            csv += QByteArray(cPayees[i].Name) + ';' +
                   (pAccountNumbers ? cAccountNumbers[i] : cIBANs[i]) + ";12,50;" +
                   cPayees[i].Purpose + '\n';
        const QString path = fFolder + QStringLiteral("/zahlungen.csv");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(csv);
        return path;
    }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

TEST_F(PurposesAndNamesProgram, SEPAFileCarriesWholeWordsAndLatinLetters)
{
    fDatabase->WriteOptions(QStringLiteral("Verein"));
    const QString file = fDatabase->OutputFolder() + QStringLiteral("/zahlungen.xml");
    const TProgramRun run = RunProgram({"/nogui", "/command", "import", "/file", WriteCSV(false),
                                        "/command", "write", "/sepa", file});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QStringList names;
    QStringList purposes;
    QXmlStreamReader reader(&xml);
    bool inCreditor = false;
    while (!reader.atEnd())
    {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"Cdtr")
            inCreditor = true;
        else if (reader.isEndElement() && reader.name() == u"Cdtr")
            inCreditor = false;
        else if (reader.isStartElement() && reader.name() == u"Nm" && inCreditor)
            names << reader.readElementText();
        else if (reader.isStartElement() && reader.name() == u"Ustrd")
            purposes << reader.readElementText();
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    QStringList expectedNames;
    QStringList expectedPurposes;
    for (const TPayee& payee : cPayees)
    {
        expectedNames << payee.SEPAName;
        expectedPurposes << payee.SEPAPurpose;
    }
    names.sort();
    expectedNames.sort();
    purposes.sort();
    expectedPurposes.sort();
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(purposes, expectedPurposes);
}

// Parentheses belong to the SEPA set and reach the file; other signs are spelt, not dropped.
TEST_F(PurposesAndNamesProgram, SEPAFileKeepsTheSetsSignsAndSpellsTheOthers)
{
    fDatabase->WriteOptions(QStringLiteral("Verein"));
    const QString csv = fFolder + QStringLiteral("/miete.csv");
    QFile source(csv);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("Name;IBAN;Betrag;Verwendungszweck\n"
                 "Anna Abel;DE02120300000000202051;12,50;Miete (Mai) \xC2\xA7 3 [Rg #5]\n");
    source.close();
    const QString file = fDatabase->OutputFolder() + QStringLiteral("/miete.xml");
    const TProgramRun run = RunProgram(
        {"/nogui", "/command", "import", "/file", csv, "/command", "write", "/sepa", file});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<Ustrd>MIETE (MAI) PAR. 3 (RG NR.5)</Ustrd>")))
        << text.toStdString();
}

TEST_F(PurposesAndNamesProgram, DTAFileCarriesWholeWordsAndLatinLetters)
{
    fDatabase->WriteOptions(QStringLiteral("National"));
    const QString file = fDatabase->OutputFolder() + QStringLiteral("/DTAUS0.txt");
    const TProgramRun run = RunProgram({"/nogui", "/command", "import", "/file", WriteCSV(true),
                                        "/command", "write", "/dta", file});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    QMap<QString, QStringList> written;
    TQuorDTA reader;
    reader.SetOnExtendedDTAImport([&written](const QString& pName, const QStringList& pPurpose,
                                             const QString&, const QString&, Currency, qint64,
                                             qint64) { written.insert(pName.trimmed(), pPurpose); });
    reader.ImportDTA(file);
    QMap<QString, QStringList> expected;
    for (const TPayee& payee : cPayees)
        expected.insert(payee.DTAName, payee.DTAPurpose);
    EXPECT_EQ(written, expected);
}

// A stored booking with text up to purpose line Line, written with the option AnzVwz at Option.
struct TSurplusCase
{
    const char* Name;
    bool DTA;
    int Line;
    int Option;
    // What standard error says; empty when the write must be quiet.
    const char* Warning;
};

class SurplusPurposeLines : public PurposesAndNamesProgram,
                            public ::testing::WithParamInterface<TSurplusCase>
{
protected:
    // The options file outlives the test: later tests expect the option's default.
    void TearDown() override
    {
        TGlobalOptions::GetInstance()->SetAnzVwz(3);
        fDatabase->WriteOptions();
        PurposesAndNamesProgram::TearDown();
    }
};

TEST_P(SurplusPurposeLines, AreReportedAsTheExportDialogReportsThem)
{
    const TSurplusCase& c = GetParam();
    const QString account = c.DTA ? QStringLiteral("National") : QStringLiteral("Verein");
    if (c.DTA)
        fDatabase->AddNationalBooking(account, false, 1250, QStringLiteral("202051"),
                                      QStringLiteral("12030000"), QStringLiteral("Weber"));
    else
        fDatabase->AddBooking(account, false, 1250, QStringLiteral("DE02120300000000202051"),
                              QStringLiteral("Weber"));
    // A Tuesday a week ahead: a date every road accepts.
    fDatabase->Execute(QStringLiteral("UPDATE Buchungen SET Vwz%1 = 'Zeile %1', Datum = "
                                      "date('now', '+7 days', 'weekday 2')")
                           .arg(c.Line));
    TGlobalOptions::GetInstance()->SetAnzVwz(c.Option);
    fDatabase->WriteOptions(account);

    const QString file = fDatabase->OutputFolder() +
                         (c.DTA ? QStringLiteral("/DTAUS0.txt") : QStringLiteral("/pay.xml"));
    const TProgramRun run =
        RunProgram({"/nogui", "/command", "write", c.DTA ? "/dta" : "/sepa", file});
    // A warning, no refusal: the booking is written.
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(fDatabase->OpenCount(account), 0);
    if (*c.Warning)
        EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(c.Warning)))
            << run.standardError.toStdString();
    else
        EXPECT_EQ(run.standardError, QString());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SurplusPurposeLines,
    ::testing::Values(
        TSurplusCase{"SEPABeyondTheOption", false, 4, 3,
                     "Einige Buchungen verwenden mehr Verwendungszweckzeilen als eingestellt. "
                     "Diese überschüssigen Zeilen werden ignoriert."},
        TSurplusCase{"SEPABeyondFiveLines", false, 6, 7,
                     "Für SEPA-Buchungen können maximal fünf Verwendungszweckzeilen verwendet "
                     "werden. Einige offene Buchungen benutzen jedoch mehr Zeilen."},
        TSurplusCase{"SEPAWithinTheOption", false, 3, 3, ""},
        TSurplusCase{"DTABeyondTheOption", true, 4, 3,
                     "Einige Buchungen verwenden mehr Verwendungszweckzeilen als eingestellt."},
        TSurplusCase{"DTAWithinTheOption", true, 6, 7, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The two warnings before a SEPA write come from one reading of the open bookings: each still
// comes for its own bookings, the own account first. A debit to the own account counts for its
// warning although only transfers are written.
TEST_F(PurposesAndNamesProgram, BothWarningsOfAWriteComeInTheirOrder)
{
    fDatabase->AddBooking(QStringLiteral("Verein"), false, 1250,
                          QStringLiteral("DE02120300000000202051"), QStringLiteral("Weber"));
    fDatabase->AddBooking(QStringLiteral("Verein"), true, 990,
                          QStringLiteral("DE89370400440532013000"), QStringLiteral("Kasse"));
    fDatabase->Execute(
        QStringLiteral("UPDATE Buchungen SET EmpfaengerBLZ = 'COBADEFFXXX' WHERE Lastschrift = 1"));
    fDatabase->Execute(QStringLiteral("UPDATE Buchungen SET Vwz4 = 'Zeile 4', Datum = "
                                      "date('now', '+7 days', 'weekday 2')"));
    TGlobalOptions::GetInstance()->SetAnzVwz(3);
    fDatabase->WriteOptions();

    const QString file = fDatabase->OutputFolder() + QStringLiteral("/pay.xml");
    const TProgramRun run = RunProgram({"/nogui", "/command", "write", "/sepa", file});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 1);
    const qsizetype own = run.standardError.indexOf(
        QStringLiteral("Es wurde mindestens eine Buchung gefunden, in der Sie Ihre eigene IBAN "
                       "eingetragen haben."));
    const qsizetype lines = run.standardError.indexOf(
        QStringLiteral("Einige Buchungen verwenden mehr Verwendungszweckzeilen als eingestellt."));
    EXPECT_GE(own, 0) << run.standardError.toStdString();
    EXPECT_GT(lines, own) << run.standardError.toStdString();
}
} // namespace
