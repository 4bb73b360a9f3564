/*
 * Drives TUpdateDB over SQL fixture databases of older versions, both one step at a time and as a
 * whole, with a recording IUpdateDBServices implementation noting what the updater asks of the
 * layers above it. Each test loads a fixture into the database opened by TDatabaseTest and binds
 * the fixture-owned updater to it through SetConnection. It then runs single UpgradeToVersionN or
 * Ensure…Index methods through RunStep and checks version, rows, column types and query plans with
 * SQL. Full runs compare the upgraded database's Shape text with that of a freshly built one.
 * Failure tests use aborting triggers, a too-high version number and a killed child process to
 * show that a failed step leaves the previous version and its data.
 */
#include "core/log/TMessageManager.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/ENewerDBVersionException.h"
#include "payments/storage/IUpdateDBServices.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTableSchema.h"
#include "payments/storage/TUpdateDB.h"
#include "tests/payments/storage/DatabaseTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlField>

namespace
{
// Records what the updater asks of the layers above it.
class TRecordingServices : public IUpdateDBServices
{
public:
    // Non-SEPA names are only upper-cased; SEPA names get ü, ß and ä spelled out as ue, ss and ae.
    // The replacements are case-sensitive, so capital umlauts and ö pass unchanged. The version-2
    // test relies on the SEPA branch.
    QString NormaliseAccountHolderName(const QString& pName, bool pSEPA) override
    {
        QString name = pName;
        if (!pSEPA)
            return name.toUpper();
        return name.replace(QStringLiteral("ü"), QStringLiteral("ue"))
            .replace(QStringLiteral("ß"), QStringLiteral("ss"))
            .replace(QStringLiteral("ä"), QStringLiteral("ae"));
    }
    // Only this one account number and bank code pair yields a result; any other pair returns
    // false and leaves both out-parameters untouched.
    bool DeriveIBANAndBIC(const QString& pAccountNumber, const QString& pBankCode, QString& pIBAN,
                          QString& pBIC) override
    {
        if (pAccountNumber != QStringLiteral("532013000") ||
            pBankCode != QStringLiteral("37040044"))
            return false;
        pIBAN = QStringLiteral("DE89370400440532013000");
        pBIC = QStringLiteral("COBADEFFXXX");
        return true;
    }
    // Counts each call so tests can prove when the updater asked for a sample account; the row it
    // inserts sets only number and name.
    void InsertSampleAccount(const QSqlDatabase& pDatabase) override
    {
        ++SampleAccounts;
        TQuorSqlQuery::Execute(
            pDatabase, QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (1, 'Remitra')"));
    }
    // The dateipfad value is recorded in call order before anything else, so a refused layout
    // still appears in Layouts. On success one Imports row holding that path is added. The options
    // argument is ignored.
    bool ConvertImportLayout(const QSqlDatabase& pDatabase, const QSqlRecord& pLayout,
                             const TUpdateDBOptions&) override
    {
        const QString path = pLayout.value(QStringLiteral("dateipfad")).toString();
        Layouts << path;
        if (FailOnLayout)
            throw EDatabaseError(QStringLiteral("test"), {}, QStringLiteral("layout refused"));
        TQuorSqlQuery::Execute(pDatabase,
                               QStringLiteral("INSERT INTO Imports (Settings) VALUES (:settings)"),
                               {{QStringLiteral("settings"), path}});
        return true;
    }
    // Errors are kept as "title: text", which lets tests check both how many were shown and how
    // each one begins.
    void ShowError(const QString& pTitle, const QString& pText) override
    {
        Errors << pTitle + QStringLiteral(": ") + pText;
    }
    // Only the number of progress dialogs opened is counted; step and end calls are accepted and
    // ignored.
    void BeginProgress(const QString&, int) override { ++ProgressShown; }
    void StepProgress() override {}
    void EndProgress() override {}

    int SampleAccounts = 0;
    int ProgressShown = 0;
    // When set, every ConvertImportLayout call throws EDatabaseError after recording its path.
    bool FailOnLayout = false;
    // Layout paths in the order the updater handed them over.
    QStringList Layouts;
    QStringList Errors;
};

// Gives each test fresh services, an updater whose DBPath is the test folder, and helpers that
// read single values from the bound database.
class UpgradeStepsTest : public TDatabaseTest
{
protected:
    // The services and the options go to the updater before any test body runs. The version-8 test
    // reads the duplicate-mandate log from this same folder.
    void SetUp() override
    {
        TDatabaseTest::SetUp();
        fServices = std::make_shared<TRecordingServices>();
        fUpdater.SetServices(fServices);
        TUpdateDBOptions options;
        options.DBPath = FolderPath();
        fUpdater.SetOptions(options);
    }

    // Opens the test database, fills it by running the SQL fixture and binds the updater to it.
    // The step methods take no database argument, so single-step tests must call this first.
    QSqlDatabase Load(const QString& pFixture)
    {
        QSqlDatabase db = Open();
        RunSqlFile(db, DataPath(pFixture));
        fUpdater.SetConnection(db);
        return db;
    }

    // Runs pStep through the updater's RunStep under the given name instead of calling it bare.
    void Step(const QString& pName, const std::function<void()>& pStep)
    {
        fUpdater.RunStep(pName, pStep);
    }

    // Count and Text read one value from a statement on the test database; toInt yields 0 for NULL
    // or non-numeric text.
    int Count(const QString& pStatement) { return Value(Database(), pStatement).toInt(); }
    QString Text(const QString& pStatement) { return Value(Database(), pStatement).toString(); }
    int Version() { return TUpdateDB::ReadDBVersion(Database()); }

