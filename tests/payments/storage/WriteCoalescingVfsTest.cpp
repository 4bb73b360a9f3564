#include "payments/storage/TWriteCoalescingVfs.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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

    QTemporaryDir fFolder{TTestEnvironment::Home() + QStringLiteral("/vfs-XXXXXX")};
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

// Writes in any order, continuing, overlapping and apart, read back in between: the file holds
// what a plain file would, every read sees the latest bytes.
TEST_F(WriteCoalescingVfsTest, FileHoldsTheLastBytesWrittenAnywhere)
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(TWriteCoalescingVfs::Name());
    ASSERT_NE(nullptr, vfs);
    std::vector<char> handle(static_cast<size_t>(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(handle.data());
    const QByteArray path = QFile::encodeName(fFolder.filePath(QStringLiteral("pages.db")));
    int flags = 0;
    ASSERT_EQ(SQLITE_OK,
              vfs->xOpen(vfs, path.constData(), file,
                         SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &flags));
    std::mt19937 random(20261213);
    std::vector<char> expected;
    sqlite3_int64 next = 0;
    // First a write that continues one run and covers the other one; then writes at random.
    const std::vector<std::pair<sqlite3_int64, int>> script = {
        {10 * 4096, 4096}, {12 * 4096, 4096}, {11 * 4096, 8192}};
    for (int step = 0; step < 3000; ++step)
    {
        sqlite3_int64 offset = next;
        int amount = 4096;
        const int kind = int(random() % 10);
        if (size_t(step) < script.size())
            std::tie(offset, amount) = script[size_t(step)];
        else if (kind >= 5 && kind < 8)
        {
            // Few pages, so that a write often continues one run and reaches into the other.
            offset = sqlite3_int64(random() % 40) * 4096;
            amount = 4096 * (1 + int(random() % 3));
        }
        else if (kind >= 8)
        {
            offset = sqlite3_int64(random() % 1200000);
            amount = 1 + int(random() % 9000);
        }
        else if (step % 97 == 50)
            amount = 127000; // more than a run holds
        std::vector<char> bytes(static_cast<size_t>(amount));
        for (char& byte : bytes)
            byte = char(random());
        ASSERT_EQ(SQLITE_OK, file->pMethods->xWrite(file, bytes.data(), amount, offset));
        if (expected.size() < size_t(offset + amount))
            expected.resize(size_t(offset + amount));
        std::memcpy(expected.data() + offset, bytes.data(), bytes.size());
        next = offset + amount;
        const bool scriptDone = size_t(step) + 1 == script.size();
        if (scriptDone || (size_t(step) > script.size() && step % 7 == 0))
        {
            const sqlite3_int64 at =
                scriptDone ? 10 * 4096 : sqlite3_int64(random() % expected.size());
            const int length =
                int(std::min<size_t>(scriptDone ? 3 * 4096 : 6000, expected.size() - size_t(at)));
            std::vector<char> read(static_cast<size_t>(length));
            ASSERT_EQ(SQLITE_OK, file->pMethods->xRead(file, read.data(), length, at));
            ASSERT_EQ(0, std::memcmp(read.data(), expected.data() + at, size_t(length)))
                << "step " << step;
        }
    }
    sqlite3_int64 size = 0;
    EXPECT_EQ(SQLITE_OK, file->pMethods->xFileSize(file, &size));
    EXPECT_EQ(sqlite3_int64(expected.size()), size);
    EXPECT_EQ(SQLITE_OK, file->pMethods->xClose(file));
    QFile written(QFile::decodeName(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == QByteArray(expected.data(), qsizetype(expected.size())));
}
} // namespace
