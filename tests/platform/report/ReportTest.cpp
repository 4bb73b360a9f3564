/*
 * Tests the report engine from start to finish. A template is loaded from XML text, data sources
 * and variables are bound by name, Prepare lays out the pages and collects errors, and ExportPdf
 * writes a file that poppler's tools read back. Prepare keeps going after an error: an unknown
 * object or name is reported and the rest of the report still prints. Other tests cover template
 * save and load, refused templates, printer errors and a table of expression cases.
 */
#include "platform/report/IReportDataSource.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportValue.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Builds the list template: title, page header, data, summary and page footer, in that order. %1
// puts an extra element into the title band and is empty by default. The bracketed texts are
// expressions that Prepare evaluates, such as the variable [Konto], [COUNT()] and
// [SUM(Buchungen.Betrag)], and [Page] and [TotalPages] in the footer.
QString ListTemplate(const QString& pExtraObject = QString())
{
    return QStringLiteral(R"(<report title="Liste">
  <page size="A4" orientation="portrait" left="20" top="15" right="15" bottom="15"/>
  <band kind="title" name="Titel" height="20">
    <text name="Heading" x="0" y="0" width="170" height="8" size="14" bold="true">Buchungsliste</text>
    <text name="Info" x="0" y="10" width="170" height="6">Konto [Konto]</text>
    %1
  </band>
  <band kind="pageheader" name="Kopf" height="7">
    <text name="HName" x="0" y="0" width="80" height="6" bold="true" frame="bottom">Name</text>
    <text name="HBetrag" x="130" y="0" width="40" height="6" bold="true" align="right" frame="bottom">Betrag</text>
  </band>
  <band kind="data" name="Daten" height="6" source="Buchungen">
    <text name="Nr" x="0" y="0" width="10" height="5">[Line]</text>
    <text name="Name" x="10" y="0" width="70" height="5">[EmpfaengerName]</text>
    <text name="Betrag" x="130" y="0" width="40" height="5" align="right">[Betrag]</text>
    <checkbox name="Debit" x="100" y="0" width="4" height="4" checked="Lastschrift = 1"/>
  </band>
  <band kind="summary" name="Summe" height="10">
    <text name="Summe" x="0" y="2" width="170" height="6" align="right">Summe [COUNT()] Buchungen: [SUM(Buchungen.Betrag)] EUR</text>
  </band>
  <band kind="pagefooter" name="Fuss" height="6">
    <text name="Seite" x="0" y="0" width="170" height="5" align="center">Seite [Page] von [TotalPages]</text>
  </band>
</report>)")
        .arg(pExtraObject);
}

class ReportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before any report work if the temporary directory
        // could not be made.
        ASSERT_TRUE(fDir.isValid());
        // The column order here must match the order of values in each AddRow.
        fBookings = std::make_unique<TReportTable>(QStringList{QStringLiteral("EmpfaengerName"),
                                                               QStringLiteral("Betrag"),
                                                               QStringLiteral("Lastschrift")});
    }

    // Row i holds "Empfänger i", an amount of i*100+1 cents and Lastschrift i % 2, so odd rows are
    // debits; for example, i = 3 gives 301 cents, printed as 3,01.
    void AddBookings(int pCount)
    {
        for (int i = 1; i <= pCount; ++i)
            fBookings->AddRow({QStringLiteral("Empfänger %1").arg(i),
                               QVariant::fromValue(Currency::FromCents(i * 100 + 1)), i % 2});
    }

    // Render overwrites out.pdf on every call. It uses EXPECT because gtest's ASSERT cannot be
    // used in a function that returns a value. Without poppler's tools the returned facts are
    // empty.
    TPdfFacts Render(TReport& pReport)
    {
        QString error;
        const QString path = fDir.filePath(QStringLiteral("out.pdf"));
        EXPECT_TRUE(pReport.ExportPdf(path, error)) << error.toStdString();
        return ReadPdf(path);
    }

    QTemporaryDir fDir;
    std::unique_ptr<TReportTable> fBookings;
};
} // namespace