    // Every table with its columns (sorted by name), keys and indexes: two databases with the
    // same text hold the same shape, whatever order their columns were added in.
    static QString Shape(const QSqlDatabase& pDatabase)
    {
        QStringList tables;
        TQuorSqlQuery query(pDatabase);
        // Ordered by type, then name, so the output order is fixed for any file. SQLite's internal
        // objects are left out.
        query.Exec(QStringLiteral("SELECT name, type, sql FROM sqlite_master WHERE name NOT LIKE "
                                  "'sqlite_%' ORDER BY type, name"));
        QStringList names;
        QStringList views;
        while (query.Next())
        {
            // Only tables and views are kept here. Indexes enter the text per table through
            // CreateIndexStatements, and triggers do not enter it at all.
            if (query.Value(1).toString() == QStringLiteral("table"))
                names << query.Value(0).toString();
            else if (query.Value(1).toString() == QStringLiteral("view"))
                views << query.Value(2).toString();
        }
        for (const QString& name : names)
        {
            const TTableSchema schema = TTableSchema::Read(pDatabase, name);
            QStringList columns;
            for (const TColumnSchema& column : schema.Columns)
                columns << column.Definition();
            columns.sort();
            QStringList parts{name, columns.join(QLatin1Char(',')), schema.PrimaryKeyName,
                              schema.PrimaryKey.join(QLatin1Char(','))};
            // Each foreign key adds its name, column, target and both cascade flags as one string,
            // so a lost CASCADE changes the text.
            for (const TForeignKeySchema& key : schema.ForeignKeys)
                parts << key.Name + key.Column + key.RefTable + key.RefColumn +
                             QString::number(key.UpdateCascade) +
                             QString::number(key.DeleteCascade);
            parts << schema.CreateIndexStatements();
            tables << parts.join(QLatin1Char('|'));
        }
        // Views are compared by their full CREATE statements, placed after all tables in name
        // order.
        return (tables + views).join(QLatin1Char('\n'));
    }

    // Shared with the updater, so a test can read what was asked after the run.
    std::shared_ptr<TRecordingServices> fServices;
    TUpdateDB fUpdater;
};

// ---- the whole way from every fixture ----

class UpgradeFromFixtureTest : public UpgradeStepsTest,
                               public ::testing::WithParamInterface<const char*>
{
};

// Runs the whole Execute on each fixture, then checks integrity, foreign keys and that no error
// reached the services, and finally compares Shape with a database built from nothing.
TEST_P(UpgradeFromFixtureTest, EndsInTheShapeOfANewDatabase)
{
    QSqlDatabase db = Load(QString::fromLatin1(GetParam()));
    fUpdater.Execute(db);
    EXPECT_EQ(9, Version());
    EXPECT_EQ(QStringLiteral("ok"), Text(QStringLiteral("PRAGMA quick_check")));
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")));
    EXPECT_TRUE(fServices->Errors.isEmpty()) << fServices->Errors.join('\n').toStdString();
    const QString upgraded = Shape(db);

    // The file is closed and deleted, so Open creates an empty database at the same path; a new
    // TUpdateDB without services then builds it.
    CloseDatabase();
    QFile::remove(DatabasePath());
    QSqlDatabase fresh = Open();
    TUpdateDB().Execute(fresh);
    EXPECT_EQ(Shape(fresh), upgraded);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UpgradeFromFixtureTest,
                         ::testing::Values("database-legacy.sql", "database-v1.sql",
                                           "database-v3.sql", "database-v7.sql"),
                         [](const auto& pInfo) {
                             QString name = QString::fromLatin1(pInfo.param);
                             // Strips the "database-" prefix (9 characters) and the ".sql" suffix
                             // (4 characters, 13 in all): "database-v1.sql" has 15 characters, so
                             // mid(9, 2) gives "v1", and "database-legacy.sql" gives "legacy".
                             return name.mid(9, name.size() - 13).toStdString();
                         });

// ---- single steps ----

TEST_F(UpgradeStepsTest, ConversionOfTheFormerProduct)
{
    Load(QStringLiteral("database-legacy.sql"));
    // The options are read back, changed and set again, so SetUp's DBPath is kept.
    TUpdateDBOptions options = fUpdater.Options();
    // Debit-order option on and an institute deadline of 600. The expected ExecutionDateDeadline
    // of 10:00:00 below matches 600 read as minutes after midnight.
    options.LastschriftAlsAAuftrag = true;
    options.SEPAInstituteDeadline = 600;
    options.ZipDTA = true;
    fUpdater.SetOptions(options);
    Step(QStringLiteral("ConvertLegacyDatabase"), [this] { fUpdater.ConvertLegacyDatabase(); });

    // The legacy conversion ends at version 1 with exactly one MetaInformation row; the later
    // steps raise the version from there.
    EXPECT_EQ(1, Version());
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM MetaInformation")));
    // The open booking's mandate reference is written both to the booking and to the Mandates
    // table.
    EXPECT_EQ(
        QStringLiteral("MANDAT7"),
        Text(QStringLiteral("SELECT SEPAMandateReference FROM Buchungen WHERE Betrag = 120000")));
    EXPECT_EQ(QStringLiteral("MANDAT7"),
              Text(QStringLiteral("SELECT mandate_ref FROM Mandates WHERE id = 1")));
    // Only the debit-order option was on: both accounts become DTA debit-order accounts.
    EXPECT_EQ(2, Count(QStringLiteral(
                     "SELECT COUNT(*) FROM Kontos WHERE DebitType = 1 AND ConvertToIBAN = 0")));
    // Account 1's IBAN is the value DeriveIBANAndBIC of the recording services returns for its
    // account number and bank code.
    EXPECT_EQ(QStringLiteral("DE89370400440532013000"),
              Text(QStringLiteral("SELECT IBAN FROM Kontos WHERE Nr = 1")));
    EXPECT_EQ(QStringLiteral("DE02120300000000202051"),
              Text(QStringLiteral("SELECT IBAN FROM Kontos WHERE Nr = 2")));
    EXPECT_EQ(QStringLiteral("10:00:00"),
              Text(QStringLiteral("SELECT ExecutionDateDeadline FROM Kontos WHERE Nr = 1")));
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE EMailSend = 1 AND "
                                      "ExecutionDateAutoCorrection = 1")));
    // The single mandate an open booking names stays unused; the other counts as used.
    EXPECT_EQ(QStringLiteral("1899-12-30 00:00:00"),
              Text(QStringLiteral("SELECT frst_date FROM Mandates WHERE id = 1")));
    EXPECT_EQ(QStringLiteral("2014-02-01"),
              Text(QStringLiteral("SELECT frst_date FROM Mandates WHERE id = 2")));
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                      "('HBCI', 'KontosBLZ')")));
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Kontos') WHERE "
                                      "name IN ('HBCI', 'Lastschrift')")));
    // The column type is compared as SQLite stores its text, so the widened name column must read
    // TEXT(70) exactly; the next check shows umlauts in booking text survive conversion.
    EXPECT_EQ(QStringLiteral("TEXT(70)"),
              Text(QStringLiteral("SELECT type FROM pragma_table_info('Buchungen') WHERE name = "
                                  "'EmpfaengerName'")));
    EXPECT_EQ(QStringLiteral("Brötchen"),
              Text(QStringLiteral("SELECT Vwz1 FROM Buchungen WHERE Betrag = 120000")));
}

