#include "core/utils/ZipUtils.h"

#include "core/errors/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

namespace
{
// What a zip archive holds, read back through libzip.
struct TZipEntry
{
    std::string Name;
    bool Encrypted = false;
    zip_uint16_t EncryptionMethod = 0;
    zip_int32_t CompressionMethod = 0;
};

std::vector<TZipEntry> ListEntries(const QString& pZipFileName)
{
    std::vector<TZipEntry> entries;
    zip_t* archive = zip_open(QFile::encodeName(pZipFileName).constData(), ZIP_RDONLY, nullptr);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
    {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        entries.push_back({stat.name, stat.encryption_method != ZIP_EM_NONE, stat.encryption_method,
                           static_cast<zip_int32_t>(stat.comp_method)});
    }
    zip_discard(archive);
    return entries;
}

std::string ReadEntry(const QString& pZipFileName, const char* pName, const char* pPassword)
{
    zip_t* archive = zip_open(QFile::encodeName(pZipFileName).constData(), ZIP_RDONLY, nullptr);
    if (!archive)
        return "<no archive>";
    zip_file_t* file = pPassword ? zip_fopen_encrypted(archive, pName, 0, pPassword)
                                 : zip_fopen(archive, pName, 0);
    std::string content = "<cannot open>";
    if (file)
    {
        char buffer[256];
        const zip_int64_t read = zip_fread(file, buffer, sizeof(buffer));
        content = read < 0 ? "<cannot read>" : std::string(buffer, static_cast<size_t>(read));
        zip_fclose(file);
    }
    zip_discard(archive);
    return content;
}

// Writes an archive with the given raw entry names, for archives no writer of ours would make.
void WriteRawArchive(const QString& pZipFileName, const std::vector<std::string>& pNames)
{
    zip_t* archive =
        zip_open(QFile::encodeName(pZipFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    for (const std::string& name : pNames)
    {
        static const char content[] = "payload";
        zip_source_t* source = zip_source_buffer(archive, content, sizeof(content) - 1, 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
}

class ZipUtilsTest : public ::testing::Test
{
protected:
    QString MakeFile(const QString& pRelative, const QByteArray& pContent = "content")
    {
        const QString path = fFolder.filePath(pRelative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pContent);
        return path;
    }

    QString Path(const QString& pRelative) const { return fFolder.filePath(pRelative); }

    QTemporaryDir fFolder;
};

TEST_F(ZipUtilsTest, ZipFileWithoutPasswordStoresTheBareNameDeflated)
{
    const QString source = MakeFile(QStringLiteral("in/Zahlungen.xml"), "<Document/>");
    EXPECT_TRUE(ZipFile(source, Path(QStringLiteral("out.zip")), QString()));
    const auto entries = ListEntries(Path(QStringLiteral("out.zip")));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "Zahlungen.xml");
    EXPECT_FALSE(entries[0].Encrypted);
    EXPECT_EQ(entries[0].CompressionMethod, ZIP_CM_DEFLATE);
    EXPECT_EQ(ReadEntry(Path(QStringLiteral("out.zip")), "Zahlungen.xml", nullptr), "<Document/>");
}

TEST_F(ZipUtilsTest, PasswordEncryptsEveryEntryWithAes256)
{
    const QString source = MakeFile(QStringLiteral("in/Zahlungen.xml"), "<Document/>");
    const QString zip = Path(QStringLiteral("secret.zip"));
    EXPECT_TRUE(ZipFile(source, zip, QStringLiteral("Geheim!")));
    const auto entries = ListEntries(zip);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].EncryptionMethod, ZIP_EM_AES_256);
    EXPECT_EQ(ReadEntry(zip, "Zahlungen.xml", "Geheim!"), "<Document/>");
    EXPECT_NE(ReadEntry(zip, "Zahlungen.xml", "falsch"), "<Document/>");
    EXPECT_EQ(UnzipFile(zip, Path(QStringLiteral("x")), QStringLiteral("Zahlungen.xml"), false),
              QString())
        << "an encrypted entry cannot be extracted without its password";
}

TEST_F(ZipUtilsTest, EncryptedArchiveStoresPathsRelativeToTheCommonFolder)
{
    const QString zip = Path(QStringLiteral("rel.zip"));
    EXPECT_TRUE(ZipFilesEncrypted(
        {MakeFile(QStringLiteral("a/x.txt")), MakeFile(QStringLiteral("a/b/y.txt"))}, zip,
        QStringLiteral("pw")));
    const auto entries = ListEntries(zip);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Name, "x.txt");
    EXPECT_EQ(entries[1].Name, "b/y.txt");
}

TEST_F(ZipUtilsTest, CommonFolderIsACharacterPrefixThatMayShortenNothing)
{
    const QString zip = Path(QStringLiteral("prefix.zip"));
    const QString first = MakeFile(QStringLiteral("data/ab/x.txt"));
    const QString second = MakeFile(QStringLiteral("data/ac/y.txt"));
    EXPECT_TRUE(ZipFilesEncrypted({first, second}, zip, QString()));
    const auto entries = ListEntries(zip);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(QString::fromStdString(entries[0].Name), first.mid(1));
    EXPECT_EQ(QString::fromStdString(entries[1].Name), second.mid(1));
    EXPECT_FALSE(entries[0].Encrypted);
}

TEST_F(ZipUtilsTest, EncryptedZipReportsFailuresAsFalse)
{
    EXPECT_FALSE(ZipFilesEncrypted({}, Path(QStringLiteral("none.zip")), QStringLiteral("pw")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("none.zip"))));
    EXPECT_FALSE(ZipFilesEncrypted({Path(QStringLiteral("missing.txt"))},
                                   Path(QStringLiteral("m.zip")), QStringLiteral("pw")));
}

