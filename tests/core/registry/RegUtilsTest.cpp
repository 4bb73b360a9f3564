/*
 * Tests TRegUtils and TQuorRegIniFile against the registry kept in TRegistryStore::Folder(), which
 * the fixture deletes before and after each test. The helpers open a TRegistry with or without
 * KEY_WOW64_64KEY to write or check a single view. This lets the tests see whether TRegUtils falls
 * back to the other view when reading, and whether its writes and deletes reach both views.
 * Further tests cover how GetKeyValue reads each stored type, booleans and defaults, a type
 * mismatch, HasAccess and the ini-file wrapper. TRegUtils paths have no leading backslash and end
 * in the value name unless the name is passed apart; the TRegistry calls here take a leading
 * backslash.
 */
#include "core/registry/TRegUtils.h"

#include "core/registry/TQuorRegIniFile.h"
#include "core/registry/TRegistry.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{
// Every test starts from an empty registry in the temporary home.
class RegUtilsTest : public ::testing::Test
{
protected:
    // Deleting the folder before as well as after keeps a test from seeing keys left by one that
    // was aborted.
    void SetUp() override { TTestEnvironment::RemoveTree(TRegistryStore::Folder()); }
    void TearDown() override { TTestEnvironment::RemoveTree(TRegistryStore::Folder()); }

    // Writes a string straight into one view, as an installation of that bitness would.
    static void WriteInView(HKEY pRoot, bool p64Bit, const QString& pKey, const QString& pName,
                            const QString& pValue)
    {
        // p64Bit adds KEY_WOW64_64KEY; without it the helper reaches the view the tests call
        // 32-bit.
        TRegistry registry(KEY_ALL_ACCESS | (p64Bit ? KEY_WOW64_64KEY : 0));
        registry.SetRootKey(pRoot);
        // The second argument creates the key when it is missing. A failed assertion returns only
        // from this helper.
        ASSERT_TRUE(registry.OpenKey(pKey, true));
        registry.WriteString(pName, pValue);
    }
    static bool ExistsInView(HKEY pRoot, bool p64Bit, const QString& pKey, const QString& pName)
    {
        TRegistry registry(KEY_READ | (p64Bit ? KEY_WOW64_64KEY : 0));
        registry.SetRootKey(pRoot);
        // Opening read-only does not create the key, and a missing key gives false.
        return registry.OpenKeyReadOnly(pKey) && registry.ValueExists(pName);
    }
};

TEST_F(RegUtilsTest, ValueOfA32BitInstallationIsFoundBySecondView)
{
    const QString key = QStringLiteral("\\SOFTWARE\\Vendor\\Tool");
    WriteInView(HKEY_LOCAL_MACHINE, false, key, QStringLiteral("Path"), QStringLiteral("/opt/32"));
    // Only the 32-bit view holds the value, so GetKeyString finds it through its second lookup.
    EXPECT_EQ(
        TRegUtils::GetKeyString(QStringLiteral("SOFTWARE\\Vendor\\Tool\\Path"), HKEY_LOCAL_MACHINE),
        QStringLiteral("/opt/32"));

    WriteInView(HKEY_LOCAL_MACHINE, true, key, QStringLiteral("Path"), QStringLiteral("/opt/64"));
    // Once the 64-bit view holds a value too, that one is returned, and the path matches without
    // case.
    EXPECT_EQ(
        TRegUtils::GetKeyString(QStringLiteral("software\\vendor\\tool\\PATH"), HKEY_LOCAL_MACHINE),
        QStringLiteral("/opt/64"));
}

