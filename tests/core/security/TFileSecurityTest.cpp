/*
 * Checks TFileSecurity on real files in a temporary directory, where rights in the Windows-style
 * flags of AccessFlags are mapped onto POSIX modes and ACL entries. Results are read back through
 * getfacl, stat and the class's own text form; tests that need getfacl or the account "nobody" are
 * skipped when these are missing. The second fixture works on TAccessControlList objects in memory
 * to check their text and merging, and the last test checks how TConsolidatedAccessControlRight
 * derives its element type.
 */
#include "core/security/TFileSecurity.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileCopy.h"
#include "core/security/TUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace AccessFlags;

namespace
{
// The ACL as getfacl prints it, without comments; empty when getfacl is missing.
QStringList GetFacl(const QString& pPath)
{
    // getfacl runs with "--omit-header" and "--absolute-names" so that only entry lines remain to
    // compare.
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"),
                  {QStringLiteral("--omit-header"), QStringLiteral("--absolute-names"), pPath});
    // waitForFinished(-1) waits without a timeout and returns false when the process could not
    // run, which gives the empty list.
    if (!getfacl.waitForFinished(-1))
        return {};
    const QString output = QString::fromLocal8Bit(getfacl.readAllStandardOutput());
    QStringList lines;
    // Lines starting with '#' are comments and are skipped; the rest are trimmed so that the tests
    // can match entries like "other::rwx" exactly.
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'#'))
            lines.append(line.trimmed());
    return lines;
}

class TFileSecurityTest : public ::testing::Test
{
protected:
    // umask 022 fixes the mode of newly made files, so the mode checks do not depend on the
    // caller's environment.
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        ::umask(022);
    }

    // Creates any missing parent folders, writes one byte and returns the absolute path; the file
    // is closed when the QFile goes out of scope.
    QString MakeFile(const QString& pRelative)
    {
        const QString path = fFolder.filePath(pRelative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    // The temporary directory and everything in it are removed when the fixture is destroyed.
    QTemporaryDir fFolder;
};

TEST_F(TFileSecurityTest, EveryoneReadWriteReachesTheFolderAndItsDirectChildrenOnly)
{
    if (QStandardPaths::findExecutable(QStringLiteral("getfacl")).isEmpty())
        GTEST_SKIP() << "getfacl (Debian package acl) is not installed";
    const QString root = fFolder.filePath(QStringLiteral("share"));
    const QString file = MakeFile(QStringLiteral("share/a.txt"));
    const QString sub = fFolder.filePath(QStringLiteral("share/sub"));
    const QString deep = MakeFile(QStringLiteral("share/sub/deep.txt"));
    // Taken before the change so that the last getfacl check can show the grandchild's ACL stays
    // exactly as it was.
    const QStringList deepBefore = GetFacl(deep);

    ASSERT_TRUE(TFileSecurity::SetEveryoneRWEDAccessToFileOrFolder(root, true, true));
    // Twice: the entry of Everyone is replaced, not added to.
    ASSERT_TRUE(TFileSecurity::SetEveryoneRWEDAccessToFileOrFolder(root, true, true));

    const QStringList folder = GetFacl(root);
    // The default entry on a folder is what items created in it later inherit.
    EXPECT_TRUE(folder.contains(QStringLiteral("other::rwx"))) << folder.join(u' ').toStdString();
    EXPECT_TRUE(folder.contains(QStringLiteral("default:other::rwx")))
        << folder.join(u' ').toStdString();
    const QStringList child = GetFacl(file);
    // A data file does not become a program.
    EXPECT_TRUE(child.contains(QStringLiteral("other::rw-"))) << child.join(u' ').toStdString();
    const QStringList subFolder = GetFacl(sub);
    EXPECT_TRUE(subFolder.contains(QStringLiteral("other::rwx")));
    EXPECT_TRUE(subFolder.contains(QStringLiteral("default:other::rwx")));
    // Only the folder and its direct children change; a file two levels down keeps its previous
    // ACL.
    EXPECT_EQ(GetFacl(deep), deepBefore);

    // Counting Everyone entries in the class's own list confirms that the second call did not add
    // a duplicate.
    TFileSecurity security(root);
    int everyone = 0;
    for (int i = 0; i < security.AccessControlList().Count(); ++i)
        everyone += security.AccessControlList().Items(i)->Sid().IsEveryone();
    EXPECT_EQ(everyone, 1);
}

TEST_F(TFileSecurityTest, FileListReadsAsElementsWithNames)
{
    const QString file = MakeFile(QStringLiteral("plain.txt"));
    // Mode 0640 gives owner read and write, group read and others nothing, so the text below has
    // no entry for the others.
    ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0640), 0);
    TFileSecurity security(file);
    EXPECT_EQ(security.OwnerSID(), TSid::User(::geteuid()));
    EXPECT_EQ(security.Owner(), TUser::GetLoggedOnUser());
    const QString owner = TUser::GetLoggedOnUser();
    // Owner read and write, the group read, nobody else anything.
    EXPECT_EQ(security.ToString(aiAll, QStringLiteral("|")),
              QStringLiteral("@%1: +r|%2: +r+w|").arg(security.Group(), owner));
}

