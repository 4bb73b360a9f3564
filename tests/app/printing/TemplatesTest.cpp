/*
 * Loads each installed print template, fills it with data, exports it to PDF and reads the PDF
 * back. The test then checks the page count and that every expected text appears in the PDF. The
 * parametrised test is driven by TTemplateCase rows: each names the template file, how many
 * bookings to generate, the expected pages and the texts to find. Accounts and Bookings build
 * fresh tables for every run. The report is handed raw pointers to these tables, so both must
 * outlive Prepare and ExportPdf. A second test checks how many templates are installed and that
 * each one resolves to a template name different from its file name.
 */
#include "app/printing/TTemplateSettings.h"
#include "platform/report/IReportDataSource.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportValue.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every installed template, filled with the data its printout binds, as a PDF: the texts a
// reader needs are there and the pages are as many as the data asks for. With
// REMITRA_PRINT_DIR set the PDFs stay there for a look.
namespace
{
// Two account rows whose values follow the header order. The second row leaves Address and
// SEPACreditorID empty, so templates meet both a filled and a blank creditor field. The account
// overview case expects "Anzahl der Konten: 2" from exactly these rows.
std::unique_ptr<TReportTable> Accounts()
{
    auto table = std::make_unique<TReportTable>(
        QStringList{QStringLiteral("Konto"), QStringLiteral("Auftraggeber"), QStringLiteral("IBAN"),
                    QStringLiteral("BIC"), QStringLiteral("Kreditinstitut"),
                    QStringLiteral("Address"), QStringLiteral("SEPACreditorID")});
    table->AddRow({QStringLiteral("Hauptkonto"), QStringLiteral("Sportverein Grünwald e.V."),
                   QStringLiteral("DE02120300000000202051"), QStringLiteral("BYLADEM1001"),
                   QStringLiteral("Deutsche Kreditbank Berlin"),
                   QStringLiteral("Waldweg 12, 82031 Grünwald"),
                   QStringLiteral("DE98ZZZ09999999999")});
    table->AddRow({QStringLiteral("Vereinskonto"), QStringLiteral("Förderkreis Jugend"),
                   QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX"),
                   QStringLiteral("Commerzbank Köln"), QString(), QString()});
    return table;
}

// Builds pCount booking rows under the field names the templates bind. The column order is fixed:
// 15 named fields at indices 0 to 14, then PrnVerw1..PrnVerw14 at 15 to 28, then Vwz1 and Vwz2 at
// 29 and 30. A pCount of 0 yields a table with a header and no rows.
std::unique_ptr<TReportTable> Bookings(int pCount)
{
    QStringList fields{QStringLiteral("ID"),
                       QStringLiteral("EmpfaengerName"),
                       QStringLiteral("EmpfaengerKtoNr"),
                       QStringLiteral("EmpfaengerBLZ"),
                       QStringLiteral("RcptName"),
                       QStringLiteral("RcptKto"),
                       QStringLiteral("RcptBlz"),
                       QStringLiteral("RcptInstitut"),
                       QStringLiteral("SendName"),
                       QStringLiteral("SendKto"),
                       QStringLiteral("Betrag"),
                       QStringLiteral("Datum"),
                       QStringLiteral("Lastschrift"),
                       QStringLiteral("SEPAMandateReference"),
                       QStringLiteral("PrintVerw1")};
    // These fourteen names take indices 15 to 28, right after PrintVerw1 at index 14.
    for (int line = 1; line <= 14; ++line)
        fields << QStringLiteral("PrnVerw%1").arg(line);
    fields << QStringLiteral("Vwz1") << QStringLiteral("Vwz2");
    auto table = std::make_unique<TReportTable>(fields);
    for (int i = 1; i <= pCount; ++i)
    {
        // The amount is 123456 + i cents, so row 1 is 1.234,57 and row 2 is 1.234,58, the values
        // the mandate and Endlos cases look for. Every third row (i = 3, 6, ...) is flagged as a
        // debit. The final 0 fills PrintVerw1, giving exactly 15 values before the purpose lines.
        QVariantList row{i,
                         QStringLiteral("Müller & Söhne GmbH %1").arg(i),
                         QStringLiteral("DE89370400440532013000"),
                         QStringLiteral("COBADEFFXXX"),
                         QStringLiteral("Müller & Söhne GmbH %1").arg(i),
                         QStringLiteral("DE89370400440532013000"),
                         QStringLiteral("COBADEFFXXX"),
                         QStringLiteral("Commerzbank Köln"),
                         QStringLiteral("Sportverein Grünwald e.V."),
                         QStringLiteral("DE02120300000000202051"),
                         QVariant::fromValue(Currency::FromCents(123456 + i)),
                         QDate(2030, 1, 21),
                         i % 3 == 0 ? 1 : 0,
                         QStringLiteral("MANDAT-%1").arg(i),
                         0};
        // Three filled purpose lines. The first carries 1000 + i, so row 1 reads "Rechnung 1001
        // ..." and row 2 "Rechnung 1002 ...", as the booking list and Zweckform cases expect.
        row << QStringLiteral("Rechnung %1 vom 02.01.2030").arg(1000 + i)
            << QStringLiteral("Kundennummer 4711") << QStringLiteral("Dritte Zeile");
        // Pads PrnVerw4..PrnVerw14 with empty strings so each row has as many values as the
        // header.
        for (int line = 4; line <= 14; ++line)
            row << QString();
        // Indices 15 and 16 hold PrnVerw1 and PrnVerw2. They are copied into locals before
        // appending, then repeated as Vwz1 and Vwz2, so templates binding either name show the
        // same purpose text.
        const QVariant firstLine = row[15];
        const QVariant secondLine = row[16];
        row << firstLine << secondLine;
        table->AddRow(row);
    }
    return table;
}

// One parametrised case. Name becomes both the test name and the PDF file name. File is relative
// to the program templates folder. Bookings is the row count given to Bookings(). Pages is the
// expected PDF page count. Texts are substrings that must appear in the squeezed PDF text.
struct TTemplateCase
{
    const char* Name;
    const char* File;
    int Bookings;
    int Pages;
    QStringList Texts;
};

class TemplatesTest : public testing::TestWithParam<TTemplateCase>
{
};
} // namespace

