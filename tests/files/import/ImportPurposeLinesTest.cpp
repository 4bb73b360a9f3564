// Imported purposes are stored as lines cut at blanks, and a purpose that needs more lines than
// are in use is reported, since only those lines are ever exported.
#include "files/import/TCSVFileImporter.h"

#include "payments/records/TGlobalOptions.h"
#include "tests/files/import/ImportTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace
{
// Purpose is written as the last field of the only booking; Stored lists the purpose lines
// expected in the booking, Reported whether dePurposeSEPAAltered is among its errors.
struct TImportPurposeCase
{
    const char* Name;
    const char* Purpose;
    QStringList Stored;
    bool Reported;
};

// gtest prints a failing case's parameter with this, so it shows the case name instead of the
// struct's bytes.
std::ostream& operator<<(std::ostream& pStream, const TImportPurposeCase& pCase)
{
    return pStream << pCase.Name;
}

class ImportPurposeLinesTest : public TImportTest,
                               public ::testing::WithParamInterface<TImportPurposeCase>
{
};

TEST_P(ImportPurposeLinesTest, LinesAreCutAtBlanksAndTheLinesInUseSuffice)
{
    const TImportPurposeCase& row = GetParam();
    // The cases rely on 3 purpose lines being in use: FourLinesAreMoreThanInUse needs one more and
    // is reported.
    ASSERT_EQ(3, TGlobalOptions::GetInstance()->AnzVwz());
    const QString folder = TTestEnvironment::Home() + QStringLiteral("/import-purpose");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/zwecke.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The purpose is the last field, so it ends at the newline written after it.
    file.write("Name;IBAN;Betrag;Datum;Verwendungszweck\nElif Şahin;DE02120300000000202051;12,50;"
               "15.01.2027;");
    file.write(row.Purpose);
    file.write("\n");
    file.close();

    auto settings = TableSettings(path);
    // The separator is set explicitly, so it is not guessed.
    settings->SetColumnSeparator(u';');
    TCSVFileImporter importer(settings);
    importer.Prepare();
    importer.Import();

    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(1, stored.size());
    // The stored name has the Ş of the file replaced by S.
    EXPECT_EQ(QStringLiteral("Elif Sahin"), stored.at(0).value("EmpfaengerName").toString());
    QStringList lines;
    // Reads Vwz1 to Vwz14 and keeps only the filled ones, so Stored lists just the lines in use.
    for (int line = 1; line <= 14; ++line)
        if (const QString text = stored.at(0).value(QStringLiteral("Vwz%1").arg(line)).toString();
            !text.isEmpty())
            lines << text;
    EXPECT_EQ(row.Stored, lines);
    EXPECT_EQ(row.Reported, importer.Errors().At(0).Errors.Contains(dePurposeSEPAAltered));
}

// Lines are stored upper case and cut at blanks, never inside a word: BÜROBEDARF UND SCHREIBWAREN
// fills exactly 27 characters, while MITGLIEDSBEITRAG 2025 NR. (25) plus " 100" would make 29, so
// 100 starts the next line.
INSTANTIATE_TEST_SUITE_P(
    Purposes, ImportPurposeLinesTest,
    ::testing::Values(
        TImportPurposeCase{"NumberStaysWhole",
                           "Mitgliedsbeitrag 2025 Nr. 100",
                           {"MITGLIEDSBEITRAG 2025 NR.", "100"},
                           false},
        TImportPurposeCase{"ThreeLinesFit",
                           "Mitgliedsbeitrag 2025 Nr. 100 Lieferung Nr. 4711 Bürobedarf",
                           {"MITGLIEDSBEITRAG 2025 NR.", "100 LIEFERUNG NR. 4711", "BÜROBEDARF"},
                           false},
        TImportPurposeCase{"FourLinesAreMoreThanInUse",
                           "Mitgliedsbeitrag 2025 Nr. 100 Lieferung Nr. 4711 Bürobedarf und "
                           "Schreibwaren 2025",
                           {"MITGLIEDSBEITRAG 2025 NR.", "100 LIEFERUNG NR. 4711",
                            "BÜROBEDARF UND SCHREIBWAREN", "2025"},
                           true}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