TEST_F(TFileSecurityTest, NamedUserGetsItsOwnEntry)
{
    if (!::getpwnam("nobody"))
        GTEST_SKIP() << "no account nobody";
    const QString file = MakeFile(QStringLiteral("shared.txt"));
    ASSERT_TRUE(TFileSecurity::SetUserAccessRights(file, cFileGenericRead | cFileGenericWrite,
                                                   QStringLiteral("nobody")));
    if (!QStandardPaths::findExecutable(QStringLiteral("getfacl")).isEmpty())
    {
        // A named account gets its own ACL entry, which getfacl shows as "user:nobody:rw-".
        EXPECT_TRUE(GetFacl(file).contains(QStringLiteral("user:nobody:rw-")));
    }
    EXPECT_TRUE(TFileSecurity::GetPermissions(file).contains(QStringLiteral("nobody: +r+w")));
    // An account name that cannot be resolved raises EOSError instead of returning false.
    EXPECT_THROW(TFileSecurity::SetUserAccessRights(file, cFileGenericRead,
                                                    QStringLiteral("no-such-account-here")),
                 EOSError);
}

TEST_F(TFileSecurityTest, EmptyListGivesEveryoneAccessWithoutMakingPrograms)
{
    const QString file = MakeFile(QStringLiteral("open.txt"));
    TFileSecurity security(file);
    // An empty but applied list is expected to give read and write to everyone without execute,
    // that is mode 0666.
    security.AccessControlList().Clear();
    security.ApplyAccessControlList();
    struct stat info = {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode_t(0666));
}

TEST_F(TFileSecurityTest, CopyWithSecurityCarriesTheNamedEntries)
{
    if (!::getpwnam("nobody"))
        GTEST_SKIP() << "no account nobody";
    const QString source = MakeFile(QStringLiteral("source.txt"));
    ASSERT_TRUE(
        TFileSecurity::SetUserAccessRights(source, cFileGenericRead, QStringLiteral("nobody")));
    const QString copy = fFolder.filePath(QStringLiteral("copies/copy.txt"));
    // The return value 0 means success; the "copies" folder is not created by the test beforehand.
    ASSERT_EQ(CopyFile(source, copy, true, true), 0u);
    EXPECT_EQ(TFileSecurity::GetPermissions(copy), TFileSecurity::GetPermissions(source));

    const QString moved = fFolder.filePath(QStringLiteral("moved.txt"));
    int removed = 0;
    // The text is read before the move, because the copy no longer exists at its old path after
    // it.
    const QString expected = TFileSecurity::GetPermissions(copy);
    MoveFileWithOptions(copy, moved, 0, false, true, ltNone, false, removed, true, false);
    EXPECT_EQ(TFileSecurity::GetPermissions(moved), expected);
}

TEST_F(TFileSecurityTest, FolderMadeLikeATemplateTakesItsList)
{
    if (!::getpwnam("nobody"))
        GTEST_SKIP() << "no account nobody";
    const QString templateFolder = fFolder.filePath(QStringLiteral("template/inner"));
    ASSERT_TRUE(QDir().mkpath(templateFolder));
    ASSERT_TRUE(TFileSecurity::SetUserAccessRights(templateFolder, cFileGenericRead,
                                                   QStringLiteral("nobody")));
    const QString made = fFolder.filePath(QStringLiteral("made/inner"));
    // Neither "made" nor "made/inner" exists beforehand; the new folder must take the template's
    // list, including the entry for "nobody".
    ASSERT_EQ(CreateFolderLike(made, templateFolder), 0u);
    EXPECT_EQ(TFileSecurity::GetPermissions(made), TFileSecurity::GetPermissions(templateFolder));
    EXPECT_TRUE(TFileSecurity::GetPermissions(made).contains(QStringLiteral("nobody:")));
}

