// The real program imports a table source and writes the SEPA file under every locale a user or a
// cron job may have: the stored bookings, the written file, the exit code and the messages are the
// same under all of them. Each named row is one source made by the test; the table is the place
// for further cases of text, numbers and dates read from a source.
#include "core/cmdline/TExitCode.h"
#include "core/rtl/DateTime.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/TDatesLib.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace
{
enum TSourceKind : quint8
{
    skCsv,
    skXlsx,
    skXls,
    skSqlite,
    // A SEPA file; after the write the written file is imported again, so the stored bookings
    // show what the file read back as.
    skSepa,
    // A CSV file imported through a settings file in plain UTF-8 (no mark, no XML declaration)
    // that maps the columns by titles with umlauts: "Empfänger", "IBAN", "Betrag",
    // "Fälligkeit", "Verwendungszweck".
    skSettings
};

struct TLocaleCase
{
    const char* Name;
    TSourceKind Source;
    // CSV and SEPA: the file's bytes. Otherwise one row per line, cells separated by ";"; a cell
    // "=n12.5" is a typed number, "=d2027-01-15" a typed date (in SQLite, which has no dates, ISO
    // text).
    QByteArray Content;
    // Arguments after the source (booking type, mandate type).
    QStringList Extra;
    int ExitCode;
    // A text standard error must hold; empty when the run must be quiet there.
    const char* Message;
    // The stored bookings, one line each: name|amount in cents|execution date|purpose line 1|
    // mandate date|payment key.
    QStringList Stored;
    // Transactions in the written SEPA file; 0 when no file is written.
    int Written;
    // Further texts standard error must hold.
    QStringList MoreMessages = {};
};

// Every locale a run may meet; empty: no LANG at all, as under cron.
const QStringList& Locales()
{
    static const QStringList locales{QString(),
                                     QStringLiteral("C"),
                                     QStringLiteral("C.UTF-8"),
                                     QStringLiteral("POSIX"),
                                     QStringLiteral("en_US.UTF-8"),
                                     QStringLiteral("de_DE.UTF-8")};
    return locales;
}

// A file of tests/data/import as the test's content.
QByteArray ImportData(const char* pName)
{
    QFile file(QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/import/") + QLatin1String(pName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    // The bookings the written file read back as (SEPA sources only).
    QStringList ReadBack;
    // The written file without the parts that name the moment of writing.
    QString File;
    int Written = 0;
};

void CopyTree(const QString& pFrom, const QString& pTo)
{
    QDir().mkpath(pTo);
    const QDir from(pFrom);
    for (const QFileInfo& entry :
         from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.isDir())
            CopyTree(entry.filePath(), pTo + u'/' + entry.fileName());
        else
            QFile::copy(entry.filePath(), pTo + u'/' + entry.fileName());
}

// One run of the program under one locale, in a folder of its own with its own HOME, so that the
// runs of all locales go at the same time.
class TLocaleRun
{
public:
    TLocaleRun(const TLocaleCase& pCase, const QString& pLocale, int pIndex)
        : fFolder(TTestEnvironment::Home() + QStringLiteral("/locale/") +
                  QString::fromLatin1(pCase.Name) + u'/' + QString::number(pIndex))
    {
        TTestEnvironment::RemoveTree(fFolder);
        // A copy of one seeded database: seeding each run's own would cost more than the run.
        // The rows are due next year: the account's bank takes them that far ahead, so the
        // write holds none of them back for a later export.
        static const TSeededDatabase seeded = [] {
            TSeededDatabase database(TTestEnvironment::Home() + QStringLiteral("/locale-seeded"));
            database.Execute(
                QStringLiteral("UPDATE Kontos SET MaximumExecutionDateMeasuredInDays = 800"));
            return database;
        }();
        CopyTree(seeded.DatabaseFolder(), fFolder + QStringLiteral("/db"));
        QDir().mkpath(fFolder + QStringLiteral("/out"));
        // The default options with this run's database, untouched by what other tests left in
        // theirs; the run reads them from its own HOME.
        TGlobalOptions::DestroyInstance();
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir product(config + QStringLiteral("/QUOR Software/Remitra"));
        for (const QString& name : product.entryList({QStringLiteral("*.config")}, QDir::Files))
            product.remove(name);
        TGlobalOptions* options = TGlobalOptions::GetInstance();
        options->SetDBPath(fFolder + QStringLiteral("/db"));
        options->SetKontoAktuell(QStringLiteral("Verein"));
        options->WriteOptions();
        TGlobalOptions::DestroyInstance();
        const QString home = fFolder + QStringLiteral("/home");
        CopyTree(config, home + QStringLiteral("/.config"));

        QStringList arguments{QStringLiteral("/nogui"), QStringLiteral("/command"),
                              QStringLiteral("import")};
        arguments << Source(pCase) << pCase.Extra;
        fTarget = fFolder + QStringLiteral("/out/pay.xml");
        arguments << QStringLiteral("/command") << QStringLiteral("write")
                  << QStringLiteral("/sepa") << fTarget;
        if (pCase.Extra.contains(QStringLiteral("debit")))
            arguments << QStringLiteral("/type") << QStringLiteral("debit");
        fReadBack = pCase.Source == skSepa;

        QProcessEnvironment environment = LocaleEnvironment(pLocale);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"),
                           QStringLiteral("127.0.0.1:9"));
        fProcess.setProcessEnvironment(environment);
        fProcess.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), arguments);
    }
    ~TLocaleRun() { TTestEnvironment::RemoveTree(fFolder); }

    TOutcome Finish()
    {
        fProcess.waitForFinished(-1);
        TOutcome outcome;
        outcome.ExitCode = fProcess.exitStatus() == QProcess::NormalExit ? fProcess.exitCode() : -1;
        outcome.Errors = QString::fromUtf8(fProcess.readAllStandardError());
        outcome.Stored = StoredBookings();
        // A second run, as the program checks every named file before the first command.
        if (fReadBack && outcome.ExitCode == 0)
        {
            fProcess.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"),
                           {QStringLiteral("/nogui"), QStringLiteral("/command"),
                            QStringLiteral("import"), QStringLiteral("/sepa"), fTarget});
            fProcess.waitForFinished(-1);
            outcome.ExitCode =
                fProcess.exitStatus() == QProcess::NormalExit ? fProcess.exitCode() : -1;
            outcome.Errors += QString::fromUtf8(fProcess.readAllStandardError());
            outcome.ReadBack = StoredBookings().mid(outcome.Stored.size());
        }
        outcome.Errors.replace(fFolder, QStringLiteral("%DIR%"));
        QFile file(fTarget);
        if (file.open(QIODevice::ReadOnly))
        {
            static const QRegularExpression moment(
                QStringLiteral("<(MsgId|CreDtTm|PmtInfId)>[^<]*</"));
            outcome.File =
                QString::fromUtf8(file.readAll()).replace(moment, QStringLiteral("<\\1></"));
            outcome.Written = int(outcome.File.count(QLatin1String("<EndToEndId>")));
        }
        return outcome;
    }