TEST_F(UpgradeStepsTest, Version2NormalisesHolderNames)
{
    Load(QStringLiteral("database-v1.sql"));
    // The RunStep name here is just the target version number.
    Step(QStringLiteral("2"), [this] { fUpdater.UpgradeToVersion2(); });
    EXPECT_EQ(2, Version());
    // Both expected names show ü spelled as ue, the SEPA branch of NormaliseAccountHolderName.
    EXPECT_EQ(QStringLiteral("Mueller GmbH"),
              Text(QStringLiteral("SELECT Auftraggeber FROM Kontos WHERE Nr = 1")));
    EXPECT_EQ(QStringLiteral("Sportverein Sued e.V."),
              Text(QStringLiteral("SELECT Auftraggeber FROM Kontos WHERE Nr = 2")));
}

TEST_F(UpgradeStepsTest, Version3RemovesOrphanBookingsAndLinksBookingsToAccounts)
{
    Load(QStringLiteral("database-v1.sql"));
    Step(QStringLiteral("3"), [this] { fUpdater.UpgradeToVersion3(); });
    EXPECT_EQ(3, Version());
    // The bookings under 'Gelöscht' are the orphans the test name speaks of; they must be gone
    // before the CASCADE foreign key to Kontos can hold.
    EXPECT_EQ(0,
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = 'Gelöscht'")));
    // The account name compares without case, as before.
    EXPECT_EQ(2,
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = 'Hauptkonto'")));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_list('Buchungen') "
                                      "WHERE \"table\" = 'Kontos' AND on_delete = 'CASCADE'")));
    // Payee names keep ö and ß: this step does not pass them through the holder-name
    // normalisation.
    EXPECT_EQ(
        QStringLiteral("Jörg Weiß"),
        Text(QStringLiteral("SELECT EmpfaengerName FROM Buchungen WHERE KontoID = 'Verein'")));
}