TEST_F(ReportTest, ListBreaksPagesAndSumsExactly)
{
    // The PDF checks need pdftotext and pdfinfo, so the test skips without them.
    if (!PdfToolsPresent())
        GTEST_SKIP() << "pdftotext missing (poppler-utils)";
    AddBookings(100);
    TReport report;
    ASSERT_TRUE(report.LoadFromText(ListTemplate()));
    report.SetDataSource(QStringLiteral("Buchungen"), fBookings.get());
    report.SetVariable(QStringLiteral("Konto"), QStringLiteral("Girokonto"));
    EXPECT_TRUE(report.Prepare()) << report.Errors().join(u'\n').toStdString();
    // 267 mm of body: title 20, header 7, footer 6 leave 234 mm, 39 rows of 6 mm on the first
    // page; later pages hold 42 rows.
    ASSERT_EQ(3, int(report.Pages().size()));
    // pdfinfo must agree with the prepared layout: 39 + 42 = 81 rows leave 19 rows for the third
    // page, which also holds the summary.
    const TPdfFacts pdf = Render(report);
    EXPECT_EQ(3, pdf.Pages);
    // Squeezing removes the column spacing that pdftotext -layout keeps, so "Konto Girokonto"
    // matches as one phrase.
    const QString text = Squeezed(pdf.Text);
    EXPECT_TRUE(text.contains(QStringLiteral("Konto Girokonto")));
    EXPECT_TRUE(text.contains(QStringLiteral("Empfänger 100")));
    // "von 3" on the last page shows that TotalPages is known when the footers are filled in.
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 3 von 3")));
    // 1.01 + 2.01 + ... + 100.01 = 5051.00
    EXPECT_TRUE(text.contains(QStringLiteral("Summe 100 Buchungen: 5.051,00 EUR")))
        << text.toStdString();
}

TEST_F(ReportTest, UnknownObjectIsReportedAndTheRestPrints)
{
    if (!PdfToolsPresent())
        GTEST_SKIP() << "pdftotext missing (poppler-utils)";
    AddBookings(2);
    TReport report;
    // The barcode element goes into the title band, where the engine has no object kind for it.
    ASSERT_TRUE(report.LoadFromText(ListTemplate(
        QStringLiteral(R"(<barcode name="Code" x="0" y="0" width="10" height="10"/>)"))));
    report.SetDataSource(QStringLiteral("Buchungen"), fBookings.get());
    report.SetVariable(QStringLiteral("Konto"), QStringLiteral("Girokonto"));
    // Prepare returns false because of the unknown object, but the pages are still built.
    EXPECT_FALSE(report.Prepare());
    ASSERT_EQ(1, report.Errors().size());
    EXPECT_TRUE(report.Errors()[0].contains(QStringLiteral("Unbekanntes Objekt \"Code\"")));
    // The rest still prints: the two rows total 1,01 + 2,01 = 3,02.
    const QString text = Squeezed(Render(report).Text);
    EXPECT_TRUE(text.contains(QStringLiteral("Empfänger 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summe 2 Buchungen: 3,02 EUR")));
}

// No pdf tools are needed here, because only Prepare's errors are checked.
TEST_F(ReportTest, UnknownFieldIsReportedAndPrintsEmpty)
{
    TReport report;
    ASSERT_TRUE(report.LoadFromText(ListTemplate()));
    report.SetDataSource(QStringLiteral("Buchungen"), fBookings.get());
    EXPECT_FALSE(report.Prepare());
    ASSERT_EQ(1, report.Errors().size());
    // An error is the object's name, a colon, and the message naming the missing identifier; with
    // no rows, the Info text is the only source of it.
    EXPECT_EQ(QStringLiteral("Info: Unbekannter Name \"Konto\""), report.Errors()[0]);
}

TEST_F(ReportTest, ObjectsAreFoundByNameAndTakeTextsLiterally)
{
    AddBookings(1);
    TReport report;
    ASSERT_TRUE(report.LoadFromText(ListTemplate()));
    report.SetDataSource(QStringLiteral("Buchungen"), fBookings.get());
    // An empty string still defines Konto, so the Info text raises no error.
    report.SetVariable(QStringLiteral("Konto"), QString());
    // The lowercase name finds Heading, and text set with SetText stays literal: its brackets are
    // not evaluated.
    EXPECT_TRUE(report.SetText(QStringLiteral("heading"), QStringLiteral("Datei [Konto].xml")));
    // A hidden object yields no prepared item, so "Nr=1" from [Line] must be absent.
    EXPECT_TRUE(report.SetVisible(QStringLiteral("Nr"), false));
    // SetText returns false when no object has the name.
    EXPECT_FALSE(report.SetText(QStringLiteral("Missing"), QStringLiteral("x")));
    EXPECT_TRUE(report.Prepare());
    QStringList texts;
    // Each prepared item carries its template object and the text it evaluated to.
    for (const TPreparedItem& item : report.Pages()[0].Items)
        texts << item.Object->Name + u'=' + item.Text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Heading=Datei [Konto].xml")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Nr=1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Name=Empfänger 1")));
}

TEST_F(ReportTest, TemplateSurvivesSaveAndLoad)
{
    TReport report;
    ASSERT_TRUE(report.LoadFromText(ListTemplate()));
    TReport again;
    // Saving the reloaded template gives the same text again, so save and load lose nothing.
    ASSERT_TRUE(again.LoadFromText(report.SaveToText()));
    EXPECT_EQ(report.SaveToText(), again.SaveToText());
    // The bands keep their template order, so index 2 is the data band.
    ASSERT_EQ(5u, again.Bands().size());
    EXPECT_EQ(QStringLiteral("Buchungen"), again.Bands()[2].DataSource);
}