private:
    QStringList StoredBookings() const
    {
        const QString stored = Value(QStringLiteral(
            "SELECT group_concat(line, char(10)) FROM (SELECT EmpfaengerName || '|' || "
            "(Betrag / 100) || '|' || COALESCE(date(Datum), '') || '|' || COALESCE(Vwz1, '') || "
            "'|' || CASE WHEN COALESCE(SEPAMandateReference, '') = '' THEN '' ELSE "
            "date(SEPAMandateDate) END || '|' || COALESCE(Zahlungsschluessel, '') AS line FROM "
            "Buchungen ORDER BY ID)"));
        return stored.isEmpty() ? QStringList() : stored.split(u'\n');
    }

    QString Value(const QString& pStatement) const
    {
        QString value;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                              QStringLiteral("locale-result"));
            database.setDatabaseName(fFolder + QStringLiteral("/db/legaro.db"));
            EXPECT_TRUE(database.open());
            QSqlQuery query(database);
            EXPECT_TRUE(query.exec(pStatement)) << query.lastError().text().toStdString();
            if (query.next())
                value = query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locale-result"));
        return value;
    }

    QStringList Source(const TLocaleCase& pCase) const
    {
        switch (pCase.Source)
        {
        case skCsv:
        case skSepa: {
            const bool sepa = pCase.Source == skSepa;
            const QString path = fFolder + (sepa ? QStringLiteral("/zahlungen.xml")
                                                 : QStringLiteral("/zahlungen.csv"));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(pCase.Content);
            return {sepa ? QStringLiteral("/sepa") : QStringLiteral("/file"), path};
        }
        case skSettings: {
            const QString data = fFolder + QStringLiteral("/zahlungen.csv");
            QFile csv(data);
            EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
            csv.write(pCase.Content);
            QStringList titles(24);
            titles[0] = QStringLiteral("Empfänger");
            titles[2] = QStringLiteral("IBAN");
            titles[4] = QStringLiteral("Betrag");
            titles[5] = QStringLiteral("Fälligkeit");
            titles[10] = QStringLiteral("Verwendungszweck");
            QString items;
            for (const QString& title : titles)
                items += QStringLiteral("<Item>%1</Item>").arg(title);
            const QString path = fFolder + QStringLiteral("/einstellungen.xml");
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("<Object Type=\"TImportSettings\"><FileType>0</FileType>"
                                      "<FilePath>%1</FilePath><SelectedAccount>Verein"
                                      "</SelectedAccount><ColumnSeparator>59</ColumnSeparator>"
                                      "<DecimalSeparator>44</DecimalSeparator>"
                                      "<ColumnTitles Type=\"TStringList\">%2</ColumnTitles>"
                                      "</Object>")
                           .arg(data, items)
                           .toUtf8());
            return {QStringLiteral("/importsettings"), path};
        }
        case skXlsx:
        case skXls: {
            const QString path =
                fFolder + (pCase.Source == skXls ? QStringLiteral("/zahlungen.xls")
                                                 : QStringLiteral("/zahlungen.xlsx"));
            WriteWorkbook(path, pCase.Content, pCase.Source == skXls);
            return {QStringLiteral("/file"), path};
        }
        case skSqlite: {
            const QString path = fFolder + QStringLiteral("/quelle.sqlite");
            WriteSqlite(path, pCase.Content);
            return {QStringLiteral("/db"), QStringLiteral("Provider=QSQLITE;Data Source=") + path,
                    QStringLiteral("/table"), QStringLiteral("Zahlungen")};
        }
        }
        return {};
    }

    QString fFolder;
    QString fTarget;
    // The written file is imported again in a second run.
    bool fReadBack = false;
    QProcess fProcess;
};

