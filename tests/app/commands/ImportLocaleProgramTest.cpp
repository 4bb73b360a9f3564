// The real program imports a table source and writes the SEPA file under every locale a user or a
// cron job may have: the stored bookings, the written file, the exit code and the messages are the
// same under all of them. Each named row is one source made by the test; the table is the place
// for further cases of text, numbers and dates read from a source.
#include "core/cmdline/TExitCode.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "core/rtl/DateTime.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace
{
enum TSourceKind : quint8
{
    skCsv,
    skXlsx,
    skXls,
    skSqlite
};

struct TLocaleCase
{
    const char* Name;
    TSourceKind Source;
    // CSV: the file's bytes. Otherwise one row per line, cells separated by ";"; a cell "=n12.5"
    // is a typed number, "=d2027-01-15" a typed date (in SQLite, which has no dates, ISO text).
    QByteArray Content;
    // Arguments after the source (booking type, mandate type).
    QStringList Extra;
    int ExitCode;
    // A text standard error must hold; empty when the run must be quiet there.
    const char* Message;
    // The stored bookings, one line each: name|amount in cents|execution date|purpose line 1|
    // mandate date.
    QStringList Stored;
    // Transactions in the written SEPA file; 0 when no file is written.
    int Written;
};

// Every locale a run may meet; empty: no LANG at all, as under cron.
const QStringList& Locales()
{
    static const QStringList locales{QString(),           QStringLiteral("C"),
                                     QStringLiteral("C.UTF-8"), QStringLiteral("POSIX"),
                                     QStringLiteral("en_US.UTF-8"), QStringLiteral("de_DE.UTF-8")};
    return locales;
}

QList<QStringList> Rows(const QByteArray& pContent)
{
    QList<QStringList> rows;
    for (const QString& line : QString::fromUtf8(pContent).split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u';');
    return rows;
}

void WriteWorkbook(const QString& pPath, const QByteArray& pContent, bool pOldFormat)
{
    TWorkbook book;
    book.SetFileName(pPath);
    book.SetFileVersion(pOldFormat ? xvExcel97 : xvExcel2007);
    TWorksheet& sheet = book.Insert(0, QStringLiteral("Zahlungen"));
    const QList<QStringList> rows = Rows(pContent);
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows.at(row).size(); ++column)
        {
            const QString cell = rows.at(row).at(column);
            if (cell.startsWith(QLatin1String("=n")))
                sheet.SetNumber(column, row, cell.mid(2).toDouble());
            else if (cell.startsWith(QLatin1String("=d")))
                sheet.SetDateTime(column, row,
                                  QDateToDateTime(QDate::fromString(cell.mid(2), Qt::ISODate)));
            else if (!cell.isEmpty())
                sheet.SetText(column, row, cell);
        }
    book.Write();
}

void WriteSqlite(const QString& pPath, const QByteArray& pContent)
{
    const QList<QStringList> rows = Rows(pContent);
    {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locale-source"));
        database.setDatabaseName(pPath);
        ASSERT_TRUE(database.open());
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE Zahlungen (\"%1\")")
                                   .arg(rows.first().join(QStringLiteral("\", \"")))));
        for (int row = 1; row < rows.size(); ++row)
        {
            QStringList marks(rows.at(row).size(), QStringLiteral("?"));
            ASSERT_TRUE(query.prepare(
                QStringLiteral("INSERT INTO Zahlungen VALUES (%1)").arg(marks.join(u','))));
            for (const QString& cell : rows.at(row))
            {
                if (cell.startsWith(QLatin1String("=n")))
                    query.addBindValue(cell.mid(2).toDouble());
                else if (cell.startsWith(QLatin1String("=d")))
                    query.addBindValue(cell.mid(2));
                else
                    query.addBindValue(cell);
            }
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locale-source"));
}

// What one run under one locale left behind.
struct TOutcome
{
    int ExitCode = -1;
    QString Errors;
    QStringList Stored;
    // The written file without the parts that name the moment of writing.
    QString File;
    int Written = 0;

    bool operator==(const TOutcome&) const = default;
};