TEST_F(ReportTest, BrokenTemplateIsRefusedWithTheReason)
{
    TReport report;
    // Unclosed XML, a wrong root element and a missing file are each refused, and the first one
    // leaves a reason in LoadError.
    EXPECT_FALSE(report.LoadFromText(QStringLiteral("<report><band>")));
    EXPECT_FALSE(report.LoadError().isEmpty());
    EXPECT_FALSE(report.LoadFromText(QStringLiteral("<liste/>")));
    EXPECT_FALSE(report.LoadFromFile(fDir.filePath(QStringLiteral("missing.fr3"))));
}

TEST_F(ReportTest, PrintingToAnUnknownPrinterFails)
{
    TReport report;
    ASSERT_TRUE(report.LoadFromText(ListTemplate()));
    // Prepare's result is ignored; only Print's error messages are under test.
    report.Prepare();
    QString error;
    // The messages are checked word for word, printer name included.
    EXPECT_FALSE(report.Print(QStringLiteral("Kein Drucker 4711"), error));
    EXPECT_EQ(QStringLiteral("Der Drucker \"Kein Drucker 4711\" ist nicht installiert."), error);
    // An empty printer name gets its own message rather than the not-installed one.
    EXPECT_FALSE(report.Print(QString(), error));
    EXPECT_EQ(QStringLiteral("Es ist kein Drucker ausgewählt."), error);
}

namespace
{
// Name becomes the test's name suffix, and the value "Format" also switches on the format
// attribute.
struct TExpressionCase
{
    const char* Name;
    const char* Text;
    const char* Expected;
};

class ReportExpressionTest : public testing::TestWithParam<TExpressionCase>
{
};
} // namespace

TEST_P(ReportExpressionTest, Evaluates)
{
    // Expressions are read from the first row; only SUM covers both rows, giving 1.234,56 + 0,01 =
    // 1.234,57.
    TReportTable table({QStringLiteral("Name"), QStringLiteral("Betrag"), QStringLiteral("Datum")});
    table.AddRow({QStringLiteral(" Meier "), QVariant::fromValue(Currency::FromCents(123456)),
                  QDate(2026, 3, 15)});
    table.AddRow({QStringLiteral("Schulz"), QVariant::fromValue(Currency::FromCents(1)),
                  QDate(2026, 3, 16)});
    TReport report;
    // The format attribute is "#,##0.000" only for the Format case and empty otherwise, which
    // leaves the default money format.
    ASSERT_TRUE(report.LoadFromText(
        QStringLiteral(R"(<report><band kind="data" height="5" source="T">
      <text name="X" x="0" y="0" width="100" height="5" format="%1"/></band></report>)")
            .arg(GetParam().Name == std::string("Format") ? QStringLiteral("#,##0.000")
                                                          : QString())));
    // Unlike SetText, assigning Text directly keeps the brackets as expressions, which every case
    // relies on.
    report.FindObject(QStringLiteral("X"))->Text = QString::fromUtf8(GetParam().Text);
    report.SetDataSource(QStringLiteral("T"), &table);
    // The result is ignored because the ParseError case reports an error but still prints.
    report.Prepare();
    ASSERT_FALSE(report.Pages().empty());
    // Items[0] is the X item of the first row.
    EXPECT_EQ(QString::fromUtf8(GetParam().Expected), report.Pages()[0].Items[0].Text)
        << report.Errors().join(u'\n').toStdString();
}

// Logic shows that true prints as "Ja"; "[[" escapes a literal bracket; a bad expression drops out
// and leaves "AB"; an unclosed bracket stays as text; IIF separates its arguments with ';'; and
// Betrag * 2 gives 1.234,56 * 2 = 2.469,12.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportExpressionTest,
    testing::Values(TExpressionCase{"Money", "[Betrag]", "1.234,56"},
                    TExpressionCase{"Format", "[Betrag]", "1.234,560"},
                    TExpressionCase{"Date", "[Datum]", "15.03.2026"},
                    TExpressionCase{"Sum", "[SUM(Betrag)]", "1.234,57"},
                    TExpressionCase{"MoneyTimesWhole", "[Betrag * 2]", "2.469,12"},
                    TExpressionCase{"Iif", "[IIF(Betrag > 1000; 'groß'; 'klein')]", "groß"},
                    TExpressionCase{"Concat", "[TRIM(Name) + ', ' + UPPER('x')]", "Meier, X"},
                    TExpressionCase{"Escape", "[[Name]", "[Name]"},
                    TExpressionCase{"Logic", "[not (1 = 2) and 3 >= 3]", "Ja"},
                    TExpressionCase{"ParseError", "A[1 +]B", "AB"},
                    TExpressionCase{"Unclosed", "A[Name", "A[Name"}),
    [](const testing::TestParamInfo<TExpressionCase>& pInfo) { return pInfo.param.Name; });
