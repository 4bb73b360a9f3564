// The archive of a mail export is written, read back and put in place through the same path
// mapping wherever its folder lies: in a local folder, or on a network share "//server/share"
// mounted below a local folder (a share of the test's own, whose unmapped path lands in the test
// folder itself, where nothing is prepared). A failed archive removes nothing but what it wrote
// itself.
#include "files/export/TZIPExport.h"

#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestShare.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <zip.h>

namespace
{
struct TZipCase
{
    const char* Name;
    bool Network;
};

class ZipExport : public ::testing::TestWithParam<TZipCase>
{
protected:
    void SetUp() override
    {
        fRoot = TTestEnvironment::Home() + QStringLiteral("/zip/") +
                QString::fromLatin1(GetParam().Name);
        TTestEnvironment::RemoveTree(fRoot);
        ASSERT_TRUE(QDir().mkpath(fRoot));
        const TTestShare share(fRoot);
        ASSERT_TRUE(share.Error().isEmpty()) << qPrintable(share.Error());
        fLocal = share.Local(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(fLocal));
        TMountTable::SetSourceFile(share.TableFile());
        TPath::ResetCaches();
        // The folder the export is given: the share's network path, or the local folder itself.
        fFolder = GetParam().Network ? share.Network(QStringLiteral("out")) : fLocal;
    }

    void TearDown() override
    {
        TMountTable::SetSourceFile(QString());
        TPath::ResetCaches();
        TTestEnvironment::RemoveTree(fRoot);
    }

    // A written payment file, put in place through the local folder.
    QString Put(const QString& pName, const QByteArray& pContent) const
    {
        QFile file(fLocal + u'/' + pName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
        return fFolder + u'/' + pName;
    }

    // The names in the local folder, hidden ones included.
    QStringList Entries() const
    {
        QStringList names = QDir(fLocal).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

    // The entry pName of the archive in the local folder, opened with "geheim".
    QByteArray Entry(const QString& pArchive, const char* pName) const
    {
        int error = 0;
        zip_t* zip =
            zip_open(QFile::encodeName(fLocal + u'/' + pArchive).constData(), ZIP_RDONLY, &error);
        if (!zip)
            return "<no archive>";
        QByteArray content("<no entry>");
        if (zip_file_t* entry = zip_fopen_encrypted(zip, pName, 0, "geheim"))
        {
            char buffer[64] = {};
            const zip_int64_t read = zip_fread(entry, buffer, sizeof(buffer));
            content = QByteArray(buffer, int(read));
            zip_fclose(entry);
        }
        zip_discard(zip);
        return content;
    }

    QString fRoot;
    QString fLocal;
    QString fFolder;
};

TEST_P(ZipExport, PacksTheFilesWhereTheFolderLies)
{
    const QString first = Put(QStringLiteral("a.xml"), "<a/>");
    const QString second = Put(QStringLiteral("b.xml"), "<b/>");
    ASSERT_TRUE(TZIPExport::ZipMultipleSEPAFiles({first, second},
                                                 fFolder + QStringLiteral("/set.zip"), "geheim"));
    EXPECT_EQ(QStringList{QStringLiteral("set.zip")}, Entries());
    EXPECT_EQ(QByteArray("<a/>"), Entry(QStringLiteral("set.zip"), "a.xml"));
    EXPECT_EQ(QByteArray("<b/>"), Entry(QStringLiteral("set.zip"), "b.xml"));

    const QString single = Put(QStringLiteral("DTAUS0.TXT"), "dta");
    ASSERT_TRUE(TZIPExport::ZipDTAOrSingleSEPAFile(single, "geheim"));
    EXPECT_EQ(QStringList({QStringLiteral("DTAUS0.zip"), QStringLiteral("set.zip")}), Entries());
    EXPECT_EQ(QByteArray("dta"), Entry(QStringLiteral("DTAUS0.zip"), "DTAUS0.TXT"));
}

// An archive that cannot take every file is not put in place: the archive of an earlier export
// stays as it was, and nothing half written is left beside it.
TEST_P(ZipExport, AFailedArchiveLeavesTheEarlierOne)
{
    QFile earlier(fLocal + QStringLiteral("/set.zip"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    const QString first = Put(QStringLiteral("a.xml"), "<a/>");
    EXPECT_FALSE(TZIPExport::ZipMultipleSEPAFiles({first, fFolder + QStringLiteral("/missing.xml")},
                                                  fFolder + QStringLiteral("/set.zip"), "geheim"));
    EXPECT_EQ(QStringList{QStringLiteral("set.zip")}, Entries());
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("earlier"), earlier.readAll());
}

INSTANTIATE_TEST_SUITE_P(Folders, ZipExport,
                         ::testing::Values(TZipCase{"LocalFolder", false},
                                           TZipCase{"NetworkShare", true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