TEST_F(ZipUtilsTest, PlainZipRaisesForUnreadableFileAndKeepsPathsOnRequest)
{
    EXPECT_THROW(ZipFiles({Path(QStringLiteral("missing.txt"))}, Path(QStringLiteral("m.zip")),
                          false, false),
                 EOSError);
    const QString source = MakeFile(QStringLiteral("deep/er/f.txt"));
    const QString zip = Path(QStringLiteral("paths.zip"));
    EXPECT_TRUE(ZipFiles({source}, zip, true, false));
    EXPECT_EQ(QString::fromStdString(ListEntries(zip).at(0).Name), source.mid(1));
    // Two files of the same name collapse into one entry, which the result reports.
    EXPECT_FALSE(ZipFiles({source, source}, zip, false, false));
}

TEST_F(ZipUtilsTest, UnzipFindsEntryIgnoringCase)
{
    const QString zip = Path(QStringLiteral("tree.zip"));
    WriteRawArchive(zip, {"folder/", "folder/sub/File.DAT"});

    const QString kept =
        UnzipFile(zip, Path(QStringLiteral("t1")), QStringLiteral("file.dat"), true);
    EXPECT_TRUE(kept.endsWith(QStringLiteral("/t1/folder/sub/File.DAT"))) << kept.toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept));

    const QString flat =
        UnzipFile(zip, Path(QStringLiteral("t2")), QStringLiteral("file.dat"), false);
    EXPECT_TRUE(flat.endsWith(QStringLiteral("/t2/file.dat"))) << flat.toStdString();
    EXPECT_TRUE(QFileInfo::exists(flat)) << "the reported path is the file written";

    EXPECT_EQ(UnzipFile(zip, Path(QStringLiteral("t3")), QStringLiteral("other.dat"), true),
              QString());
    EXPECT_EQ(QDir(Path(QStringLiteral("t3"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
    EXPECT_EQ(UnzipFile(Path(QStringLiteral("missing.zip")), Path(QStringLiteral("t4")),
                        QStringLiteral("x"), true),
              QString());
}

struct TEscapeCase
{
    const char* Name;
    const char* EntryName;
};

class ZipEscapeTest : public ::testing::TestWithParam<TEscapeCase>
{
};

TEST_P(ZipEscapeTest, EntryLeadingOutsideTheTargetIsNeverWritten)
{
    QTemporaryDir folder;
    const QString zip = folder.filePath(QStringLiteral("evil.zip"));
    WriteRawArchive(zip, {GetParam().EntryName});
    const QString target = folder.filePath(QStringLiteral("target/inner"));
    EXPECT_EQ(UnzipFile(zip, target, QStringLiteral("evil.txt"), true), QString());
    const QStringList outside =
        QDir(folder.path()).entryList({QStringLiteral("evil.txt")}, QDir::Files);
    EXPECT_TRUE(outside.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("target/evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/evil.txt")));
}

INSTANTIATE_TEST_SUITE_P(Names, ZipEscapeTest,
                         ::testing::Values(TEscapeCase{"ParentFolder", "../evil.txt"},
                                           TEscapeCase{"TwoLevelsUp", "a/../../../evil.txt"},
                                           TEscapeCase{"Absolute", "/evil.txt"},
                                           TEscapeCase{"Backslashes", "..\\..\\evil.txt"}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