TEST_F(UpgradeStepsTest, Version4RemovesPlaceholderMandatesAndWidensColumns)
{
    Load(QStringLiteral("database-v3.sql"));
    Step(QStringLiteral("4"), [this] { fUpdater.UpgradeToVersion4(); });
    EXPECT_EQ(4, Version());
    // Only mandates with the placeholder reference are deleted; the other two stay.
    EXPECT_EQ(0, Count(QStringLiteral(
                     "SELECT COUNT(*) FROM Mandates WHERE mandate_ref = 'PLATZHALTER'")));
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates")));
    EXPECT_EQ(2, Count(QStringLiteral(
                     "SELECT COUNT(*) FROM Kontos WHERE TransferExecutionDateNOT1999 = 0")));
    // BLZ widens from TEXT(8), as the failure test shows it before the step, to TEXT(11), and its
    // value is kept.
    EXPECT_EQ(
        QStringLiteral("TEXT(11)"),
        Text(QStringLiteral("SELECT type FROM pragma_table_info('Kontos') WHERE name = 'BLZ'")));
    EXPECT_EQ(QStringLiteral("37040044"),
              Text(QStringLiteral("SELECT BLZ FROM Kontos WHERE Nr = 1")));
    // Widening the accounts table keeps the bookings that hang on it.
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")));
    // The object named uc_konto still exists once Kontos has been widened.
    EXPECT_EQ(1,
              Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'uc_konto'")));
}

TEST_F(UpgradeStepsTest, Versions5And6SetTheExportLimits)
{
    Load(QStringLiteral("database-v3.sql"));
    // Steps run in order from the fixture's version 3, as a full run would take them.
    Step(QStringLiteral("4"), [this] { fUpdater.UpgradeToVersion4(); });
    Step(QStringLiteral("5"), [this] { fUpdater.UpgradeToVersion5(); });
    EXPECT_EQ(5, Version());
    EXPECT_EQ(2, Count(QStringLiteral(
                     "SELECT COUNT(*) FROM Kontos WHERE MaximumExecutionDateMeasuredInDays = 15")));
    Step(QStringLiteral("6"), [this] { fUpdater.UpgradeToVersion6(); });
    EXPECT_EQ(6, Version());
    EXPECT_EQ(2,
              Count(QStringLiteral(
                  "SELECT COUNT(*) FROM Kontos WHERE MaximumAmountOfBookingsToExportAtOnce = 0")));
}

TEST_F(UpgradeStepsTest, Version7UpperCasesCreditorsAndRemovesForeignMandates)
{
    Load(QStringLiteral("database-v3.sql"));
    Step(QStringLiteral("7"), [this] { fUpdater.UpgradeToVersion7(); });
    EXPECT_EQ(7, Version());
    // The creditor identifier is stored upper-cased, on the account as well as on its mandates.
    EXPECT_EQ(QStringLiteral("DE98ZZZ09999999999"),
              Text(QStringLiteral("SELECT SEPACreditorID FROM Kontos WHERE Nr = 1")));
    EXPECT_EQ(QStringLiteral("DE98ZZZ09999999999"),
              Text(QStringLiteral("SELECT creditor_id FROM Mandates WHERE id = 2")));
    // An account without creditor identifier does not keep foreign mandates alive.
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE id = 3")));
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates")));
}

TEST_F(UpgradeStepsTest, Version8RemovesDuplicateMandatesAndLogsThem)
{
    Load(QStringLiteral("database-v7.sql"));
    // Called directly rather than through Step; its result tells whether the removal succeeded.
    EXPECT_TRUE(fUpdater.UpgradeToVersion8());
    EXPECT_EQ(8, Version());
    // group_concat separates with commas, so "12" means that only the mandate with id 12 keeps the
    // reference. Ids 10 and 11, logged below, are deleted; 11 is spelled "dup-1", so duplicates
    // are matched without regard to case.
    EXPECT_EQ(
        QStringLiteral("12"),
        Text(QStringLiteral("SELECT group_concat(id) FROM Mandates WHERE mandate_ref = 'DUP-1'")));
    const QString log =
        ReadText(QDir(FolderPath()).filePath(TUpdateDB::DuplicateMandatesLogName()));
    QStringList lines;
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.trimmed();
    // Four non-empty lines are expected: a heading, the column names and one line per deleted
    // mandate. Each is checked with endsWith, because the test does not fix the text that may come
    // before it.
    ASSERT_EQ(4, lines.size()) << log.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("The following mandates will be deleted:")));
    EXPECT_TRUE(lines[1].endsWith(
        QStringLiteral("DB-ID, IBAN, reference, expiry-date, first-date, recurring, creditor-ID")));
    // Dates are written day.month.year; mandate 10's first date of 30.12.1899 is the unused value,
    // and the recurring flag is 0 for both.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(
        "10, DE02120300000000202051, DUP-1, 01.01.2030, 30.12.1899, 0, DE98ZZZ09999999999")))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(
        "11, DE02120300000000202052, dup-1, 01.01.2025, 03.02.2020, 0, DE98ZZZ09999999999")))
        << lines[3].toStdString();
    // The step opened exactly one progress dialog.
    EXPECT_EQ(1, fServices->ProgressShown);
}

TEST_F(UpgradeStepsTest, Version9TurnsLayoutsIntoImportSettingsInTimeOrder)
{
    Load(QStringLiteral("database-v7.sql"));
    Step(QStringLiteral("9"), [this] { fUpdater.UpgradeToVersion9(); });
    EXPECT_EQ(9, Version());
    // Layouts reach ConvertImportLayout in time order, so this list fixes the order of the
    // fixture's two layouts.
    EXPECT_EQ((QStringList{
                  QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Daten\\alt.mdb"),
                  QStringLiteral("/home/nutzer/Import/mitglieder.csv")}),
              fServices->Layouts);
    // Each accepted layout gives one Imports row, and the old layout table is dropped.
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Imports")));
    EXPECT_EQ(0, Count(QStringLiteral(
                     "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Importspaltenschema'")));
}

TEST_F(UpgradeStepsTest, Version9GoesOnAfterAFailedLayout)
{
    Load(QStringLiteral("database-v7.sql"));
    // Every layout call now throws, yet the step still reaches version 9.
    fServices->FailOnLayout = true;
    Step(QStringLiteral("9"), [this] { fUpdater.UpgradeToVersion9(); });
    EXPECT_EQ(9, Version());
    // Only one layout was offered although the fixture holds two: the first refusal ends the
    // layout conversion, while the step itself completes.
    EXPECT_EQ(1, fServices->Layouts.size());
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Imports")));
}

// ---- duplicate mandates: which one stays ----

struct TMandate
{
    // A null FirstDate is inserted as SQL NULL.
    const char* FirstDate;
    // The recurring flag stored in the multi column.
    int Multi;
    const char* ExpiryDate;
};

// Three mandates with the same creditor, reference and IBAN, and the row expected to survive the
// duplicate removal.
struct TDuplicateCase
{
    const char* Name;
    TMandate Rows[3];
    int KeptRow; // 0-based
};