TEST_F(RegUtilsTest, WritesBelowSoftwareReachBothViewsOnlyThere)
{
    // Below SOFTWARE in HKEY_LOCAL_MACHINE, one call writes both views.
    TRegUtils::SetKeyString(QStringLiteral("SOFTWARE\\Vendor"), QStringLiteral("Name"),
                            QStringLiteral("x"), HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(ExistsInView(HKEY_LOCAL_MACHINE, true, QStringLiteral("\\SOFTWARE\\Vendor"),
                             QStringLiteral("Name")));
    EXPECT_TRUE(ExistsInView(HKEY_LOCAL_MACHINE, false, QStringLiteral("\\SOFTWARE\\Vendor"),
                             QStringLiteral("Name")));

    TRegUtils::SetKeyString(QStringLiteral("Software\\Vendor"), QStringLiteral("Name"),
                            QStringLiteral("x"), HKEY_CURRENT_USER);
    // Under HKEY_CURRENT_USER, Software holds exactly one sub key, Vendor, so the write added no
    // other key beside it.
    TRegistry registry(KEY_READ | KEY_WOW64_64KEY);
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software")));
    EXPECT_EQ(registry.GetKeyNames(), QStringList{QStringLiteral("Vendor")});
}

TEST_F(RegUtilsTest, DeletesReachBothViews)
{
    // The last path part, Name, is the value name under SOFTWARE\Vendor.
    TRegUtils::SetKeyString(QStringLiteral("SOFTWARE\\Vendor\\Name"), QStringLiteral("x"),
                            HKEY_LOCAL_MACHINE);
    // Removes Name, while SOFTWARE\Vendor stays.
    TRegUtils::DeleteKey(QStringLiteral("SOFTWARE\\Vendor\\Name"), HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(
        TRegUtils::GetKeyExists(QStringLiteral("SOFTWARE\\Vendor\\Name"), HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(TRegUtils::GetKeyExists(QStringLiteral("SOFTWARE\\Vendor"), HKEY_LOCAL_MACHINE));
    // DeleteHive removes the key itself; the check in the 32-bit view shows that the delete
    // reached both views.
    TRegUtils::DeleteHive(QStringLiteral("SOFTWARE\\Vendor"), HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(
        ExistsInView(HKEY_LOCAL_MACHINE, false, QStringLiteral("\\SOFTWARE\\Vendor"), QString()));
    EXPECT_FALSE(TRegUtils::GetKeyExists(QStringLiteral("SOFTWARE\\Vendor"), HKEY_LOCAL_MACHINE));
}

TEST_F(RegUtilsTest, DeleteHiveIfEmptyKeepsAKeyWithContent)
{
    TRegUtils::SetKeyValue(QStringLiteral("Software\\Full\\Count"), 3, HKEY_CURRENT_USER);
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // A key with neither values nor sub keys.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Empty"), true));

    // Full keeps its Count value and survives, while Empty is removed.
    TRegUtils::DeleteHiveIfEmpty(QStringLiteral("Software\\Full"), HKEY_CURRENT_USER);
    TRegUtils::DeleteHiveIfEmpty(QStringLiteral("Software\\Empty"), HKEY_CURRENT_USER);
    EXPECT_TRUE(TRegUtils::GetKeyExists(QStringLiteral("Software\\Full"), HKEY_CURRENT_USER));
    EXPECT_FALSE(TRegUtils::GetKeyExists(QStringLiteral("Software\\Empty"), HKEY_CURRENT_USER));
}

struct ValueCase
{
    const char* name;
    // How the value is stored: "s:" text, "i:" integer, "b:" hex bytes, "" none.
    const char* stored;
    // The result expected from GetKeyValue, which is called with the default -7.
    int expected;
};

class GetKeyValueCases : public RegUtilsTest, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(GetKeyValueCases, ReadsAnyStoredType)
{
    const ValueCase& tc = GetParam();
    const QString stored = QString::fromUtf8(tc.stored);
    // Each case writes value V in the 64-bit view of HKEY_CURRENT_USER, or nothing when the stored
    // field is empty.
    TRegistry registry(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Test"), true));
    if (stored.startsWith(u"s:"))
        registry.WriteString(QStringLiteral("V"), stored.mid(2));
    else if (stored.startsWith(u"i:"))
        registry.WriteInteger(QStringLiteral("V"), stored.mid(2).toInt());
    else if (stored.startsWith(u"b:"))
        registry.WriteBinaryData(QStringLiteral("V"),
                                 QByteArray::fromHex(stored.mid(2).toLatin1()));
    // The default -7 differs from every stored value, so a case that expects it shows the default
    // was used.
    EXPECT_EQ(TRegUtils::GetKeyValue(QStringLiteral("Software\\Test\\V"), -7, HKEY_CURRENT_USER),
              tc.expected);
}

// Text that is not a number gives 0, while empty text and a missing value give the default. Binary
// data is read from its first four bytes in little-endian order: 02 01 00 00 gives 2 + 1 × 256 =
// 258, and the fifth byte is ignored. A single byte 05 gives 5.
INSTANTIATE_TEST_SUITE_P(Cases, GetKeyValueCases,
                         ::testing::Values(ValueCase{"Integer", "i:12", 12},
                                           ValueCase{"NumericText", "s:42", 42},
                                           ValueCase{"OtherText", "s:abc", 0},
                                           ValueCase{"EmptyText", "s:", -7},
                                           ValueCase{"Missing", "", -7},
                                           ValueCase{"BinaryFirstFourBytes", "b:0201000009", 258},
                                           ValueCase{"ShortBinary", "b:05", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegUtilsTest, BooleansAndDefaults)
{
    // A missing value reads as false.
    EXPECT_FALSE(TRegUtils::GetKeyBool(QStringLiteral("Software\\Q\\On"), HKEY_CURRENT_USER));
    TRegUtils::SetKeyBool(QStringLiteral("Software\\Q\\On"), true, HKEY_CURRENT_USER);
    EXPECT_TRUE(TRegUtils::GetKeyBool(QStringLiteral("Software\\Q\\On"), HKEY_CURRENT_USER));
    // The value name and the default are passed apart from the key, and a missing value gives the
    // default.
    EXPECT_EQ(TRegUtils::GetKeyString(QStringLiteral("Software\\Q"), QStringLiteral("Missing"),
                                      QStringLiteral("fallback"), HKEY_CURRENT_USER),
              QStringLiteral("fallback"));
    // With a server name as the last argument, the call here also returns the default.
    EXPECT_EQ(TRegUtils::GetKeyString(QStringLiteral("Software\\Q"), QStringLiteral("x"),
                                      QStringLiteral("fallback"), HKEY_CURRENT_USER,
                                      QStringLiteral("//server")),
              QStringLiteral("fallback"));
}

TEST_F(RegUtilsTest, GetKeyStringOfAnotherTypeRaises)
{
    TRegUtils::SetKeyValue(QStringLiteral("Software\\Q\\Number"), 5, HKEY_CURRENT_USER);
    // An integer value is not converted to text; GetKeyString throws instead.
    EXPECT_THROW(TRegUtils::GetKeyString(QStringLiteral("Software\\Q\\Number"), HKEY_CURRENT_USER),
                 ERegistryException);
}

TEST_F(RegUtilsTest, HasAccessDoesNotCreate)
{
    // A missing key gives false, and the check does not create it.
    EXPECT_FALSE(
        TRegUtils::HasAccess(QStringLiteral("\\Software\\New"), KEY_READ, HKEY_CURRENT_USER));
    EXPECT_FALSE(TRegUtils::GetKeyExists(QStringLiteral("Software\\New"), HKEY_CURRENT_USER));
    TRegUtils::SetKeyValue(QStringLiteral("Software\\New\\X"), 1, HKEY_CURRENT_USER);
    // The path is accepted without a leading backslash as well.
    EXPECT_TRUE(TRegUtils::HasAccess(QStringLiteral("Software\\New"), KEY_READ, HKEY_CURRENT_USER));
}

TEST_F(RegUtilsTest, IniFileFloatsAndSections)
{
    TQuorRegIniFile ini(QStringLiteral("Software\\QUOR Software\\Remitra"));
    const QString before = ini.CurrentPath();
    // A missing value gives the default.
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("Window"), QStringLiteral("Scale"), 1.5), 1.5);
    ini.WriteFloat(QStringLiteral("Window"), QStringLiteral("Scale"), 0.1);
    ini.WriteString(QStringLiteral("Window"), QStringLiteral("Title"), QStringLiteral("x"));
    // Section and name match without case, and the written 0.1 comes back exactly.
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("window"), QStringLiteral("scale"), 1.5), 0.1);

    QStringList names{QStringLiteral("stale")};
    // ReadSection replaces the list's contents, here "stale", with the value names of the section.
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("Window"), names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Scale"), QStringLiteral("Title")}));
    // A missing section gives false.
    EXPECT_FALSE(ini.ReadSection(QStringLiteral("Nothing"), names));
    // None of the calls changes the current path of the ini file.
    EXPECT_EQ(ini.CurrentPath(), before);
}
} // namespace
