#include "core/paths/TMountTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The kernel's table reports a size of 0; reading it by size once gave an empty table, which made
// "/" look like an ordinary folder to the drive-root guards.
TEST(TMountTable, KernelTableHoldsTheRoot)
{
    TMountTable::SetSourceFile(QString());
    const QList<TMountEntry> entries = TMountTable::Entries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const TMountEntry& e) { return e.fMountPoint == u"/"; }));
    EXPECT_EQ(TMountTable::MountOf(QStringLiteral("/usr")).fMountPoint.isEmpty(), false);
}
} // namespace