class DuplicateMandateTest : public UpgradeStepsTest,
                             public ::testing::WithParamInterface<TDuplicateCase>
{
};

TEST_P(DuplicateMandateTest, OneMandateStays)
{
    QSqlDatabase db = Load(QStringLiteral("database-v7.sql"));
    // The fixture's own mandates are removed, so only the case's three rows compete.
    TQuorSqlQuery::Execute(db, QStringLiteral("DELETE FROM Mandates"));
    for (int i = 0; i < 3; ++i)
    {
        const TMandate& row = GetParam().Rows[i];
        // Ids are 100 plus the row index, so KeptRow 1 expects the remaining id to read "101".
        TQuorSqlQuery::Execute(
            db,
            QStringLiteral("INSERT INTO Mandates (id, creditor_id, mandate_ref, iban, "
                           "expiry_date, frst_date, multi) VALUES (:id, 'DE98ZZZ09999999999', "
                           "'REF', 'DE02120300000000202051', :expiry, :first, :multi)"),
            {{QStringLiteral("id"), 100 + i},
             {QStringLiteral("expiry"), QString::fromLatin1(row.ExpiryDate)},
             {QStringLiteral("first"),
              row.FirstDate ? QVariant(QString::fromLatin1(row.FirstDate)) : QVariant()},
             {QStringLiteral("multi"), row.Multi}});
    }
    EXPECT_TRUE(fUpdater.UpgradeToVersion8());
    EXPECT_EQ(QString::number(100 + GetParam().KeptRow),
              Text(QStringLiteral("SELECT group_concat(id) FROM Mandates")));
}

