// What the base library can do only once this library's services are installed, as the program
// installs them at start-up.
#include "core/files/Files.h"
#include "core/paths/TPath.h"
#include "system/shell/TQuorTrash.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace
{
TEST(SystemServices, DeleteWithShellMovesTheFileToTheTrash)
{
    const QString work = TTestEnvironment::Home() + "/services";
    TTestEnvironment::RemoveTree(work);
    TTestEnvironment::RemoveTree(TQuorTrash::TrashDir());
    ASSERT_TRUE(QDir().mkpath(work));
    QFile file(work + "/me.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    EXPECT_TRUE(DeleteWithShell(work + "/me.txt", false));
    EXPECT_FALSE(QFile::exists(work + "/me.txt"));
    EXPECT_TRUE(QFile::exists(TQuorTrash::TrashDir() + "/files/me.txt"));
}

// The computer's own folder is a place of the shell's, so a path that starts with its name has
// that name as its drive part.
TEST(SystemServices, TheComputerFolderIsAPathsDrivePart)
{
    EXPECT_EQ(TPath::ExtractFullPathWithoutDrive(QStringLiteral("Computer/x")), "x");
}
} // namespace
