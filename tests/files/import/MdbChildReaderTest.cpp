// Damaged Access files end as a German refusal within seconds, read in a child process whose
// memory and time are bounded; the program's own memory stays as it was.
#include "files/import/TImportConnection.h"

#include "files/import/EImportException.h"
#include "files/import/TMdbChildReader.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace
{
// Resident memory of this process in KiB.
qint64 ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Opens the file as an import does and reads every row of its first table; the refusal text
// when it is refused, empty when the file was read.
QString ReadAsImport(const QString& pPath)
{
    try
    {
        TImportConnection connection;
        connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + pPath);
        connection.Open();
        const QStringList tables = connection.TableNames();
        if (tables.isEmpty())
            return {};
        connection.OpenTable(tables.first());
        QStringList values;
        while (connection.NextRecord(values))
        {}
        return {};
    }
    catch (const EImportException& e)
    {
        return e.Message();
    }
}

struct TDamageCase
{
    const char* Name;
    const char* File;
    // Byte ranges whose every pStep-th byte is inverted, one at a time: the file header, the
    // catalog table's definition and the first catalog page.
    QList<QPair<qint64, qint64>> Ranges;
    qint64 Step;
};

class DamagedAccessFile : public ::testing::TestWithParam<TDamageCase>
{
};

TEST_P(DamagedAccessFile, IsReadOrRefusedInGermanWithinSeconds)
{
    const TDamageCase& c = GetParam();
    REMITRA_REQUIRE_TESTDATA(QString("access/") + c.File);
    QFile source(TTestEnvironment::TestDataDir() + "/access/" + c.File);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray original = source.readAll();
    const QString path = TTestEnvironment::Home() + "/damaged-" + c.File;
    const qint64 residentBefore = ResidentKiB();
    int refused = 0;
    for (const auto& range : c.Ranges)
        for (qint64 offset = range.first; offset < range.second; offset += c.Step)
        {
            QByteArray damaged = original;
            damaged[offset] = char(damaged.at(offset) ^ 0xFF);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
            file.close();
            // A reader that hangs on the damage is ended by its own time limit; one that never
            // ends is caught by the test's.
            const QString refusal = ReadAsImport(path);
            if (refusal.isEmpty())
                continue;
            ++refused;
            EXPECT_TRUE(refusal.contains(QStringLiteral("Access-Datei")))
                << "byte " << offset << ": " << refusal.toStdString();
        }
    QFile::remove(path);
    EXPECT_GT(refused, 0);
    EXPECT_LT(ResidentKiB() - residentBefore, 100 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    SharedTestData, DamagedAccessFile,
    ::testing::Values(
        TDamageCase{"Jet4", "nwind.mdb", {{0x0, 0x200}, {0x2000, 0x2200}, {0x12000, 0x12400}}, 113},
        TDamageCase{"Ace", "ASampleDatabase.accdb", {{0x0, 0x200}, {0x2000, 0x2200}}, 89}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(MdbChildReaderTest, FileThatIsNoAccessFileIsRefusedInGerman)
{
    const QString path = TTestEnvironment::Home() + "/keine.mdb";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name;IBAN\nMueller;DE02120300000000202051\n");
    file.close();
    EXPECT_EQ(ReadAsImport(path),
              QStringLiteral("Die Datei \"%1\" ist keine lesbare Access-Datei oder sie ist "
                             "beschädigt.")
                  .arg(path));
    QFile::remove(path);
}
} // namespace