// The rows are written for 2027, due on working days of that year. They run in the first year
// after today's in which those days are working days too, so their dates stay ahead and are never
// refused, whenever the table runs (in 2028 the 15th of January is a Saturday).
int RowYear()
{
    const std::pair<int, int> dueDays[] = {{1, 15}, {2, 1}, {2, 3}, {3, 1}, {3, 15}};
    for (int year = QDate::currentDate().year() + 1;; ++year)
        if (std::none_of(std::begin(dueDays), std::end(dueDays), [year](const auto& pDay) {
                return TDatesLib::IsWeekendOrHolliday(
                    QDateToDateTime(QDate(year, pDay.first, pDay.second)));
            }))
            return year;
}

// Bytes, as some files are not UTF-8.
QByteArray InComingYear(QByteArray pText)
{
    const int year = RowYear();
    pText.replace("2027", QByteArray::number(year));
    const QByteArray shortYear = QByteArray::number(year % 100).rightJustified(2, '0');
    pText.replace(".2.27;", ".2." + shortYear + ';');
    pText.replace(" 27;", ' ' + shortYear + ';');
    return pText;
}

class ImportUnderLocales : public ::testing::TestWithParam<TLocaleCase>
{
};

TEST_P(ImportUnderLocales, SameBookingsAndFileEverywhere)
{
    TLocaleCase tc = GetParam();
    tc.Content = InComingYear(tc.Content);
    for (QString& line : tc.Stored)
    {
        line = QString::fromUtf8(InComingYear(line.toUtf8()));
        // A capital-forming payment's key ends in the last digit of the year it was entered in.
        line.replace(QStringLiteral("||5400Y"),
                     QStringLiteral("||5400%1").arg(QDate::currentDate().year() % 10));
    }
    const QByteArray message = InComingYear(tc.Message);
    tc.Message = message.constData();
    std::vector<std::unique_ptr<TLocaleRun>> runs;
    for (int i = 0; i < Locales().size(); ++i)
        runs.push_back(std::make_unique<TLocaleRun>(tc, Locales().at(i), i));
    QList<TOutcome> outcomes;
    for (const auto& run : runs)
        outcomes << run->Finish();

    const TOutcome& first = outcomes.first();
    EXPECT_EQ(TExitCode::ToProcessStatus(tc.ExitCode), first.ExitCode)
        << first.Errors.toStdString();
    if (*tc.Message)
        EXPECT_TRUE(first.Errors.contains(QString::fromUtf8(tc.Message)))
            << first.Errors.toStdString();
    else
        EXPECT_EQ("", first.Errors);
    for (const QString& message : std::as_const(tc.MoreMessages))
        EXPECT_TRUE(first.Errors.contains(message)) << first.Errors.toStdString();
    EXPECT_EQ(tc.Stored, first.Stored);
    EXPECT_EQ(tc.Written, first.Written);
    if (tc.Source == skSepa)
    {
        // Read back with the dates written: every booking keeps its own. The file holds them
        // by date, one block per date.
        QStringList stored = first.Stored;
        QStringList readBack = first.ReadBack;
        stored.sort();
        readBack.sort();
        EXPECT_EQ(stored, readBack);
    }
    for (int i = 1; i < outcomes.size(); ++i)
    {
        const TOutcome& other = outcomes.at(i);
        const std::string locale = "LANG=" + Locales().at(i).toStdString();
        EXPECT_EQ(first.ExitCode, other.ExitCode) << locale;
        EXPECT_EQ(first.Errors, other.Errors) << locale;
        EXPECT_EQ(first.Stored, other.Stored) << locale;
        EXPECT_EQ(first.ReadBack, other.ReadBack) << locale;
        EXPECT_EQ(first.File, other.File) << locale;
    }
}

