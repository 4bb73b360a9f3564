/*
 * Checks how TImportFile::GetFileType sorts a source into a TFileFilter kind by its extension and,
 * for text and unknown extensions, by its first bytes. Each parameterised case writes its bytes to
 * a file under the test home folder, asks for the kind and deletes the file again. A separate test
 * shows that a path with no file behind it is ffUndefined whatever its extension.
 */
#include "files/import/TImportFile.h"

#include "core/files/Files.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace
{
// One row per case: the gtest name, the file name whose extension is under test, the bytes written
// into it and the kind GetFileType must report.
struct TFileKindCase
{
    const char* Name;
    const char* FileName;
    QByteArray Content;
    TFileFilter Expected;
};

class ImportFileTest : public ::testing::TestWithParam<TFileKindCase>
{
};

TEST_P(ImportFileTest, KindByExtensionAndStart)
{
    const TFileKindCase& row = GetParam();
    const QString folder = TTestEnvironment::Home() + "/kinds";
    // mkpath also succeeds when the folder already exists, so every case can call it.
    QDir().mkpath(folder);
    const QString path = folder + "/" + row.FileName;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row.Content);
    file.close();
    EXPECT_EQ(row.Expected, TImportFile::GetFileType(path));
    QFile::remove(path);
}

// The extension is compared without regard to case (i.XLS), and a .csv is a table even when it
// starts like a DTA text. A .txt or an unknown extension counts as text only when it starts with
// 0128 and an A in either case; otherwise a .txt falls back to ffCsv, even when empty, and an
// unknown extension to ffUndefined.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportFileTest,
    ::testing::Values(TFileKindCase{"DTATextFile", "a.txt", "0128ALK37040044", ffText},
                      TFileKindCase{"DTALowerCase", "b.txt", "0128aLK37040044", ffText},
                      TFileKindCase{"DTAAfterByteOrderMark", "c.txt",
                                    "\xEF\xBB\xBF"
                                    "0128A",
                                    ffText},
                      TFileKindCase{"TextTable", "d.txt", "Name;Betrag\r\n", ffCsv},
                      TFileKindCase{"EmptyText", "e.txt", "", ffCsv},
                      TFileKindCase{"Csv", "f.csv", "0128A", ffCsv},
                      TFileKindCase{"SEPA", "g.xml", "<Document/>", ffXml},
                      TFileKindCase{"Xlsx", "h.xlsx", "PK", ffExcelSave},
                      TFileKindCase{"Xls", "i.XLS", "", ffExcelSave},
                      TFileKindCase{"Xlsm", "j.xlsm", "", ffExcelOpen},
                      TFileKindCase{"Mdb", "k.mdb", "", ffAccess},
                      TFileKindCase{"Accdb", "l.accdb", "", ffAccess},
                      TFileKindCase{"UnknownDTA", "m.dat", "0128a", ffText},
                      TFileKindCase{"UnknownOther", "n.dat", "0129A", ffUndefined}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(ImportFileMissingTest, MissingFileIsUndefined)
{
    EXPECT_EQ(ffUndefined, TImportFile::GetFileType(TTestEnvironment::Home() + "/fehlt.txt"));
    EXPECT_EQ(ffUndefined, TImportFile::GetFileType(TTestEnvironment::Home() + "/fehlt.mdb"));
}
} // namespace
