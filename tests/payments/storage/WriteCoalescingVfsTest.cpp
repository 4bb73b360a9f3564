#include "payments/storage/TWriteCoalescingVfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
constexpr int cRows = 4000;

// A raw connection, through the layer unless told otherwise; closed with the object.
class TRawConnection
{
public:
    TRawConnection(const QString& pPath, const char* pVfs)
    {
        const QByteArray path = QFile::encodeName(pPath);
        if (sqlite3_open_v2(path.constData(), &fHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            pVfs) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.constData();
    }
    ~TRawConnection() { sqlite3_close_v2(fHandle); }
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;

    void Run(const std::string& pStatements)
    {
        char* message = nullptr;
        if (sqlite3_exec(fHandle, pStatements.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << pStatements << ": " << (message ? message : "?");
        sqlite3_free(message);
    }

    std::string Text(const std::string& pQuery)
    {
        sqlite3_stmt* statement = nullptr;
        std::string text;
        if (sqlite3_prepare_v2(fHandle, pQuery.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        else
            ADD_FAILURE() << pQuery << ": " << sqlite3_errmsg(fHandle);
        sqlite3_finalize(statement);
        return text;
    }

    // What the table holds, in one text: any lost or half-written page changes it.
    std::string Contents()
    {
        return Text("SELECT count(*) || '/' || sum(length(v)) || '/' || "
                    "sum(id * length(v)) || '/' || max(v) FROM t");
    }

private:
    sqlite3* fHandle = nullptr;
};

class WriteCoalescingVfsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TWriteCoalescingVfs::Install());
        ASSERT_TRUE(fFolder.isValid());
        TRawConnection connection(DatabasePath(), nullptr);
        connection.Run("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(cRows) +
                       ") INSERT INTO t SELECT i, printf('%0200d', i) FROM n;");
        fOriginal = connection.Contents();
    }

    QString DatabasePath() const { return fFolder.filePath(QStringLiteral("data.db")); }

    // The files as the system holds them now, which is what a process killed now leaves behind.
    QString CopyAsLeftBehind()
    {
        const QString folder = fFolder.filePath(QStringLiteral("left"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            if (QFile::exists(DatabasePath() + suffix))
                QFile::copy(DatabasePath() + suffix, folder + QStringLiteral("/data.db") + suffix);
        return folder + QStringLiteral("/data.db");
    }

    QTemporaryDir fFolder;
    std::string fOriginal;
};

struct TInterruptedCase
{
    const char* Synchronous;
    int ChangedRows;
};

class WriteCoalescingInterruptTest : public WriteCoalescingVfsTest,
                                     public ::testing::WithParamInterface<TInterruptedCase>
{
};

// A transaction cut off at any point leaves a journal that restores every page already written
// to the database; the copy is opened with SQLite's own file access, as another program would.
// Without syncs the journal's order is the layer's alone to keep.
TEST_P(WriteCoalescingInterruptTest, LeftBehindFilesRollBackToTheOldState)
{
    const TInterruptedCase& example = GetParam();
    TRawConnection writer(DatabasePath(), TWriteCoalescingVfs::Name());
    // A small cache makes SQLite write changed pages into the file long before the commit.
    writer.Run(std::string("PRAGMA synchronous = ") + example.Synchronous +
               "; PRAGMA cache_size = 10; BEGIN;"
               "UPDATE t SET v = v || printf('%050d', id) WHERE id <= " +
               std::to_string(example.ChangedRows));
    const QString leftBehind = CopyAsLeftBehind();
    writer.Run("ROLLBACK");

    TRawConnection afterwards(leftBehind, "unix");
    EXPECT_EQ("ok", afterwards.Text("PRAGMA integrity_check"));
    EXPECT_EQ(fOriginal, afterwards.Contents());
}

INSTANTIATE_TEST_SUITE_P(Interrupted, WriteCoalescingInterruptTest,
                         ::testing::Values(TInterruptedCase{"FULL", 10},
                                           TInterruptedCase{"FULL", 1500},
                                           TInterruptedCase{"FULL", cRows},
                                           TInterruptedCase{"OFF", 1500},
                                           TInterruptedCase{"OFF", cRows}));

// A commit is whole in the file once it returns: another connection of the process and another
// program both read it.
TEST_F(WriteCoalescingVfsTest, CommittedChangesAreInTheFile)
{
    TRawConnection writer(DatabasePath(), TWriteCoalescingVfs::Name());
    TRawConnection reader(DatabasePath(), TWriteCoalescingVfs::Name());
    writer.Run("PRAGMA cache_size = 20; BEGIN; UPDATE t SET v = v || printf('%050d', id);"
               "DELETE FROM t WHERE id % 7 = 0; COMMIT");
    const std::string changed = writer.Contents();
    EXPECT_NE(fOriginal, changed);
    EXPECT_EQ(changed, reader.Contents());
    EXPECT_FALSE(QFile::exists(DatabasePath() + QStringLiteral("-journal")));

    const QString copy = CopyAsLeftBehind();
    TRawConnection other(copy, "unix");
    EXPECT_EQ("ok", other.Text("PRAGMA integrity_check"));
    EXPECT_EQ(changed, other.Contents());
}
} // namespace