// A member of the club and the club's bank, valid for every row.
#define IBAN "DE02120300000000202051"
#define TITLE "Name;IBAN;Betrag;Datum;Verwendungszweck\n"
// A credit transfer file of "Verein" due on 15 January 2027, and one order of it to the member.
#define PAIN_START(pSum)                                                                           \
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"                                                   \
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>"        \
    "<GrpHdr><MsgId>M-1</MsgId><CreDtTm>2027-01-04T10:00:00</CreDtTm><NbOfTxs>3</NbOfTxs>"         \
    "<CtrlSum>" pSum "</CtrlSum><InitgPty><Nm>Verein</Nm></InitgPty></GrpHdr><PmtInf>"             \
    "<PmtInfId>P-1</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>3</NbOfTxs><CtrlSum>" pSum               \
    "</CtrlSum><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf>"                                \
    "<ReqdExctnDt>2027-01-15</ReqdExctnDt><Dbtr><Nm>Verein</Nm></Dbtr>"                            \
    "<DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct>"                            \
    "<DbtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt><ChrgBr>SLEV</ChrgBr>"
#define PAIN_ORDER(pAmount, pName, pPurpose, pRemittance)                                          \
    "<CdtTrfTxInf><PmtId><EndToEndId>NOTPROVIDED</EndToEndId></PmtId><Amt>"                        \
    "<InstdAmt Ccy=\"EUR\">" pAmount "</InstdAmt></Amt><CdtrAgt><FinInstnId>"                      \
    "<BIC>BYLADEM1001</BIC></FinInstnId></CdtrAgt><Cdtr><Nm>" pName "</Nm></Cdtr>"                 \
    "<CdtrAcct><Id><IBAN>" IBAN "</IBAN></Id></CdtrAcct>" pPurpose "<RmtInf>" pRemittance          \
    "</RmtInf></CdtTrfTxInf>"
