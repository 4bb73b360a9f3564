/*
 * Tests a file-backed registry store in which each root key is kept as one JSON file named after
 * the root inside TRegistryStore::Folder(). TRegistry opens keys by backslash paths below its
 * root, then reads and writes typed values and lists key and value names. The fixture empties that
 * folder before and after each test, so every test starts from an empty store and sees no files
 * from another test. The tests cover lookup in any case with the written case kept, type checks on
 * reads, read-only access, separate 32-bit and 64-bit views, and a damaged file that is left
 * untouched.
 */
#include "core/registry/TRegistry.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace
{
class RegistryStore : public ::testing::Test
{
protected:
    // Clearing the folder in SetUp as well removes files left by a run that stopped before
    // TearDown.
    void SetUp() override { TTestEnvironment::RemoveTree(TRegistryStore::Folder()); }
    void TearDown() override { TTestEnvironment::RemoveTree(TRegistryStore::Folder()); }
};

TEST_F(RegistryStore, NamesKeepTheirCaseAndAreFoundInAnyCase)
{
    {
        // The block ends the writer's lifetime before the reader is created, so the reads below
        // must come from the store and not from an object that still holds the key.
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(QStringLiteral("\\Software\\QUOR Software\\Remitra"), true));
        writer.WriteString(QStringLiteral("DataBase"), QStringLiteral("/data/legaro.db"));
        writer.WriteInteger(QStringLiteral("Starts"), -3);
    }
    TRegistry reader(KEY_READ);
    // The path differs from the written one only in letter case, and the value names below differ
    // the same way.
    ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\quor software\\REMITRA")));
    EXPECT_EQ(reader.ReadString(QStringLiteral("database")), QStringLiteral("/data/legaro.db"));
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("STARTS")), -3);
    // Value names come back spelled as they were written, not as they were looked up.
    EXPECT_EQ(reader.GetValueNames(),
              (QStringList{QStringLiteral("DataBase"), QStringLiteral("Starts")}));
    ASSERT_TRUE(reader.OpenKeyReadOnly(QStringLiteral("\\software")));
    // Listing subkeys of a key opened by its lowercase name gives the stored spelling.
    EXPECT_EQ(reader.GetKeyNames(), QStringList{QStringLiteral("QUOR Software")});
}

TEST_F(RegistryStore, TypesAreKept)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\T"), true));
    registry.WriteString(QStringLiteral("S"), QStringLiteral("12"));
    registry.WriteExpandString(QStringLiteral("E"), QStringLiteral("$HOME/x"));
    // The bytes include a zero and 0xff, so the check shows binary data passes through unchanged.
    registry.WriteBinaryData(QStringLiteral("B"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(registry.GetDataType(QStringLiteral("S")), rdString);
    EXPECT_EQ(registry.GetDataType(QStringLiteral("E")), rdExpandString);
    EXPECT_EQ(registry.ReadBinaryData(QStringLiteral("B")), QByteArray("\x00\x01\xff", 3));
    // A missing value gives rdUnknown, and ReadString on it returns an empty string, while reading
    // an existing value as the wrong type throws ERegistryException.
    EXPECT_EQ(registry.GetDataType(QStringLiteral("none")), rdUnknown);
    EXPECT_THROW(registry.ReadInteger(QStringLiteral("S")), ERegistryException);
    EXPECT_THROW(registry.ReadString(QStringLiteral("B")), ERegistryException);
    EXPECT_EQ(registry.ReadString(QStringLiteral("none")), QString());
}

TEST_F(RegistryStore, ReadOnlyKeyRefusesWrites)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\T"), true));
    // Reopening the same key read-only on the same object drops write access: WriteString throws,
    // while DeleteValue reports failure by returning false.
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\T")));
    EXPECT_THROW(registry.WriteString(QStringLiteral("S"), QStringLiteral("x")),
                 ERegistryException);
    EXPECT_FALSE(registry.DeleteValue(QStringLiteral("S")));
}

TEST_F(RegistryStore, ViewsSeparateOnlyRedirectedKeys)
{
    // Without KEY_WOW64_64KEY this object writes through the 32-bit view, so its HKLM SOFTWARE key
    // is seen by the 64-bit view under WOW6432Node, while HKLM SYSTEM is shared by both views.
    TRegistry view32(KEY_ALL_ACCESS);
    view32.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(view32.OpenKey(QStringLiteral("\\SOFTWARE\\Vendor"), true));
    ASSERT_TRUE(view32.OpenKey(QStringLiteral("\\SYSTEM\\Shared"), true));

    TRegistry view64(KEY_READ | KEY_WOW64_64KEY);
    view64.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(view64.KeyExists(QStringLiteral("\\SOFTWARE\\Vendor")));
    EXPECT_TRUE(view64.KeyExists(QStringLiteral("\\SOFTWARE\\WOW6432Node\\Vendor")));
    EXPECT_TRUE(view64.KeyExists(QStringLiteral("\\SYSTEM\\Shared")));
}

TEST_F(RegistryStore, OneReadableFilePerRootAndNoLeftovers)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\SYSTEM\\X"), true));
    // The non-ASCII character checks that the file still parses as JSON after a write.
    registry.WriteString(QStringLiteral("V"), QStringLiteral("ä"));
    const QStringList files = QDir(TRegistryStore::Folder()).entryList(QDir::Files);
    // Exactly one file remains, so the write leaves no temporary or backup file in the folder.
    EXPECT_EQ(files, QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.json")});
    QFile file(TRegistryStore::FileOfRoot(HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QJsonDocument::fromJson(file.readAll()).isNull());
    // X was created under SYSTEM, not directly under the root, so opening it without create fails.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\X"), false));
    TRegistry unknownRoot;
    // A root handle that is not one of the known roots cannot be opened, even with create set.
    unknownRoot.SetRootKey(0x12345678u);
    EXPECT_FALSE(unknownRoot.OpenKey(QStringLiteral("\\X"), true));
}

TEST_F(RegistryStore, DamagedFileIsNeitherReplacedNorRead)
{
    QDir().mkpath(TRegistryStore::Folder());
    // The JSON text stops in the middle of an object.
    const QByteArray damaged = "{\"name\": \"\", \"keys\": [ {\"name\": \"Software\"";
    {
        QFile file(TRegistryStore::FileOfRoot(HKEY_CURRENT_USER));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // While the file cannot be parsed, creating a key fails instead of starting a fresh tree, and
    // the key named in the cut-off text is not found.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\Software\\New"), true));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software")));

    QFile file(TRegistryStore::FileOfRoot(HKEY_CURRENT_USER));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the same bytes after the failed attempts.
    EXPECT_EQ(file.readAll(), damaged);
}
} // namespace
