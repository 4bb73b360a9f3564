/*
 * Checks that the drive enumerator reports only drives of the requested types, each once, with a
 * root path ending in a slash, and that the factory hands the computer special folder to it. The
 * drives are whatever the running machine has, so the tests check properties of each entry instead
 * of a fixed list.
 */
#include "system/enum/TDriveEnumerator.h"

#include "core/enum/THierarchicalEnumeratorFactory.h"
#include "system/shell/TQuorItemIdList.h"

#include <QSet>

#include <gtest/gtest.h>

namespace
{
struct DriveCase
{
    const char* name;
    TDriveTypes allowed;
};

class DriveEnumeratorTest : public ::testing::TestWithParam<DriveCase>
{
};

TEST_P(DriveEnumeratorTest, ReportsOnlyAllowedTypesAndNeverAMissingDrive)
{
    TDriveEnumerator drives(GetParam().allowed);
    QSet<QString> seen;
    while (drives.Next())
    {
        const TDriveType type = drives.GetDriveType();
        EXPECT_NE(type, dtNoRootDir) << drives.GetObjectName().toStdString();
        // An empty set of allowed types means no filter, so the type check is skipped for the
        // Every case.
        if (!GetParam().allowed.IsEmpty())
        {
            EXPECT_TRUE(GetParam().allowed.Contains(type)) << drives.GetObjectName().toStdString();
        }
        EXPECT_TRUE(drives.GetFullPath().endsWith(u'/'));
        // Each name may appear only once in one walk.
        EXPECT_FALSE(seen.contains(drives.GetObjectName()));
        seen.insert(drives.GetObjectName());
    }
}

INSTANTIATE_TEST_SUITE_P(Types, DriveEnumeratorTest,
                         ::testing::Values(DriveCase{"Every", {}}, DriveCase{"Fixed", {dtFixed}},
                                           DriveCase{"RemovableOrRemote", {dtRemovable, dtRemote}}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(DriveEnumeratorFactoryTest, TheComputerFolderIsWalkedByTheDriveEnumerator)
{
    const IItemIdListPtr computer = TQuorItemIdList::CreateForSpecialFolder(SF_DRIVES, true);
    ASSERT_NE(computer, nullptr);
    // Used as a path, the computer folder's in-folder display name is routed by the factory to the
    // drive enumerator.
    const IHierarchicalEnumeratorPtr drives = THierarchicalEnumeratorFactory::CreateForPath(
        computer->DisplayName(dnfInFolder), THierarchicalEnumeratorOptions::Empty());
    EXPECT_NE(std::dynamic_pointer_cast<TDriveEnumerator>(drives), nullptr);
}
} // namespace