#define PAIN_END "</PmtInf></CstmrCdtTrfInitn></Document>"
// A salary, a capital-forming payment and a transfer that names only a structured creditor
// reference.
#define PAIN_CODES_AND_REFERENCE                                                                   \
    PAIN_START("1302.50")                                                                          \
    PAIN_ORDER("1250.00", "WEBER", "<Purp><Cd>SALA</Cd></Purp>",                                   \
               "<Ustrd>Gehalt Januar 2027</Ustrd>")                                                \
    PAIN_ORDER("40.00", "HUBER", "<Purp><Cd>CBFF</Cd></Purp>", "<Ustrd>VL Januar 2027</Ustrd>")    \
    PAIN_ORDER("12.50", "SCHMIDT", "",                                                             \
               "<Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp>"                   \
               "<Ref>RF18539007547034</Ref></CdtrRefInf></Strd>")                                  \
    PAIN_END

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportUnderLocales,
    ::testing::Values(
        // Ten whole amounts first: they prove nothing about the decimal separator.
        TLocaleCase{"CsvGermanAmountsAfterTenWholeOnes",
                    skCsv,
                    TITLE "A;" IBAN ";50;15.01.2027;Beitrag\nB;" IBAN ";50;15.01.2027;Beitrag\n"
                          "C;" IBAN ";50;15.01.2027;Beitrag\nD;" IBAN ";50;15.01.2027;Beitrag\n"
                          "E;" IBAN ";50;15.01.2027;Beitrag\nF;" IBAN ";50;15.01.2027;Beitrag\n"
                          "G;" IBAN ";50;15.01.2027;Beitrag\nH;" IBAN ";50;15.01.2027;Beitrag\n"
                          "I;" IBAN ";50;15.01.2027;Beitrag\nJ;" IBAN ";50;15.01.2027;Beitrag\n"
                          "Weber;" IBAN ";12,50;3.2.27;Spende\n"
                          "Schmidt;" IBAN ";1.234,56;2027-03-01;Rechnung\n",
                    {},
                    0,
                    "",
                    {"A|5000|2027-01-15|BEITRAG||51000", "B|5000|2027-01-15|BEITRAG||51000",
                     "C|5000|2027-01-15|BEITRAG||51000", "D|5000|2027-01-15|BEITRAG||51000",
                     "E|5000|2027-01-15|BEITRAG||51000", "F|5000|2027-01-15|BEITRAG||51000",
                     "G|5000|2027-01-15|BEITRAG||51000", "H|5000|2027-01-15|BEITRAG||51000",
                     "I|5000|2027-01-15|BEITRAG||51000", "J|5000|2027-01-15|BEITRAG||51000",
                     "Weber|1250|2027-02-03|SPENDE||51000",
                     "Schmidt|123456|2027-03-01|RECHNUNG||51000"},
                    12},
        TLocaleCase{"XlsxTypedDatesAndNumbers",
                    skXlsx,
                    TITLE "Weber;" IBAN ";=n12.5;=d2027-01-15;Spende\n"
                          "Schmidt;" IBAN ";1.234,56;=d2027-02-01;Rechnung\n"
                          "Huber;" IBAN ";=n50;15.03.2027;Beitrag\n",
                    {},
                    0,
                    "",
                    {"Weber|1250|2027-01-15|SPENDE||51000",
                     "Schmidt|123456|2027-02-01|RECHNUNG||51000",
                     "Huber|5000|2027-03-15|BEITRAG||51000"},
                    3},
        TLocaleCase{
            "XlsTypedDatesAndNumbers",
            skXls,
            TITLE "Weber;" IBAN ";=n12.5;=d2027-01-15;Spende\n"
                  "Schmidt;" IBAN ";1.234,56;=d2027-02-01;Rechnung\n",
            {},
            0,
            "",
            {"Weber|1250|2027-01-15|SPENDE||51000", "Schmidt|123456|2027-02-01|RECHNUNG||51000"},
            2},
        TLocaleCase{
            "SqliteIsoDates",
            skSqlite,
            TITLE "Weber;" IBAN ";=n12.34;2027-01-15;Spende\n"
                  "Schmidt;" IBAN ";1.234,56;2027-02-01 00:00:00;Rechnung\n",
            {},
            0,
            "",
            {"Weber|1234|2027-01-15|SPENDE||51000", "Schmidt|123456|2027-02-01|RECHNUNG||51000"},
            2},
        TLocaleCase{"SqliteDebitWithIsoMandateDates",
                    skSqlite,
                    "Name;IBAN;Betrag;Datum;Mandatsreferenz;Mandatsdatum;Verwendungszweck\n"
                    "Weber;" IBAN ";=n25;2027-01-20;M-4711;2025-03-01;Beitrag\n",
                    {"/type", "debit", "/mandatetype", "single"},
                    0,
                    "",
                    {"Weber|2500|2027-01-20|BEITRAG|2025-03-01|05000"},
                    1},
        // A row of separators is no record; a row without payee, account and amount is not
        // stored and named, and the run stops with its code before the write; amounts nobody can
        // read leave the booking faulty, and so does a date nobody can read, which is stored on a
        // day that reads back as no date.
        TLocaleCase{"CsvJunkRowsAndUnreadableValues",
                    skCsv,
                    TITLE "Weber;" IBAN ";12,50;15.01.2027;Spende\n"
                          ";;;;\n"
                          ";;;;nur ein Text\n"
                          "Gross;" IBAN ";1e30;15.01.2027;Zuviel\n"
                          "Klein;" IBAN ";0,001;15.01.2027;Zuwenig\n"
                          "Minus;" IBAN ";-5,00;15.01.2027;Negativ\n"
                          "Falsch;" IBAN ";5,00;31.02.2027;Kein Tag\n",
                    {},
                    203,
                    "Zeile 8: Ausführungsdatum \"31.02.2027\" ist kein Datum",
                    {"Weber|1250|2027-01-15|SPENDE||51000", "Gross|0|2027-01-15|ZUVIEL||51000",
                     "Klein|0|2027-01-15|ZUWENIG||51000", "Minus|0|2027-01-15|NEGATIV||51000",
                     "Falsch|500|1800-01-01|KEIN TAG||51000"},
                    0,
                    {"ohne Empfänger, Konto und Betrag wurden nicht übernommen: Zeile 4."}},
        // Dates written out in German, with the month's name or its abbreviation.
        TLocaleCase{"CsvLongGermanDates",
                    skCsv,
                    TITLE "Weber;" IBAN ";12,50;15. Januar 2027;Spende\n"
                          "Huber;" IBAN ";20,00;1. M\xc3\xa4rz 27;Beitrag\n"
                          "Schmidt;" IBAN ";30,00;3. Feb. 2027;Rechnung\n"
                          "Koch;" IBAN ";40,00;15. Mrz 2027;Miete\n",
                    {},
                    0,
                    "",
                    {"Weber|1250|2027-01-15|SPENDE||51000", "Huber|2000|2027-03-01|BEITRAG||51000",
                     "Schmidt|3000|2027-02-03|RECHNUNG||51000",
                     "Koch|4000|2027-03-15|MIETE||51000"},
                    4},
        // A date nobody can read beside good ones: every row is stored, the unreadable ones as
        // faulty bookings that the write leaves open, and the messages say so.
        TLocaleCase{"CsvUnreadableDatesStoredFaulty",
                    skCsv,
                    TITLE "Weber;" IBAN ";12,50;15.01.2027;Spende\n"
                          "Falsch;" IBAN ";5,00;31.02.2027;Kein Tag\n"
                          "Wort;" IBAN ";6,00;17. Foo 2027;Kein Monat\n"
                          "Huber;" IBAN ";7,00;1.2.2027;Beitrag\n",
                    {},
                    402,
                    "Zeile 3: Ausführungsdatum \"31.02.2027\" ist kein Datum",
                    {"Weber|1250|2027-01-15|SPENDE||51000", "Falsch|500|1800-01-01|KEIN TAG||51000",
                     "Wort|600|1800-01-01|KEIN MONAT||51000",
                     "Huber|700|2027-02-01|BEITRAG||51000"},
                    2,
                    {"Zeile 4: Ausführungsdatum \"17. Foo 2027\" ist kein Datum",
                     "die Buchung wurde als fehlerhaft übernommen und wird erst exportiert, wenn "
                     "das Datum korrigiert ist.",
                     "Das Ausführungsdatum wurde nicht erkannt. Die Buchung bleibt offen und wird "
                     "erst exportiert, wenn das Datum korrigiert ist."}},
        // Every row accounted for: a row that is not stored is named, and the run ends with its
        // code before anything is written, though everything else went well.
        TLocaleCase{"CsvRowNotStoredIsNamed",
                    skCsv,
                    TITLE "Weber;" IBAN ";12,50;15.01.2027;Spende\n"
                          ";;;;nur ein Text\n"
                          ";;;;\n"
                          "Huber;" IBAN ";7,00;01.02.2027;Beitrag\n",
                    {},
                    203,
                    "1 Zeile(n) ohne Empfänger, Konto und Betrag wurden nicht übernommen: Zeile 3.",
                    {"Weber|1250|2027-01-15|SPENDE||51000", "Huber|700|2027-02-01|BEITRAG||51000"},
                    0},
        // A bank's export with the account, the period and the balance above its table; money
        // going out is negative there, and the money that came in is no payment.
        TLocaleCase{
            "CsvBankExportWithHeaderBlock",
            skCsv,
            "\"Kontonummer:\";\"DE89 3704 0044 0532 0130 00 / Girokonto\";\n"
            "\n"
            "\"Zeitraum:\";\"01.01.2027 - 31.01.2027\";\n"
            "\"Kontostand vom 31.01.2027:\";\"1.234,56 EUR\";\n"
            "\n"
            "\"Buchungstag\";\"Valutadatum\";\"Empf\xc3\xa4nger\";\"Verwendungszweck\";"
            "\"IBAN\";\"BIC\";\"Betrag (EUR)\";\n"
            "\"14.01.2027\";\"15.01.2027\";\"Weber\";\"Miete\";\"" IBAN "\";"
            "\"BYLADEM1001\";\"-12,50\";\n"
            "\"20.01.2027\";\"20.01.2027\";\"Koch\";\"Spende\";\"" IBAN "\";"
            "\"BYLADEM1001\";\"30,00\";\n"
            "\"30.01.2027\";\"01.02.2027\";\"Huber\";\"Beitrag\";\"" IBAN "\";"
            "\"BYLADEM1001\";\"-1.020,00\";\n",
            {},
            0,
            "1 Zeile(n) mit Geldeingängen (Gutschrift, Haben) sind keine Zahlungen und wurden "
            "nicht übernommen: Zeile 8.",
            {"Weber|1250|2027-01-15|MIETE||51000", "Huber|102000|2027-02-01|BEITRAG||51000"},
            2},
        // A savings bank's export: the own account ("Auftragskonto") comes first and the amount
        // first collected ("Lastschrift Ursprungsbetrag") before the amount.
        TLocaleCase{
            "CsvSavingsBankLayout",
            skCsv,
            "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";"
            "\"Verwendungszweck\";\"Glaeubiger ID\";\"Mandatsreferenz\";"
            "\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";\"Lastschrift Ursprungsbetrag\";"
            "\"Auslagenersatz Ruecklastschrift\";\"Beguenstigter/Zahlungspflichtiger\";"
            "\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";\"Betrag\";\"Waehrung\";\"Info\"\n"
            "\"DE89370400440532013000\";\"14.01.27\";\"15.01.2027\";\"ONLINE-UEBERWEISUNG\";"
            "\"Spende\";\"\";\"\";\"\";\"\";\"\";\"\";\"Weber\";\"" IBAN "\";\"BYLADEM1001\";"
            "\"-12,50\";\"EUR\";\"Umsatz gebucht\"\n"
            "\"DE89370400440532013000\";\"29.01.27\";\"01.02.2027\";\"FOLGELASTSCHRIFT\";"
            "\"Beitrag\";\"DE98ZZZ09999999999\";\"M-1\";\"\";\"\";\"25,00\";\"\";\"Huber\";"
            "\"" IBAN "\";\"BYLADEM1001\";\"-20,00\";\"EUR\";\"Umsatz gebucht\"\n",
            {},
            0,
            "",
            {"Weber|1250|2027-01-15|SPENDE||51000", "Huber|2000|2027-02-01|BEITRAG||51000"},
            2},
        // A savings bank's CSV-CAMT export and a cooperative bank's export with a debit/credit
        // column: what went out may be paid again, what came in never is; the own account is
        // never the payee's.
        TLocaleCase{"CsvCamtStatement",
                    skCsv,
                    ImportData("umsaetze-csv-camt.csv"),
                    {},
                    0,
                    "3 Zeile(n) mit Geldeingängen (Gutschrift, Haben) sind keine Zahlungen und "
                    "wurden nicht übernommen: Zeile 2, 4, 6.",
                    {"Hausverwaltung Huber|85000|2027-01-15|MIETE JANUAR||51000",
                     "Stadtwerke|102050|2027-02-01|STROM JANUAR||51000"},
                    2},
        TLocaleCase{"CsvDebitCreditColumn",
                    skCsv,
                    ImportData("umsaetze-soll-haben.csv"),
                    {},
                    0,
                    "3 Zeile(n) mit Geldeingängen (Gutschrift, Haben) sind keine Zahlungen und "
                    "wurden nicht übernommen: Zeile 2, 4, 6.",
                    {"Hausverwaltung Huber|85000|2027-01-15|MIETE JANUAR||51000",
                     "Stadtwerke|102050|2027-02-01|STROM JANUAR||51000",
                     "Mueller GmbH|1250|2027-02-03|BÜROMATERIAL||51000"},
                    3},
        // The debit/credit column counts though the settings file maps only the booking fields.
        TLocaleCase{"SettingsFileWithDebitCreditColumn",
                    skSettings,
                    "Empf\xc3\xa4nger;IBAN;Betrag;F\xc3\xa4lligkeit;Verwendungszweck;S/H\n"
                    "Weber;" IBAN ";12,50;15.01.2027;Miete;S\n"
                    "Huber;" IBAN ";20,00;15.01.2027;Beitrag;H\n",
                    {},
                    0,
                    "1 Zeile(n) mit Geldeingängen (Gutschrift, Haben) sind keine Zahlungen und "
                    "wurden nicht übernommen: Zeile 3.",
                    {"Weber|1250|2027-01-15|MIETE||51000"},
                    1},
        // Column titles with umlauts in a settings file that no mark or declaration calls UTF-8.
        TLocaleCase{"SettingsFileInPlainUtf8",
                    skSettings,
                    "Empf\xc3\xa4nger;IBAN;Betrag;F\xc3\xa4lligkeit;Verwendungszweck\n"
                    "Weber;" IBAN ";12,50;15.01.2027;Spende\n",
                    {},
                    0,
                    "",
                    {"Weber|1250|2027-01-15|SPENDE||51000"},
                    1},
        TLocaleCase{"CsvAmountsThatContradictEachOther",
                    skCsv,
                    TITLE "Weber;" IBAN ";12,50;15.01.2027;Spende\n"
                          "Schmidt;" IBAN ";3.75;15.01.2027;Rechnung\n",
                    {},
                    1,
                    "Zeile 2 (\"12,50\") hat ein Dezimalkomma, Zeile 3 (\"3.75\")",
                    {},
                    0},
        TLocaleCase{"CsvUnclosedQuote",
                    skCsv,
                    TITLE "Weber;" IBAN ";12,50;15.01.2027;Spende\n"
                          "\"Schmidt;" IBAN ";3,75;15.01.2027;Rechnung\n"
                          "Huber;" IBAN ";1,00;15.01.2027;Beitrag\n",
                    {},
                    1,
                    "in Zeile 3 ein Anführungszeichen, das nicht geschlossen wird",
                    {},
                    0},
        // Purposes keep their words when they are cut into lines, and names their letters.
        TLocaleCase{"CsvPurposesAndNamesStayWhole",
                    skCsv,
                    TITLE "Elif \xc5\x9e"
                          "ahin;" IBAN ";10,00;15.01.2027;Mitgliedsbeitrag 2025 Nr. 100\n"
                          "\xc3\x96"
                          "zlem Y\xc4\xb1"
                          "lmaz;" IBAN ";20,00;15.01.2027;B\xc3\xbc"
                          "robedarf\n",
                    {},
                    0,
                    "",
                    {"Elif Sahin|1000|2027-01-15|MITGLIEDSBEITRAG 2025 NR.||51000",
                     "Oezlem Yilmaz|2000|2027-01-15|BÜROBEDARF||51000"},
                    2},
        // Bytes that are no UTF-8: the whole file is Windows-1252.
        TLocaleCase{"CsvWindows1252",
                    skCsv,
                    TITLE "M\xfcller;" IBAN ";7,10;15.01.2027;Geb\xfchr\n",
                    {},
                    0,
                    "",
                    {"Mueller|710|2027-01-15|GEBÜHR||51000"},
                    1},
        // A salary, a capital-forming payment and a transfer that names only a structured
        // creditor reference: written with their purpose codes and the reference as purpose,
        // they read back as they were.
        TLocaleCase{"SepaPurposeCodesAndStructuredReference",
                    skSepa,
                    PAIN_CODES_AND_REFERENCE,
                    {},
                    0,
                    "",
                    {"WEBER|125000|2027-01-15|GEHALT JANUAR 2027||53000",
                     "HUBER|4000|2027-01-15|VL JANUAR 2027||5400Y",
                     "SCHMIDT|1250|2027-01-15|RF18539007547034||51000"},
                    3}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

#undef IBAN
#undef TITLE
#undef PAIN_START
#undef PAIN_ORDER
#undef PAIN_END
#undef PAIN_CODES_AND_REFERENCE
} // namespace