// FirstOfTheWalkStays: rows 0 and 1 are identical and row 2 expires earlier, so 100 stays.
// UsedWinsOverUnused: NULL and 1899-12-30 both count as unused, so row 2 stays although it is
// single and expires first. RecurringWinsOverSingle: row 1 stays although rows 0 and 2 expire
// later. StrictlyLaterExpiryWins: rows 1 and 2 tie on the latest expiry, and a tie does not
// replace the earlier row, so 101 stays.
INSTANTIATE_TEST_SUITE_P(Rules, DuplicateMandateTest,
                         ::testing::Values(TDuplicateCase{"FirstOfTheWalkStays",
                                                          {{"2020-01-01", 1, "2030-01-01"},
                                                           {"2020-01-01", 1, "2030-01-01"},
                                                           {"2020-01-01", 1, "2029-01-01"}},
                                                          0},
                                           TDuplicateCase{"UsedWinsOverUnused",
                                                          {{nullptr, 1, "2035-01-01"},
                                                           {"1899-12-30 00:00:00", 1, "2035-01-01"},
                                                           {"2020-01-01", 0, "2021-01-01"}},
                                                          2},
                                           TDuplicateCase{"RecurringWinsOverSingle",
                                                          {{"2020-01-01", 0, "2035-01-01"},
                                                           {"2020-01-01", 1, "2021-01-01"},
                                                           {"2020-01-01", 0, "2036-01-01"}},
                                                          1},
                                           TDuplicateCase{"StrictlyLaterExpiryWins",
                                                          {{"2020-01-01", 0, "2025-01-01"},
                                                           {"2020-01-01", 0, "2027-01-01"},
                                                           {"2020-01-01", 0, "2027-01-01"}},
                                                          1}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// ---- failures ----

TEST_F(UpgradeStepsTest, FailingStepKeepsThePreviousVersionAndItsData)
{
    QSqlDatabase db = Load(QStringLiteral("database-v3.sql"));
    // The placeholder deletion of the step to 4 runs into a refusal after the step has begun.
    TQuorSqlQuery::Execute(db, QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Mandates "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The step to 4 throws out of Execute and is undone as a whole: the version stays 3, all three
    // mandates remain, BLZ keeps TEXT(8), and foreign key enforcement is on again.
    EXPECT_THROW(fUpdater.Execute(db), EDatabaseError);
    EXPECT_EQ(3, Version());
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates")));
    EXPECT_EQ(
        QStringLiteral("TEXT(8)"),
        Text(QStringLiteral("SELECT type FROM pragma_table_info('Kontos') WHERE name = 'BLZ'")));
    EXPECT_EQ(1, Count(QStringLiteral("PRAGMA foreign_keys")));

    // With the trigger gone, the same updater runs every remaining step up to 9.
    TQuorSqlQuery::Execute(db, QStringLiteral("DROP TRIGGER refuse"));
    fUpdater.Execute(db);
    EXPECT_EQ(9, Version());
}

TEST_F(UpgradeStepsTest, AccountNamesThatClashLeaveVersion2)
{
    QSqlDatabase db = Load(QStringLiteral("database-v1.sql"));
    // HAUPTKONTO differs from the existing 'Hauptkonto' only in case. Step 3 matches account names
    // without case, so it fails, and its booking deletion is undone with it.
    TQuorSqlQuery::Execute(
        db, QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (3, 'HAUPTKONTO')"));
    EXPECT_THROW(fUpdater.Execute(db), EDatabaseError);
    EXPECT_EQ(2, Version());
    EXPECT_EQ(2,
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = 'Gelöscht'")));
}

TEST_F(UpgradeStepsTest, FailedDuplicateRemovalShowsItsErrorOnceAndRunsAgain)
{
    QSqlDatabase db = Load(QStringLiteral("database-v7.sql"));
    TQuorSqlQuery::Execute(db, QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Mandates "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Unlike step 4, a failure in step 8 does not leave Execute as an exception: the error goes to
    // ShowError and the run stops at 7.
    fUpdater.Execute(db);
    EXPECT_EQ(7, Version());
    // The message begins with the title, ": " from the recording services, the fixed text and CR
    // LF; the text after that is not fixed.
    ASSERT_EQ(1, fServices->Errors.size());
    EXPECT_TRUE(fServices->Errors.first().startsWith(
        QStringLiteral("Fehler beim Aktualisieren der Datenbank: Beim Aktualisieren der Datenbank "
                       "ist ein Fehler aufgetreten.\r\n")));
    // All four mandates, duplicates included, are still there.
    EXPECT_EQ(4, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates")));

    TQuorSqlQuery::Execute(db, QStringLiteral("DROP TRIGGER refuse"));
    fUpdater.Execute(db);
    EXPECT_EQ(9, Version());
    // The successful rerun adds no further error.
    EXPECT_EQ(1, fServices->Errors.size());
}

TEST_F(UpgradeStepsTest, NewerVersionIsRefusedAndTheFileStaysUntouched)
{
    {
        QSqlDatabase db = Open();
        TUpdateDB().Execute(db);
        // The stored version becomes 10, above what this updater handles, and Kontos is emptied,
        // so a run that did anything would ask for a sample account.
        TQuorSqlQuery::Execute(db, QStringLiteral("UPDATE MetaInformation SET DBVersion = 10"));
        TQuorSqlQuery::Execute(db, QStringLiteral("DELETE FROM Kontos"));
        CloseDatabase();
    }
    // Equal SHA-256 hashes of the raw file bytes before and after show that the refused run left
    // the file unchanged.
    auto fileHash = [this] {
        QFile file(DatabasePath());
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = fileHash();
    QSqlDatabase db = Open();
    EXPECT_THROW(fUpdater.Execute(db), ENewerDBVersionException);
    CloseDatabase();
    EXPECT_EQ(before, fileHash());
    EXPECT_EQ(0, fServices->SampleAccounts);
}

TEST_F(UpgradeStepsTest, EmptiedAccountTableGetsTheSampleAccountAgain)
{
    QSqlDatabase db = Open();
    fUpdater.Execute(db);
    EXPECT_EQ(1, fServices->SampleAccounts);
    // A database already at version 9 with an emptied Kontos gets a sample account again on the
    // next run, so this check is part of every Execute.
    TQuorSqlQuery::Execute(db, QStringLiteral("DELETE FROM Kontos"));
    fUpdater.Execute(db);
    EXPECT_EQ(2, fServices->SampleAccounts);
    EXPECT_EQ(9, Version());
}

// A database of version 9 written before the mandate indexes existed: the import and the export
// look a mandate up per debit, and each lookup that walks the creditor's mandates instead of
// reading an index costs as much as the table is long.
TEST_F(UpgradeStepsTest, Version9WithoutMandateIndexesGetsThemAndLookupsUseThem)
{
    QSqlDatabase db = Open();
    TUpdateDB().Execute(db);
    // Drops the three mandate indexes from a current database; the next Execute must add them back
    // without changing the version.
    for (const char* index : {"Mandates_Reference", "Mandates_IBAN", "Mandates_ReferenceIBAN"})
        TQuorSqlQuery::Execute(db, QStringLiteral("DROP INDEX \"%1\"").arg(QLatin1String(index)));
    fUpdater.Execute(db);
    EXPECT_EQ(9, Version());

    // The storage's statements as it runs them; the order must come from the index too.
    const std::pair<const char*, const char*> lookups[] = {
        {"SELECT * FROM Mandates WHERE creditor_id = :creditor_id AND mandate_ref = :mandate_ref "
         "ORDER BY iban ASC",
         "Mandates_ReferenceIBAN"},
        {"SELECT id, mandate_ref FROM Mandates WHERE creditor_id = :creditor_id AND mandate_ref = "
         ":mandate_ref ORDER BY id ASC",
         "Mandates_Reference"},
        {"SELECT mandate_ref FROM Mandates WHERE creditor_id = :creditor_id AND iban = :iban "
         "ORDER BY iban ASC",
         "Mandates_IBAN"},
        {"SELECT * FROM Mandates WHERE creditor_id = :creditor_id ORDER BY iban ASC, id ASC",
         "Mandates_IBAN"}};
    for (const auto& [statement, index] : lookups)
    {
        TQuorSqlQuery query(db);
        // Column 3 of EXPLAIN QUERY PLAN is the detail text, and every line of it is collected.
        query.Exec(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(statement));
        QString plan;
        while (query.Next())
            plan += query.Value(3).toString() + QLatin1Char('\n');
        // The plan must name the index followed by " (" and must not sort in a temporary B-tree,
        // so the ORDER BY is served by the index as well.
        EXPECT_TRUE(plan.contains(QStringLiteral("INDEX ") + QString::fromLatin1(index) +
                                  QStringLiteral(" (")))
            << statement << ": " << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE")))
            << statement << ": " << plan.toStdString();
    }
}

// A database of version 9 whose index of open bookings by name an older program made, keyed by the
// open flag: marking a booking moved it within that index. The start makes the index anew, for
// open bookings only, and the window's statement still reads its keys in order from it.
TEST_F(UpgradeStepsTest, OlderIndexOfOpenBookingsIsMadeAnewForOpenBookingsOnly)
{
    QSqlDatabase db = Open();
    TUpdateDB().Execute(db);
    // Replaces the index with the older, unfiltered form over the same columns.
    TQuorSqlQuery::Execute(db, QStringLiteral("DROP INDEX \"Buchungen_OpenByName\""));
    TQuorSqlQuery::Execute(db, QStringLiteral("CREATE INDEX \"Buchungen_OpenByName\" ON "
                                              "\"Buchungen\" (\"KontoID\", \"Offen\", "
                                              "\"EmpfaengerName\")"));
    fUpdater.Execute(db);

    const QString index = QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'Buchungen_OpenByName'");
    const QString renewed =
        QStringLiteral("CREATE INDEX \"Buchungen_OpenByName\" ON \"Buchungen\" (\"KontoID\", "
                       "\"Offen\", \"EmpfaengerName\") WHERE \"Offen\" = 1");
    // After one run the index carries WHERE Offen = 1, and a second run leaves the same text.
    EXPECT_EQ(renewed, Text(index));
    fUpdater.Execute(db);
    EXPECT_EQ(renewed, Text(index));

    TQuorSqlQuery query(db);
    // The window's statement, nested as a subquery, must be served by the partial index as a
    // covering index without a temporary sort.
    query.Exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT \"ID\" FROM (SELECT * FROM Buchungen "
                              "WHERE (KontoID = :konto) AND (Offen = 1) ORDER BY EmpfaengerName "
                              "ASC, ID ASC)"),
               {{QStringLiteral("konto"), QStringLiteral("Verein")}});
    QString plan;
    while (query.Next())
        plan += query.Value(3).toString() + QLatin1Char('\n');
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX Buchungen_OpenByName (")))
        << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
}

// Each index added without a new version number is a step of its own: a version 7 file of an
// older program, as its SQL text gives it, gets it on the way up.
struct TIndexStepCase
{
    // Test name suffix; step is the RunStep name, run the member to call, and index and statement
    // the expected sqlite_master name and SQL.
    const char* name;
    const char* step;
    void (TUpdateDB::*run)();
    const char* index;
    const char* statement;
};

class IndexStepTest : public UpgradeStepsTest, public ::testing::WithParamInterface<TIndexStepCase>
{
};

TEST_P(IndexStepTest, AddsItsIndex)
{
    const TIndexStepCase& step = GetParam();
    Load(QStringLiteral("database-v7.sql"));
    const QString exists =
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'")
            .arg(QLatin1String(step.index));
    // The version-7 fixture lacks the index, so the step itself must create it.
    EXPECT_EQ(0, Count(exists));
    // The pointer to member is called on the fixture's updater inside RunStep.
    Step(QLatin1String(step.step), [&] { (fUpdater.*step.run)(); });
    EXPECT_EQ(1, Count(exists));
    // Compares the exact SQL text SQLite stores, so the column order and the WHERE part must
    // match.
    EXPECT_EQ(QLatin1String(step.statement),
              Text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'")
                       .arg(QLatin1String(step.index))));
}

INSTANTIATE_TEST_SUITE_P(
    UpgradeStepsTest, IndexStepTest,
    ::testing::Values(
        TIndexStepCase{"MandateReferenceIBAN", "EnsureMandateReferenceIBANIndex",
                       &TUpdateDB::EnsureMandateReferenceIBANIndex, "Mandates_ReferenceIBAN",
                       "CREATE INDEX \"Mandates_ReferenceIBAN\" ON \"Mandates\" "
                       "(\"mandate_ref\", \"creditor_id\", \"iban\")"},
        TIndexStepCase{"OpenBookingsByName", "EnsureOpenBookingsByNameIndex",
                       &TUpdateDB::EnsureOpenBookingsByNameIndex, "Buchungen_OpenByName",
                       "CREATE INDEX \"Buchungen_OpenByName\" ON \"Buchungen\" "
                       "(\"KontoID\", \"Offen\", \"EmpfaengerName\") WHERE \"Offen\" = 1"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(UpgradeStepsTest, FirstMandatesBecomeRecurring)
{
    Load(QStringLiteral("database-v7.sql"));
    // Mandates of this creditor with an unused first date get today's date in ISO form; mandate 10
    // had the 1899-12-30 value, while mandate 2 keeps its real date.
    EXPECT_TRUE(
        fUpdater.ConvertFirstMandatesToRecurringMandates(QStringLiteral("DE98ZZZ09999999999")));
    EXPECT_EQ(QDate::currentDate().toString(Qt::ISODate),
              Text(QStringLiteral("SELECT frst_date FROM Mandates WHERE id = 10")));
    EXPECT_EQ(QStringLiteral("2021-01-04 00:00:00"),
              Text(QStringLiteral("SELECT frst_date FROM Mandates WHERE id = 2")));
}
} // namespace

namespace
{
TEST_F(UpgradeStepsTest, KilledInTheMiddleOfAStepLeavesThePreviousVersion)
{
    Load(QStringLiteral("database-v7.sql"));
    // Brings the fixture to version 8 in-process, so the child has only step 9 left.
    ASSERT_TRUE(fUpdater.UpgradeToVersion8());
    CloseDatabase();

    QProcess child;
    // Standard output is read until "ready" appears, the process ends or a read fails; the journal
    // file must exist at that moment.
    child.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/db_upgrade_program"), {DatabasePath()});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    while (!output.contains("ready") && child.state() == QProcess::Running &&
           child.waitForReadyRead(-1))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready")) << child.readAllStandardError().toStdString();
    // A -journal file next to the database shows a write transaction in progress in
    // rollback-journal mode.
    EXPECT_TRUE(QFileInfo::exists(DatabasePath() + QStringLiteral("-journal")));
    // SIGKILL gives the program no chance to roll back, so only SQLite's journal can restore the
    // file.
    child.kill(); // SIGKILL: no handler, no destructor, no rollback by the program
    ASSERT_TRUE(child.waitForFinished());

    // Opening the file after the kill lets SQLite roll back the half-done step from the journal:
    // the file is intact and still at 8, has no Imports table and keeps its three layout rows.
    QSqlDatabase db = Open();
    EXPECT_EQ(QStringLiteral("ok"), Text(QStringLiteral("PRAGMA quick_check")));
    EXPECT_EQ(8, Version());
    EXPECT_EQ(0,
              Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Imports'")));
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Importspaltenschema")));
    // Rebinds the updater, because the connection Load gave it was closed.
    fUpdater.SetConnection(db);
    fUpdater.Execute(db);
    EXPECT_EQ(9, Version());
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Imports")));
}
} // namespace

namespace
{
TEST_F(UpgradeStepsTest, WithoutServicesTheGermanIBANFollowsTheStandardRule)
{
    QSqlDatabase db = Load(QStringLiteral("database-legacy.sql"));
    TUpdateDB updater;
    // This updater has no services, yet the IBAN is still derived; the BIC stays empty and the
    // holder name keeps its umlauts.
    updater.Execute(db);
    EXPECT_EQ(QStringLiteral("DE89370400440532013000"),
              Text(QStringLiteral("SELECT IBAN FROM Kontos WHERE Nr = 1")));
    EXPECT_EQ(QString(), Text(QStringLiteral("SELECT BIC FROM Kontos WHERE Nr = 1")));
    EXPECT_EQ(QStringLiteral("Bäckerei Groß"),
              Text(QStringLiteral("SELECT Auftraggeber FROM Kontos WHERE Nr = 1")));
}
} // namespace

namespace
{
// DebitType and ConvertToIBAN are the account's values before conversion, the three Option fields
// the updater options, and the Expected fields the account's values afterwards.
struct TDebitRuleCase
{
    const char* Name;
    int DebitType;
    bool ConvertToIBAN;
    int OptionDebitType;
    bool OptionDebitOrder;
    bool OptionSEPADebit;
    int ExpectedDebitType;
    bool ExpectedConvertToIBAN;
};

class DebitRuleTest : public UpgradeStepsTest, public ::testing::WithParamInterface<TDebitRuleCase>
{
};

TEST_P(DebitRuleTest, FirstApplicableRuleDecides)
{
    const TDebitRuleCase& c = GetParam();
    QSqlDatabase db = Load(QStringLiteral("database-legacy.sql"));
    // The legacy fixture lacks both columns; they are added so each case starts from its given
    // values.
    TQuorSqlQuery::Execute(db, QStringLiteral("ALTER TABLE Kontos ADD COLUMN DebitType INTEGER"));
    TQuorSqlQuery::Execute(
        db,
        QStringLiteral("ALTER TABLE Kontos ADD COLUMN ConvertToIBAN BOOLEAN NOT NULL DEFAULT 1"));
    TQuorSqlQuery::Execute(
        db, QStringLiteral("UPDATE Kontos SET DebitType = :d, ConvertToIBAN = :c"),
        {{QStringLiteral("d"), c.DebitType}, {QStringLiteral("c"), c.ConvertToIBAN}});
    TUpdateDBOptions options = fUpdater.Options();
    options.DebitType = c.OptionDebitType;
    options.LastschriftAlsAAuftrag = c.OptionDebitOrder;
    options.DebitAsSEPADebit = c.OptionSEPADebit;
    fUpdater.SetOptions(options);
    Step(QStringLiteral("ConvertLegacyDatabase"), [this] { fUpdater.ConvertLegacyDatabase(); });
    EXPECT_EQ(c.ExpectedDebitType,
              Count(QStringLiteral("SELECT DebitType FROM Kontos WHERE Nr = 1")));
    EXPECT_EQ(int(c.ExpectedConvertToIBAN),
              Count(QStringLiteral("SELECT ConvertToIBAN FROM Kontos WHERE Nr = 1")));
}

// Fields in order: account type, conversion, option type, debit order, SEPA debit, then the
// expected pair. Type 2 with conversion off ends as 2 with conversion on. Type 1 with conversion
// on becomes -1. With no account type, option type 1 wins and conversion turns off. With neither
// type set, both flags give 3, debit order alone gives 1 without conversion, and SEPA debit alone
// gives 2 with it. Type 0 with every option off stays 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, DebitRuleTest,
    ::testing::Values(TDebitRuleCase{"SepaDebitTurnsIBANOn", 2, false, 0, true, true, 2, true},
                      TDebitRuleCase{"IBANAccountLosesDTADebit", 1, true, 3, true, true, -1, true},
                      TDebitRuleCase{"OptionDebitTypeWins", -1, true, 1, true, true, 1, false},
                      TDebitRuleCase{"BothOptionsGiveB2B", -1, true, -1, true, true, 3, true},
                      TDebitRuleCase{"DebitOrderOnly", -1, true, -1, true, false, 1, false},
                      TDebitRuleCase{"SepaDebitOnly", -1, false, -1, false, true, 2, true},
                      TDebitRuleCase{"NothingChanges", 0, false, -1, false, false, 0, false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