TEST_P(TemplatesTest, RendersWithItsDataToPdf)
{
    // The check reads the PDF back with pdftotext, so a machine without it skips the case instead
    // of failing it.
    if (!PdfToolsPresent())
        GTEST_SKIP() << "pdftotext missing (poppler-utils)";
    const TTemplateCase& row = GetParam();
    TReport report;
    // The file name is appended with no separator in between, so the program templates path has to
    // end with one.
    const QString path = TTemplateSettings::GetProgramTemplatesPath() + QString::fromUtf8(row.File);
    // ASSERT stops the case at once with the load error, since nothing below works without a
    // loaded template.
    ASSERT_TRUE(report.LoadFromFile(path)) << report.LoadError().toStdString();
    // Both tables live until the end of the test because the report only receives raw pointers to
    // them.
    const auto accounts = Accounts();
    const auto bookings = Bookings(row.Bookings);
    report.SetDataSource(QStringLiteral("frxKontenConnector"), accounts.get());
    // Templates whose file name starts with "Kontou" list accounts, so their main connector gets
    // the accounts table too. Every other template reads the bookings table.
    const bool accountList = QString::fromUtf8(row.File).startsWith(QLatin1String("Kontou"));
    report.SetDataSource(QStringLiteral("frxDBConnector"),
                         accountList ? static_cast<IReportDataSource*>(accounts.get())
                                     : bookings.get());
    // What the printing roads set by name.
    const QList<std::pair<const char*, const char*>> memos{
        {"MemoInfo", "Erstellt mit Remitra 10.0.0"},
        {"MemoTransactionType", "Lastschriften"},
        {"MemoFileName", "Lastschriften Januar.xml"},
        {"MemoCreationDate", "09.01.2030"},
        {"MemoCreationTime", "10:15:00"},
        {"MemoExecutionDate", "21.01.2030"},
        {"MemoExecDateData", "21.01.2030"},
        {"MemoDiscNumber", "DTAUS0"},
        {"MemoTransactionCount", "3"},
        {"MemoControlSum", "3703,74"},
        {"MemoConcatIBANmd5Hash", "5d41402abc4b2a76b9719d911017c592"},
        {"MemoBlzSum", "111222333"},
        {"MemoAccountSum", "444555666"},
        {"MemoFullPath", "/home/anna/Dokumente/Remitra/Exporte/Januar"}};
    // Every template receives the same fixed memo texts. Expected strings such as the control sum,
    // the disc number and the hash come from these memos, not from the tables.
    for (const auto& [name, text] : memos)
        report.SetText(QString::fromLatin1(name), QString::fromUtf8(text));
    report.SetVisible(QStringLiteral("Amount_Memo"), true);
    // EXPECT rather than ASSERT: a failed Prepare is reported with its joined error list, but the
    // export is still attempted.
    EXPECT_TRUE(report.Prepare()) << report.Errors().join(u'\n').toStdString();

    // The temporary folder is deleted together with this object when the test ends. With
    // REMITRA_PRINT_DIR set, the PDF goes to that folder instead and stays there.
    QTemporaryDir temporary;
    const QString folder = qEnvironmentVariableIsSet("REMITRA_PRINT_DIR")
                               ? qEnvironmentVariable("REMITRA_PRINT_DIR")
                               : temporary.path();
    // mkpath also creates the folder named by REMITRA_PRINT_DIR if it does not exist yet.
    QDir().mkpath(folder);
    const QString pdf = folder + u'/' + QString::fromLatin1(row.Name) + QStringLiteral(".pdf");
    QString error;
    ASSERT_TRUE(report.ExportPdf(pdf, error)) << error.toStdString();
    const TPdfFacts facts = ReadPdf(pdf);
    EXPECT_EQ(row.Pages, facts.Pages);
    // Expected texts are matched against the output of Squeezed, not the raw extracted layout.
    // This lets phrases split by the PDF layout, such as "Rechnung 1001 vom ... Kundennummer
    // 4711", still match.
    const QString text = Squeezed(facts.Text);
    for (const QString& expected : row.Texts)
        EXPECT_TRUE(text.contains(expected))
            << expected.toStdString() << "\nin: " << text.toStdString();
}