TEST_F(TFileSecurityTest, MergeWithoutSourcesRaises)
{
    const QString file = MakeFile(QStringLiteral("target.txt"));
    // Merging needs at least one source path; an empty list raises EInvalidArgumentValue.
    EXPECT_THROW(TFileSecurity::MergePermissions(file, QStringList()), EInvalidArgumentValue);
}

// Lists in memory, named through the accounts root (uid 0) and the world.
class AccessListTextTest : public ::testing::Test
{
protected:
    // Starts without a list present, which the first test shows is shown as full access for
    // everyone.
    TAccessControlList fList;
    const TSid fRoot = TSid::User(0);
};

TEST_F(AccessListTextTest, NoListAndEmptyList)
{
    EXPECT_EQ(fList.ToString(), QStringLiteral("Everyone: full"));
    fList.SetPresent(true);
    // Once marked present, an empty list means no access for anyone, shown as every right removed.
    EXPECT_EQ(fList.ToString(), QStringLiteral("Everyone: -r-w-x"));
}

TEST_F(AccessListTextTest, DeniedThenEffectiveRights)
{
    fList.SetPresent(true);
    fList.Add(0, fRoot, cFileReadData | cFileExecute, aetAccessAllowed);
    fList.Add(0, fRoot, cFileWriteData, aetAccessDenied);
    fList.Add(0, TSid::Everyone(), cFileAllAccess, aetAccessAllowed);
    // A user with only generic rights is left out of the text, and Everyone is listed first even
    // though it was added after root.
    fList.Add(0, TSid::User(3999998), cGenericRead, aetAccessAllowed); // generic rights: not shown
    EXPECT_EQ(fList.ToString(aiAll, QStringLiteral("; ")),
              QStringLiteral("Everyone: full; root: -w+r+x; "));
    // None of these elements counts as inherited, so asking for inherited entries only gives an
    // empty text.
    EXPECT_EQ(fList.ToString(aiInheritedOnly), QString());
}

TEST_F(AccessListTextTest, MergeReplacesHigherAndCombinesDifferentRights)
{
    fList.SetPresent(true);
    fList.Add(0, fRoot, cFileReadData, aetAccessAllowed);
    fList.Add(0, TSid::Everyone(), cFileReadData, aetAccessAllowed);
    // The foreign list is never marked present; only its elements take part in the merge.
    TAccessControlList foreign;
    foreign.Add(0, fRoot, cFileReadData | cFileWriteData, aetAccessAllowed);
    foreign.Add(0, TSid::Everyone(), cFileExecute, aetAccessAllowed);
    foreign.Add(0, TSid::Everyone(), cFileReadData, aetAccessDenied);
    fList.MergeInto(foreign);
    // root: the foreign element grants more and replaces the own one; Everyone: execute joins
    // read, and allowing wins over the foreign denial of read.
    EXPECT_EQ(fList.ToString(aiAll, QStringLiteral(";")),
              QStringLiteral("Everyone: +r+x;root: +r+w;"));
}

TEST(TConsolidatedAccessControlRight, BothKindsOfRightsHaveNoType)
{
    // The braces are wrapped in parentheses so that the comma in the initializer does not split
    // the macro arguments; the fields are read as allowed and denied rights, and exactly one of
    // them being nonzero decides the type.
    EXPECT_EQ((TConsolidatedAccessControlRight{1, 0}.AccessElementType()), aetAccessAllowed);
    EXPECT_EQ((TConsolidatedAccessControlRight{0, 1}.AccessElementType()), aetAccessDenied);
    // With both allowed and denied rights set the element has no single type, and asking for it
    // raises EInvalidOperation.
    EXPECT_THROW((TConsolidatedAccessControlRight{1, 1}.AccessElementType()), EInvalidOperation);
}
} // namespace