class ImportUnderLocales : public ::testing::TestWithParam<TLocaleCase>
{
protected:
    TOutcome Run(const QString& pLocale, int pIndex)
    {
        const TLocaleCase& tc = GetParam();
        const QString folder = TTestEnvironment::Home() + QStringLiteral("/locale/") +
                               QString::fromLatin1(tc.Name) + u'/' + QString::number(pIndex);
        TTestEnvironment::RemoveTree(folder);
        TSeededDatabase database(folder);
        database.WriteOptions();

        QStringList arguments{QStringLiteral("/nogui"), QStringLiteral("/command"),
                              QStringLiteral("import")};
        switch (tc.Source)
        {
        case skCsv: {
            const QString path = folder + QStringLiteral("/zahlungen.csv");
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(tc.Content);
            file.close();
            arguments << QStringLiteral("/file") << path;
            break;
        }
        case skXlsx:
        case skXls: {
            const QString path =
                folder + (tc.Source == skXls ? QStringLiteral("/zahlungen.xls")
                                             : QStringLiteral("/zahlungen.xlsx"));
            WriteWorkbook(path, tc.Content, tc.Source == skXls);
            arguments << QStringLiteral("/file") << path;
            break;
        }
        case skSqlite: {
            const QString path = folder + QStringLiteral("/quelle.sqlite");
            WriteSqlite(path, tc.Content);
            arguments << QStringLiteral("/db")
                      << QStringLiteral("Provider=QSQLITE;Data Source=") + path
                      << QStringLiteral("/table") << QStringLiteral("Zahlungen");
            break;
        }
        }
        const QString target = database.OutputFolder() + QStringLiteral("/pay.xml");
        arguments << tc.Extra << QStringLiteral("/command") << QStringLiteral("write")
                  << QStringLiteral("/sepa") << target;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& key : environment.keys())
            if (key == QLatin1String("LANG") || key == QLatin1String("LANGUAGE") ||
                key.startsWith(QLatin1String("LC_")))
                environment.remove(key);
        if (!pLocale.isEmpty())
            environment.insert(QStringLiteral("LANG"), pLocale);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"),
                           QStringLiteral("127.0.0.1:9"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), arguments);
        process.waitForFinished(60000);

        TOutcome outcome;
        outcome.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.Errors = QString::fromUtf8(process.readAllStandardError())
                             .replace(folder, QStringLiteral("%DIR%"));
        const QString stored = database.Value(QStringLiteral(
            "SELECT group_concat(line, char(10)) FROM (SELECT EmpfaengerName || '|' || "
            "(Betrag / 100) || '|' || COALESCE(date(Datum), '') || '|' || COALESCE(Vwz1, '') || "
            "'|' || COALESCE(date(SEPAMandateDate), '') AS line FROM Buchungen ORDER BY ID)"));
        outcome.Stored = stored.isEmpty() ? QStringList() : stored.split(u'\n');
        QFile file(target);
        if (file.open(QIODevice::ReadOnly))
        {
            static const QRegularExpression moment(
                QStringLiteral("<(MsgId|CreDtTm|PmtInfId)>[^<]*</"));
            outcome.File = QString::fromUtf8(file.readAll()).replace(moment, QStringLiteral("<\\1></"));
            outcome.Written = int(outcome.File.count(QLatin1String("<EndToEndId>")));
        }
        TTestEnvironment::RemoveTree(folder);
        return outcome;
    }
};

TEST_P(ImportUnderLocales, SameBookingsAndFileEverywhere)
{
    const TLocaleCase& tc = GetParam();
    const TOutcome first = Run(Locales().first(), 0);
    EXPECT_EQ(TExitCode::ToProcessStatus(tc.ExitCode), first.ExitCode) << first.Errors.toStdString();
    if (*tc.Message)
        EXPECT_TRUE(first.Errors.contains(QString::fromUtf8(tc.Message)))
            << first.Errors.toStdString();
    else
        EXPECT_EQ("", first.Errors);
    EXPECT_EQ(tc.Stored, first.Stored);
    EXPECT_EQ(tc.Written, first.Written);
    for (int i = 1; i < Locales().size(); ++i)
    {
        const TOutcome other = Run(Locales().at(i), i);
        EXPECT_EQ(first.ExitCode, other.ExitCode) << "LANG=" << Locales().at(i).toStdString();
        EXPECT_EQ(first.Errors, other.Errors) << "LANG=" << Locales().at(i).toStdString();
        EXPECT_EQ(first.Stored, other.Stored) << "LANG=" << Locales().at(i).toStdString();
        EXPECT_EQ(first.File, other.File) << "LANG=" << Locales().at(i).toStdString();
    }
}