// Each test is named after Name. Cases with 0 bookings show only memo and account data. The form
// templates use 2 to 4 bookings and expect 2 pages. The mandate, authorisation and debit order
// forms use one booking and one page. The booking list spreads 60 bookings over 3 pages.
INSTANTIATE_TEST_SUITE_P(
    Installed, TemplatesTest,
    testing::Values(
        TTemplateCase{"SepaOverview",
                      "SepaBuchungsübersicht.fr3",
                      0,
                      1,
                      {QStringLiteral("Übersicht zur SEPA-Datei"), QStringLiteral("Lastschriften"),
                       QStringLiteral("Sportverein Grünwald e.V."),
                       QStringLiteral("Anzahl der Zahlungen: 3"),
                       QStringLiteral("Kontrollsumme (EUR): 3703,74"),
                       QStringLiteral("5d41402abc4b2a76b9719d911017c592"),
                       QStringLiteral("Lastschriften Januar.xml"), QStringLiteral("21.01.2030")}},
        TTemplateCase{"AccompanyingNote",
                      "Begleitzettel.fr3",
                      0,
                      1,
                      {QStringLiteral("Begleitzettel für den Datenträgeraustausch"),
                       QStringLiteral("DTAUS0"), QStringLiteral("111222333"),
                       QStringLiteral("444555666"), QStringLiteral("3703,74")}},
        TTemplateCase{"AccountOverview",
                      "Kontouebersicht.fr3",
                      0,
                      1,
                      {QStringLiteral("Konten-Übersicht"), QStringLiteral("Hauptkonto"),
                       QStringLiteral("Vereinskonto"), QStringLiteral("COBADEFFXXX"),
                       QStringLiteral("Anzahl der Konten: 2")}},
        TTemplateCase{"BookingList",
                      "Liste.fr3",
                      60,
                      3,
                      {QStringLiteral("Buchungsliste"), QStringLiteral("Müller & Söhne GmbH 60"),
                       QStringLiteral("Rechnung 1001 vom 02.01.2030 Kundennummer 4711"),
                       QStringLiteral("Anzahl der Buchungen: 60"),
                       // 60 × 1234.56 + (1 + ... + 60) cents = 74073.60 + 18.30
                       QStringLiteral("Summe: 74.091,90 EUR"), QStringLiteral("Seite 3 von 3")}},
        TTemplateCase{"FormEndlos",
                      "Endlos.fr3",
                      2,
                      2,
                      {QStringLiteral("SEPA-Überweisung"), QStringLiteral("1.234,58"),
                       QStringLiteral("Beleg für Kontoinhaber")}},
        TTemplateCase{"FormZweckform",
                      "ZweckformWiso.fr3",
                      2,
                      2,
                      {QStringLiteral("SEPA-Überweisung"), QStringLiteral("Beleg für Kontoinhaber"),
                       QStringLiteral("Rechnung 1002 vom 02.01.2030")}},
        TTemplateCase{
            "FormQuicken",
            "Quicken.fr3",
            4,
            2,
            {QStringLiteral("SEPA-Überweisung"), QStringLiteral("Müller & Söhne GmbH 4")}},
        TTemplateCase{
            "FormLexware",
            "Lexware.fr3",
            3,
            2,
            {QStringLiteral("SEPA-Überweisung"), QStringLiteral("Müller & Söhne GmbH 3")}},
        TTemplateCase{"MandateBasis",
                      "SepaMandatBasis.fr3",
                      1,
                      1,
                      {QStringLiteral("SEPA-Lastschriftmandat"), QStringLiteral("MANDAT-1"),
                       QStringLiteral("DE98ZZZ09999999999"), QStringLiteral("Betrag: 1.234,57 EUR"),
                       QStringLiteral("acht Wochen")}},
        TTemplateCase{"MandateBasisBon",
                      "SepaMandatBasisBon.fr3",
                      1,
                      1,
                      {QStringLiteral("SEPA-Lastschriftmandat"), QStringLiteral("MANDAT-1")}},
        TTemplateCase{
            "MandateFirmen",
            "SepaMandatFirmen.fr3",
            1,
            1,
            {QStringLiteral("SEPA-Firmenlastschrift-Mandat"), QStringLiteral("Unternehmen")}},
        TTemplateCase{"MandateFirmenBon",
                      "SepaMandatFirmenBon.fr3",
                      1,
                      1,
                      {QStringLiteral("SEPA-Firmenlastschrift-Mandat")}},
        TTemplateCase{"Authorisation",
                      "Einzugsermaechtigung.fr3",
                      1,
                      1,
                      {QStringLiteral("Einzugsermächtigung"), QStringLiteral("Kontonummer")}},
        TTemplateCase{"AuthorisationBon",
                      "EinzugsermaechtigungBon.fr3",
                      1,
                      1,
                      {QStringLiteral("Einzugsermächtigung")}},
        TTemplateCase{"DebitOrder",
                      "Abbuchungsauftrag.fr3",
                      1,
                      1,
                      {QStringLiteral("Abbuchungsauftrag"), QStringLiteral("einzulösen")}},
        TTemplateCase{"DebitOrderBon",
                      "AbbuchungsauftragBon.fr3",
                      1,
                      1,
                      {QStringLiteral("Abbuchungsauftrag")}}),
    [](const testing::TestParamInfo<TTemplateCase>& pInfo) { return pInfo.param.Name; });

// The program location must hold exactly 16 template files, the same number as the parametrised
// cases above. The failure message lists them all.
TEST(TemplatesInstalled, EveryNamedTemplateIsThere)
{
    const QStringList installed = TTemplateSettings::GetTemplatesFilePaths(tdProgram);
    EXPECT_EQ(16, installed.size()) << installed.join(u' ').toStdString();
    for (const QString& file : installed)
        EXPECT_NE(file, TTemplateSettings::GetTemplateNameByFileName(file)) << file.toStdString();
}
