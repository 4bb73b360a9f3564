/*
 * Tests how the list of recent imports is drawn from stored import settings. A type with no stored
 * import starts from that type's defaults, and without a type the newest stored import of any type
 * is taken. Stored imports whose file was deleted drop out of the lists. StoreImport writes a
 * small CSV file and stores its settings as XML, keyed by file type and path, so the lists see it
 * as a real earlier import.
 */
#include "files/import/TRecentImports.h"

#include "files/import/IImportSettings.h"
#include "files/import/TImportLib.h"
#include "payments/storage/TStorageDB.h"
#include "tests/files/import/TransactionImportTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace
{
class RecentImportsTest : public TTransactionImportTest
{
protected:
    // Stores import settings for a file the way an import does.
    QString StoreImport(int pFileType, const QString& pName)
    {
        // The file has to exist on disk, because an entry whose file is gone leaves the lists.
        const QString path = WriteFile(pName, "Name;IBAN;Betrag\r\n");
        auto settings = Settings(pFileType, path);
        TStorageDB::GetInstance()->InsertOrUpdateImportSettings(
            TImportLib::GetXMLStringForImportSettings(*settings), TFileType(pFileType), path);
        return path;
    }
};

TEST_F(RecentImportsTest, WithoutAStoredImportATypeStartsWithDefaultsOfThatType)
{
    StoreImport(ftFile, QStringLiteral("liste.csv"));
    UseAccount(QStringLiteral("Ohne Lastschriften"));
    // Only an ftFile import is stored, so the ftSEPA settings come with an empty path but with the
    // current account selected.
    const auto settings = TRecentImports::LatestSettings(ftSEPA);
    EXPECT_EQ(ftSEPA, settings->GetFileType());
    EXPECT_TRUE(settings->GetFilePath().isEmpty());
    EXPECT_EQ(QStringLiteral("Ohne Lastschriften"), settings->GetSelectedAccount());
    // Without a type the newest stored import of any type is taken, into the current account.
    const auto latest = TRecentImports::LatestSettings(std::nullopt);
    EXPECT_TRUE(latest->GetFilePath().endsWith(QStringLiteral("liste.csv")));
    EXPECT_EQ(QStringLiteral("Ohne Lastschriften"), latest->GetSelectedAccount());
}

TEST_F(RecentImportsTest, AnImportWhoseFileWasDeletedLeavesTheLists)
{
    const QString kept = StoreImport(ftFile, QStringLiteral("bleibt.csv"));
    const QString gone = StoreImport(ftFile, QStringLiteral("weg.csv"));
    // Both entries are listed while both files exist.
    ASSERT_EQ(2, TRecentImports::Entries(ftFile).size());
    ASSERT_TRUE(QFile::remove(gone));

    // After the deletion only the kept file remains, and an unknown path yields no settings at
    // all.
    const QList<TRecentImports::TEntry> entries = TRecentImports::Entries(std::nullopt);
    ASSERT_EQ(1, entries.size());
    EXPECT_EQ(kept, entries[0].Source);
    EXPECT_TRUE(TRecentImports::Entries(ftDTA).isEmpty());
    ASSERT_TRUE(TRecentImports::SettingsForSource(kept));
    EXPECT_EQ(kept, TRecentImports::SettingsForSource(kept)->GetFilePath());
    EXPECT_FALSE(TRecentImports::SettingsForSource(QStringLiteral("/nirgends.csv")));
}
} // namespace
