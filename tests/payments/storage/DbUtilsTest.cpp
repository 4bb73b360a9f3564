/*
 * Checks the helpers that build SQL text and connection strings for several database types,
 * recognise the type from a provider name, turn column numbers into spreadsheet letters, and
 * handle the database file on disk. The parameterised suites carry each type's expected text in a
 * case struct, and the case name becomes the test name. The file tests create the schema with
 * TUpdateDB and fill bookings in one transaction. They then check damage detection, compaction
 * with its kept backup, connection counting, and file creation with folders.
 */
#include "core/errors/Exceptions.h"
#include "core/paths/EInvalidPathException.h"
#include "payments/storage/ConnectionString.h"
#include "payments/storage/TDbUtils.h"
#include "payments/storage/TMDACUtils.h"
#include "payments/storage/TMDBUtils.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TUpdateDB.h"
#include "tests/payments/storage/DatabaseTestSupport.h"

#include <QFile>
#include <QFileInfo>

namespace
{
// Used only for their provider part, which selects the quoting rules: one names the older file
// provider, the other goes through ODBC.
const char* const AccessConnection =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/daten/alt.mdb;Persist Security Info=False";
const char* const MySqlConnection =
    "Provider=MSDASQL.1;Data Source=;Extended Properties=\"Driver=MySQL ODBC 8.0;SERVER=db\"";

// AlwaysQuote forces quotes even on plain names. ReplaceCharacters swaps characters that SQL names
// cannot hold before the name is quoted.
struct TQuoteCase
{
    const char* Name;
    const char* Input;
    const char* Connection;
    bool AlwaysQuote;
    bool ReplaceCharacters;
    const char* Expected;
};

class QuotedNameTest : public ::testing::TestWithParam<TQuoteCase>
{
};

TEST_P(QuotedNameTest, QuotesForTheProduct)
{
    const TQuoteCase& c = GetParam();
    EXPECT_EQ(QString::fromUtf8(c.Expected),
              TDbUtils::GetQuotedName(QString::fromUtf8(c.Input), QString::fromUtf8(c.Connection),
                                      c.AlwaysQuote, c.ReplaceCharacters));
}

// The file provider uses square brackets and does not add a second pair when the name is already
// bracketed. ODBC uses backticks, and no connection gives double quotes. A plain name stays bare
// unless AlwaysQuote is set. In the last case '.' becomes ',' and the brackets become parentheses
// before the whole name is bracketed.
INSTANTIATE_TEST_SUITE_P(
    Names, QuotedNameTest,
    ::testing::Values(
        TQuoteCase{"AccessWithBlank", "Meine Tabelle", AccessConnection, false, false,
                   "[Meine Tabelle]"},
        TQuoteCase{"AccessAlreadyQuoted", "[Meine Tabelle]", AccessConnection, true, false,
                   "[Meine Tabelle]"},
        TQuoteCase{"AccessPlainName", "Kunden", AccessConnection, false, false, "Kunden"},
        TQuoteCase{"MySqlThroughOdbc", "Kunden", MySqlConnection, true, false, "`Kunden`"},
        TQuoteCase{"NoConnection", "Kunden", "", true, false, "\"Kunden\""},
        TQuoteCase{"ReplacedCharacters", "Umsätze.2024 [alt]", AccessConnection, false, true,
                   "[Umsätze,2024 (alt)]"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(DbUtilsTest, ReplaceInvalidSQLChars)
{
    // The mapping is one character to one: '.'→',', tab→'_', '!'→'|', double quote and backtick
    // each →apostrophe, ']'→')' and '['→'('. The control character at the end passes through, so
    // only the listed characters change.
    EXPECT_EQ(QStringLiteral("a,b_c|'')(") + QChar(31),
              TDbUtils::ReplaceInvalidSQLChars(QStringLiteral("a.b\tc!\"`][") + QChar(31)));
}

TEST(DbUtilsTest, QuoteSqlTextDoublesApostrophes)
{
    // Apostrophes are doubled and the whole text is wrapped in apostrophes, so the value can be
    // written straight into a statement as a literal.
    EXPECT_EQ(QStringLiteral("'O''Brien'"), TDbUtils::QuoteSqlText(QStringLiteral("O'Brien")));
}

TEST(DbUtilsTest, DateTimeToSqlTextWithoutLeadingZeros)
{
    // Every field is written without padding, so minute 5 reads '5' and second 0 reads '0'.
    EXPECT_EQ(QStringLiteral("'2017-4-3 14:5:0'"),
              TDbUtils::DateTimeToSqlText(QDateTime(QDate(2017, 4, 3), QTime(14, 5, 0))));
    // An invalid QDateTime is formatted as the current time. It is checked only by its year, so
    // the test does not depend on the hour.
    const QString now = TDbUtils::DateTimeToSqlText(QDateTime());
    EXPECT_TRUE(now.startsWith(QStringLiteral("'%1-").arg(QDate::currentDate().year())))
        << now.toStdString();
}

TEST(DbUtilsTest, UnionQuery)
{
    const QStringList tables{QStringLiteral("A"), QStringLiteral("B")};
    // Tables are joined with UNION ALL, and wrapping adds an outer SELECT of the same columns over
    // the union. A single table gets no wrapper even when one is asked for.
    EXPECT_EQ(QStringLiteral("SELECT x FROM A UNION ALL SELECT x FROM B"),
              TDbUtils::GetUnionQuery(tables, false, QStringLiteral("x")));
    EXPECT_EQ(QStringLiteral("SELECT x FROM (SELECT x FROM A UNION ALL SELECT x FROM B)"),
              TDbUtils::GetUnionQuery(tables, true, QStringLiteral("x")));
    EXPECT_EQ(QStringLiteral("SELECT x FROM A"),
              TDbUtils::GetUnionQuery({QStringLiteral("A")}, true, QStringLiteral("x")));
}

// Holds each type's expected statements for dropping and rebuilding an index and for creating and
// enabling a foreign key. An empty expected text means the helper returns nothing for that type.
struct TDialectCase
{
    const char* Name;
    TDBType DBType;
    const char* DropIndex;
    const char* RebuildIndex;
    const char* CreateForeignKey;
    const char* EnableForeignKey;
};

class DialectTest : public ::testing::TestWithParam<TDialectCase>
{
};

TEST_P(DialectTest, StatementsOfTheProduct)
{
    const TDialectCase& c = GetParam();
    const QString index = QStringLiteral("ix");
    const QString table = QStringLiteral("t");
    EXPECT_EQ(QString::fromLatin1(c.DropIndex),
              TDbUtils::GetDropIndexQuery(index, table, c.DBType));
    EXPECT_EQ(QString::fromLatin1(c.RebuildIndex),
              TDbUtils::GetRebuildIndexQuery(index, table, c.DBType));
    // Both flags are true, asking for the update and delete cascades. One type keeps only ON
    // DELETE CASCADE and another keeps neither.
    EXPECT_EQ(QString::fromLatin1(c.CreateForeignKey),
              TDbUtils::GetCreateForeignKeyQuery(QStringLiteral("fk"), table, QStringLiteral("c"),
                                                 QStringLiteral("r"), true, true, c.DBType));
    // False asks for the constraint to be disabled, which each type spells in its own form.
    EXPECT_EQ(QString::fromLatin1(c.EnableForeignKey),
              TDbUtils::GetEnableForeignKeyQuery(false, QStringLiteral("fk"), table, c.DBType));
}

// The expected texts are compared exactly, including the double spaces that some disable
// statements contain.
INSTANTIATE_TEST_SUITE_P(
    Products, DialectTest,
    ::testing::Values(
        TDialectCase{"SqlServer", TDBType::MS_SQL_SERVER, "DROP INDEX t.ix",
                     "ALTER INDEX ix on t REBUILD",
                     "ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (c) REFERENCES r ON UPDATE "
                     "CASCADE ON DELETE CASCADE",
                     "ALTER TABLE t  NOCHECK  CONSTRAINT fk"},
        TDialectCase{"Access", TDBType::MS_ACCESS, "DROP INDEX ix on t", "",
                     "ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (c) REFERENCES r ON UPDATE "
                     "CASCADE ON DELETE CASCADE",
                     ""},
        TDialectCase{"Db2", TDBType::IBM_DB2, "DROP INDEX ix", "REBUILD INDEX (t.ix)",
                     "ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (c) REFERENCES r",
                     "ALTER TABLE t ALTER FOREIGN KEY fk  NOT ENFORCED "},
        TDialectCase{
            "Oracle", TDBType::ORACLE, "DROP INDEX ix", "ALTER INDEX ix REBUILD",
            "ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (c) REFERENCES r ON DELETE CASCADE",
            "ALTER TABLE t MODIFY CONSTRAINT fk  DISABLE "},
        TDialectCase{"Firebird", TDBType::FIREBIRD, "DROP INDEX ix",
                     "ALTER INDEX ix INACTIVE; ALTER INDEX ix ACTIVE;",
                     "ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (c) REFERENCES r ON UPDATE "
                     "CASCADE ON DELETE CASCADE",
                     ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(DbUtilsTest, ProductSpecificNamesAndLengths)
{
    // MS_ACCESS wraps the name in UCASE, while ORACLE uses UPPER.
    EXPECT_EQ(QStringLiteral("UCASE(Name)"),
              TDbUtils::AddUpper(QStringLiteral("Name"), TDBType::MS_ACCESS));
    EXPECT_EQ(QStringLiteral("UPPER(Name)"),
              TDbUtils::AddUpper(QStringLiteral("Name"), TDBType::ORACLE));
    // The maximum table name length is 30 for ORACLE and 64 for MS_ACCESS.
    EXPECT_EQ(30, TDbUtils::GetMaxTableNameLength(TDBType::ORACLE));
    EXPECT_EQ(64, TDbUtils::GetMaxTableNameLength(TDBType::MS_ACCESS));
    // For MY_SQL a foreign key is dropped through DROP INDEX on its table.
    EXPECT_EQ(QStringLiteral("ALTER TABLE t DROP INDEX fk"),
              TDbUtils::GetDropForeignKeyQuery(QStringLiteral("fk"), QStringLiteral("t"),
                                               TDBType::MY_SQL));
}

struct TProviderCase
{
    const char* Provider;
    TDBType DBType;
};

class ProviderTest : public ::testing::TestWithParam<TProviderCase>
{
};

TEST_P(ProviderTest, RecognisesTheProduct)
{
    // The version suffix matters: 'sqlncli11.1' is recognised, but 'SQLNCLI11' gives UNDEF, and so
    // does an empty text.
    EXPECT_EQ(GetParam().DBType, GetDBTypeFromProvider(QString::fromLatin1(GetParam().Provider)));
}

INSTANTIATE_TEST_SUITE_P(
    Providers, ProviderTest,
    ::testing::Values(TProviderCase{"sqlncli11.1", TDBType::MS_SQL_SERVER},
                      TProviderCase{"Microsoft.ACE.OLEDB.12.0", TDBType::MS_ACCESS},
                      TProviderCase{"microsoft.jet.oledb.4.0", TDBType::MS_ACCESS},
                      TProviderCase{"MSDAORA.1", TDBType::ORACLE},
                      TProviderCase{"SQLNCLI11", TDBType::UNDEF},
                      TProviderCase{"", TDBType::UNDEF}));

TEST(DbUtilsTest, ProviderOfAnUnknownValueIsRefused)
{
    // A value outside the enum's members throws instead of yielding an empty provider. With its
    // second argument true, IBM_DB2 maps to the provider name shown.
    EXPECT_THROW(GetProviderForDBType(static_cast<TDBType>(42)), EUnknownEnumException);
    EXPECT_EQ(QStringLiteral("IBMDADB2.DB2COPY1"), GetProviderForDBType(TDBType::IBM_DB2, true));
}

TEST(ConnectionStringTest, ValuesAreReadUpToTheSeparator)
{
    const QString text = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Lohn;Data Source=x");
    // The key is passed with its leading ';' and the value is read up to the next ';' or the end,
    // so "Data Source=x" at the end gives "x".
    EXPECT_EQ(QStringLiteral("x"), GetConnectionStringValue(text, QStringLiteral(";Data Source=")));
    EXPECT_EQ(QStringLiteral("Lohn"), GetDatabaseFromConnectionString(text));
    // A key that does not occur gives an empty string, not an exception.
    EXPECT_EQ(QString(),
              GetConnectionStringValue(QStringLiteral("Provider=SQLOLEDB.1;Data Source=x"),
                                       QStringLiteral(";Initial Catalog=")));
    // The type comes from the Provider part of the string.
    EXPECT_EQ(TDBType::MS_SQL_SERVER, GetDBTypeFromConnectionString(text));
}

TEST(ConnectionStringTest, ExtendedPropertiesOfMySql)
{
    // The arguments run server, two flags, port, driver, database, password and user. The user
    // comes after the password.
    const QString text =
        BuildConnectionString(TDBType::MY_SQL, QStringLiteral("db.local"), false, false, 3306,
                              QStringLiteral("MySQL ODBC 8.0"), QStringLiteral("kasse"),
                              QStringLiteral("geheim"), QStringLiteral("anna"));
    // Port, driver and database go inside the quoted Extended Properties, and the reading
    // functions below find the database and driver there as well.
    EXPECT_EQ(QStringLiteral("Provider=MSDASQL.1;User ID=anna;Password=geheim;Persist Security "
                             "Info=True;Extended Properties=\"Driver=MySQL ODBC "
                             "8.0;SERVER=db.local;Port=3306;DATABASE=kasse\""),
              text);
    EXPECT_EQ(QStringLiteral("kasse"), GetDatabaseFromConnectionString(text));
    EXPECT_EQ(QStringLiteral("MySQL ODBC 8.0"), GetDriverFromConnectionString(text));
}

TEST(ConnectionStringTest, BuiltForEachProduct)
{
    // The first flag set gives integrated security, and no user or password appears.
    EXPECT_EQ(QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=lohn;Persist "
                             "Security Info=False;Integrated Security=SSPI"),
              BuildConnectionString(TDBType::MS_SQL_SERVER, QStringLiteral("srv"), true, false, 0,
                                    {}, QStringLiteral("lohn"), {}, {}));
    // The file type puts the path in Data Source and writes the password under its own key.
    EXPECT_EQ(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;User "
                             "ID=Admin;Jet OLEDB:Database Password=pw;Persist Security Info=True"),
              BuildConnectionString(TDBType::MS_ACCESS, QStringLiteral("/d/a.mdb"), false, false, 0,
                                    {}, {}, QStringLiteral("pw"), QStringLiteral("Admin")));
    // This type puts the database in Data Source and the host in Location.
    EXPECT_EQ(QStringLiteral("Provider=IBMDADB2.1;Data Source=buch;Location=host;User "
                             "ID=u;Password=p;Persist Security Info=True"),
              BuildConnectionString(TDBType::IBM_DB2, QStringLiteral("host"), false, false, 0, {},
                                    QStringLiteral("buch"), QStringLiteral("p"),
                                    QStringLiteral("u")));
    // This type puts the path in Location and adds auto_commit at the end.
    EXPECT_EQ(QStringLiteral("Provider=LCPI.IBProvider.3;Location=/db/f.fdb;User "
                             "ID=u;Password=p;Persist Security Info=True;auto_commit=True"),
              BuildConnectionString(TDBType::FIREBIRD, QStringLiteral("/db/f.fdb"), false, false, 0,
                                    {}, {}, QStringLiteral("p"), QStringLiteral("u")));
}

class ExcelColumnTest : public ::testing::TestWithParam<std::pair<int, const char*>>
{
};

TEST_P(ExcelColumnTest, Letters)
{
    EXPECT_EQ(QString::fromLatin1(GetParam().second), GetExcelColumnName(GetParam().first));
}

// Base 26 with no zero digit. 26→Z, 27→AA, 52→AZ, and 702 (26·26 + 26)→ZZ, after which 703 rolls
// over to AAA. Zero gives an empty name.
INSTANTIATE_TEST_SUITE_P(Columns, ExcelColumnTest,
                         ::testing::Values(std::pair{0, ""}, std::pair{1, "A"}, std::pair{26, "Z"},
                                           std::pair{27, "AA"}, std::pair{52, "AZ"},
                                           std::pair{53, "BA"}, std::pair{702, "ZZ"},
                                           std::pair{703, "AAA"}));

TEST(MDACUtilsTest, SqliteDriverIsTheDataAccess)
{
    // On the SQLite driver the data access check passes and reports a version that is not empty.
    EXPECT_TRUE(TMDACUtils::CheckMDACVersion());
    EXPECT_FALSE(TMDACUtils::GetMDACVersion().isEmpty());
}

// ---- files ----

class DatabaseFileTest : public TDatabaseTest
{
protected:
    // Truncates the file and writes the content. The QFile is closed when it goes out of scope,
    // before any check reads the file.
    void WriteFile(const QByteArray& pContent)
    {
        QFile file(DatabasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    // Creates the schema with TUpdateDB and inserts pBookings rows with amounts 0 to pBookings −
    // 1. One transaction keeps thousands of inserts from each committing on their own. Closing at
    // the end leaves the file complete on disk before it is inspected.
    void MakeDatabase(int pBookings)
    {
        QSqlDatabase db = Open();
        TUpdateDB().Execute(db);
        TQuorSqlQuery insert(db);
        insert.Prepare(QStringLiteral("INSERT INTO Buchungen (KontoID, Betrag, Vwz1) VALUES "
                                      "('Remitra', :amount, 'Miete für März')"));
        db.transaction();
        for (int i = 0; i < pBookings; ++i)
        {
            insert.Bind(QStringLiteral("amount"), i);
            insert.Exec();
        }
        db.commit();
        CloseDatabase();
    }
};

TEST_F(DatabaseFileTest, DamageTest)
{
    // A missing file and an empty file are not reported as corrupt; only content that is present
    // and wrong is.
    EXPECT_FALSE(TDbUtils::IsAccessDBCorrupt(DatabasePath())) << "missing";
    WriteFile({});
    EXPECT_FALSE(TDbUtils::IsAccessDBCorrupt(DatabasePath())) << "empty";
    WriteFile(QByteArray(4096, 'x'));
    EXPECT_TRUE(TDbUtils::IsAccessDBCorrupt(DatabasePath())) << "foreign header";
    QFile::remove(DatabasePath());
    MakeDatabase(2000);
    EXPECT_FALSE(TDbUtils::IsAccessDBCorrupt(DatabasePath())) << "intact";

    // Garbage over the middle of the file (table and index pages) keeps the header intact.
    QFile file(DatabasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // With 2000 bookings the middle of the file lies well past the header, so the check has to
    // read the pages and not only the start of the file.
    file.seek(file.size() / 2);
    file.write(QByteArray(8192, '\x5a'));
    file.close();
    EXPECT_TRUE(TDbUtils::IsAccessDBCorrupt(DatabasePath())) << "damaged pages";
}

TEST_F(DatabaseFileTest, CompactKeepsTheStateBeforeAsBackup)
{
    // 5000 rows are added and then all but amounts 0 to 9 are deleted. That leaves free pages, so
    // compacting must shrink the file and still hold 10 rows.
    MakeDatabase(5000);
    {
        QSqlDatabase db = Open();
        TQuorSqlQuery::Execute(db, QStringLiteral("DELETE FROM Buchungen WHERE Betrag >= 10"));
        CloseDatabase();
    }
    const qint64 sizeBefore = QFileInfo(DatabasePath()).size();
    QFile before(DatabasePath());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray contentBefore = before.readAll();
    before.close();

    // With true, the state before compacting is kept byte for byte as legaro.bak next to the file,
    // and the temporary legaro.$$$ must be gone.
    EXPECT_TRUE(TMDBUtils::CompactMDBFile(DatabasePath(), true));
    EXPECT_LT(QFileInfo(DatabasePath()).size(), sizeBefore);
    const QString backup = FolderPath() + QStringLiteral("/legaro.bak");
    QFile backupFile(backup);
    ASSERT_TRUE(backupFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(contentBefore, backupFile.readAll());
    EXPECT_FALSE(QFileInfo::exists(FolderPath() + QStringLiteral("/legaro.$$$")));
    // Of the four permission bits tested, only owner read and write may be set.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
              QFileInfo(DatabasePath()).permissions() &
                  (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                   QFileDevice::ReadOther));

    QSqlDatabase db = Open();
    EXPECT_EQ(10, Value(db, QStringLiteral("SELECT COUNT(*) FROM Buchungen")).toInt());
    EXPECT_EQ(QStringLiteral("Miete für März"),
              Value(db, QStringLiteral("SELECT Vwz1 FROM Buchungen LIMIT 1")));
}

TEST_F(DatabaseFileTest, CompactRefusesAFileInUse)
{
    MakeDatabase(10);
    Open();
    // One open connection is counted, so compacting refuses. After closing the count is zero, and
    // a missing file is refused as well.
    EXPECT_EQ(1, TMDBUtils::GetConnectionCount(DatabasePath()));
    EXPECT_FALSE(TMDBUtils::CompactMDBFile(DatabasePath(), false));
    CloseDatabase();
    EXPECT_EQ(0, TMDBUtils::GetConnectionCount(DatabasePath()));
    EXPECT_FALSE(TMDBUtils::CompactMDBFile(FolderPath() + QStringLiteral("/fehlt.db"), false));
}

TEST_F(DatabaseFileTest, CreateMakesFoldersAndKeepsAnExistingFile)
{
    const QString path = FolderPath() + QStringLiteral("/neu/unter/legaro.db");
    // Creating a file under missing subfolders makes the folders and returns the connection string
    // for the new file, which starts out intact and not empty.
    EXPECT_EQ(QStringLiteral("Provider=QSQLITE;Data Source=") + path,
              TMDBUtils::CreateMDBFile(path));
    EXPECT_FALSE(TDbUtils::IsAccessDBCorrupt(path));
    EXPECT_GT(QFileInfo(path).size(), 0);

    MakeDatabase(3);
    const qint64 size = QFileInfo(DatabasePath()).size();
    // An existing file is kept unchanged by a plain create. With the fifth argument true the file
    // is made anew, shown by the filled file getting smaller.
    TMDBUtils::CreateMDBFile(DatabasePath());
    EXPECT_EQ(size, QFileInfo(DatabasePath()).size());
    TMDBUtils::CreateMDBFile(DatabasePath(), true, false, {}, true);
    EXPECT_LT(QFileInfo(DatabasePath()).size(), size);

    // A regular file where a folder is needed makes the path invalid, and CreateMDBFile throws.
    WriteFile("x");
    EXPECT_THROW(TMDBUtils::CreateMDBFile(DatabasePath() + QStringLiteral("/unter/a.db")),
                 EInvalidPathException);
}
} // namespace