// A member of the club and the club's bank, valid for every row.
#define IBAN "DE02120300000000202051"
#define TITLE "Name;IBAN;Betrag;Datum;Verwendungszweck\n"

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportUnderLocales,
    ::testing::Values(
        // Ten whole amounts first: they prove nothing about the decimal separator.
        TLocaleCase{"CsvGermanAmountsAfterTenWholeOnes", skCsv,
                    TITLE "A;" IBAN ";50;15.01.2027;Beitrag\nB;" IBAN ";50;15.01.2027;Beitrag\n"
                          "C;" IBAN ";50;15.01.2027;Beitrag\nD;" IBAN ";50;15.01.2027;Beitrag\n"
                          "E;" IBAN ";50;15.01.2027;Beitrag\nF;" IBAN ";50;15.01.2027;Beitrag\n"
                          "G;" IBAN ";50;15.01.2027;Beitrag\nH;" IBAN ";50;15.01.2027;Beitrag\n"
                          "I;" IBAN ";50;15.01.2027;Beitrag\nJ;" IBAN ";50;15.01.2027;Beitrag\n"
                          "Weber;" IBAN ";12,50;3.2.27;Spende\n"
                          "Schmidt;" IBAN ";1.234,56;2027-03-01;Rechnung\n",
                    {}, 0, "",
                    {"A|5000|2027-01-15|BEITRAG|", "B|5000|2027-01-15|BEITRAG|",
                     "C|5000|2027-01-15|BEITRAG|", "D|5000|2027-01-15|BEITRAG|",
                     "E|5000|2027-01-15|BEITRAG|", "F|5000|2027-01-15|BEITRAG|",
                     "G|5000|2027-01-15|BEITRAG|", "H|5000|2027-01-15|BEITRAG|",
                     "I|5000|2027-01-15|BEITRAG|", "J|5000|2027-01-15|BEITRAG|",
                     "WEBER|1250|2027-02-03|SPENDE|", "SCHMIDT|123456|2027-03-01|RECHNUNG|"},
                    12},
        TLocaleCase{"XlsxTypedDatesAndNumbers", skXlsx,
                    TITLE "Weber;" IBAN ";=n12.5;=d2027-01-15;Spende\n"
                          "Schmidt;" IBAN ";1.234,56;=d2027-02-01;Rechnung\n"
                          "Huber;" IBAN ";=n50;15.03.2027;Beitrag\n",
                    {}, 0, "",
                    {"WEBER|1250|2027-01-15|SPENDE|", "SCHMIDT|123456|2027-02-01|RECHNUNG|",
                     "HUBER|5000|2027-03-15|BEITRAG|"},
                    3},
        TLocaleCase{"XlsTypedDatesAndNumbers", skXls,
                    TITLE "Weber;" IBAN ";=n12.5;=d2027-01-15;Spende\n"
                          "Schmidt;" IBAN ";1.234,56;=d2027-02-01;Rechnung\n",
                    {}, 0, "",
                    {"WEBER|1250|2027-01-15|SPENDE|", "SCHMIDT|123456|2027-02-01|RECHNUNG|"},
                    2},
        TLocaleCase{"SqliteIsoDates", skSqlite,
                    TITLE "Weber;" IBAN ";=n12.34;2027-01-15;Spende\n"
                          "Schmidt;" IBAN ";1.234,56;2027-02-01 00:00:00;Rechnung\n",
                    {}, 0, "",
                    {"WEBER|1234|2027-01-15|SPENDE|", "SCHMIDT|123456|2027-02-01|RECHNUNG|"},
                    2},
        TLocaleCase{"SqliteDebitWithIsoMandateDates", skSqlite,
                    "Name;IBAN;Betrag;Datum;Mandatsreferenz;Mandatsdatum;Verwendungszweck\n"
                    "Weber;" IBAN ";=n25;2027-01-20;M-4711;2025-03-01;Beitrag\n",
                    {"/type", "debit", "/mandatetype", "single"}, 0, "",
                    {"WEBER|2500|2027-01-20|BEITRAG|2025-03-01"},
                    1},
        // Rows without payee, account and amount are skipped; amounts nobody can read leave the
        // booking faulty, so the write refuses it; a date nobody can read keeps the row out.
        TLocaleCase{"CsvJunkRowsAndUnreadableValues", skCsv,
                    TITLE "Weber;" IBAN ";12,50;15.01.2027;Spende\n"
                          ";;;;\n"
                          ";;;;nur ein Text\n"
                          "Gross;" IBAN ";1e30;15.01.2027;Zuviel\n"
                          "Klein;" IBAN ";0,001;15.01.2027;Zuwenig\n"
                          "Minus;" IBAN ";-5,00;15.01.2027;Negativ\n"
                          "Falsch;" IBAN ";5,00;31.02.2027;Kein Tag\n",
                    {}, 0, "Zeile 9: Ausführungsdatum \"31.02.2027\" ist kein Datum",
                    {"WEBER|1250|2027-01-15|SPENDE|", "GROSS|0|2027-01-15|ZUVIEL|",
                     "KLEIN|0|2027-01-15|ZUWENIG|", "MINUS|0|2027-01-15|NEGATIV|"},
                    1},
        TLocaleCase{"CsvAmountsThatContradictEachOther", skCsv,
                    TITLE "Weber;" IBAN ";12,50;15.01.2027;Spende\n"
                          "Schmidt;" IBAN ";3.75;15.01.2027;Rechnung\n",
                    {}, 1, "Zeile 2 (\"12,50\") hat ein Dezimalkomma, Zeile 3 (\"3.75\")", {}, 0},
        TLocaleCase{"CsvUnclosedQuote", skCsv,
                    TITLE "Weber;" IBAN ";12,50;15.01.2027;Spende\n"
                          "\"Schmidt;" IBAN ";3,75;15.01.2027;Rechnung\n"
                          "Huber;" IBAN ";1,00;15.01.2027;Beitrag\n",
                    {}, 1, "in Zeile 3 ein Anführungszeichen, das nicht geschlossen wird", {},
                    0},
        // Bytes that are no UTF-8: the whole file is Windows-1252.
        TLocaleCase{"CsvWindows1252", skCsv,
                    TITLE "M\xfcller;" IBAN ";7,10;15.01.2027;Geb\xfchr\n", {}, 0, "",
                    {"MUELLER|710|2027-01-15|GEBUEHR|"}, 1}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

#undef IBAN
#undef TITLE
} // namespace
