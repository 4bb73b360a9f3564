/*
 * Tests the account layer that maps Unix users and groups to Windows-style security identifiers,
 * looks up groups and account details, and lets a superuser thread act as another account. The
 * parameterized identifier cases pin how text is parsed and printed back. The TUserTest fixture
 * clears the lookup caches before each test, and logs off and clears them again after it, so a
 * cached name or an open logon cannot carry over into the next test. Logon tests derive from it,
 * skip unless run as the superuser, and check passwords against the PAM service object the fixture
 * creates in a temporary folder. The TPrivilege tests cover unknown privilege names, the limit on
 * repeated backup-privilege requests and account-right changes.
 */
#include "core/security/TPrivilege.h"
#include "core/security/TUser.h"

#include "core/enum/TFileSystemEnumerator.h"
#include "core/errors/Exceptions.h"
#include "core/utils/TSystem.h"
#include "tests/support/PamServiceStandIn.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One row of the identifier table: the text to parse, whether it must give a valid identifier, and
// the text it must print back.
struct TSidTextCase
{
    // Becomes the generated test's name through the lambda at the end of the instantiation, so
    // each row needs a distinct name made of letters only.
    const char* name;
    QString text;
    bool valid;
    // Empty for every invalid row, so an invalid identifier prints as an empty string.
    QString canonical;
};

class SidTextTest : public ::testing::TestWithParam<TSidTextCase>
{
};

// Parses the text and prints it again, so each row checks both directions; "LowerCasePrefix" shows
// that printing upper-cases the leading letter.
TEST_P(SidTextTest, ParsesAndPrints)
{
    const TSid sid = TSid::FromString(GetParam().text);
    EXPECT_EQ(sid.IsValid(), GetParam().valid);
    EXPECT_EQ(TSID2Username::GetSidAsString(sid), GetParam().canonical);
}

// Rows: the S-1-22-1 form carries the Unix user id as its last number (1000 here), a lower-case
// "s" is accepted, revision 2 is refused, and a non-numeric part or a plain account name gives an
// invalid identifier.
INSTANTIATE_TEST_SUITE_P(
    TSid, SidTextTest,
    ::testing::Values(TSidTextCase{"UnixUser", "S-1-22-1-1000", true, "S-1-22-1-1000"},
                      TSidTextCase{"Everyone", "S-1-1-0", true, "S-1-1-0"},
                      TSidTextCase{"LowerCasePrefix", "s-1-5-32-544", true, "S-1-5-32-544"},
                      // Sub-authorities above 2,147,483,647 stay positive.
                      TSidTextCase{"LargeSubAuthority",
                                   "S-1-5-21-3623811015-3361044348-30300820-1013", true,
                                   "S-1-5-21-3623811015-3361044348-30300820-1013"},
                      TSidTextCase{"WrongRevision", "S-2-5-32", false, ""},
                      TSidTextCase{"NotANumber", "S-1-5-x", false, ""},
                      TSidTextCase{"Name", "root", false, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

class TUserTest : public ::testing::Test
{
protected:
    // Starts each test with empty caches, so lookups go to the system and not to names left by an
    // earlier test.
    void SetUp() override { TUser::ClearCaches(); }
    void TearDown() override
    {
        // Runs even after a failed assertion, so a logon left open by a test ends before the
        // caches are cleared.
        TUser::LogOff();
        TUser::ClearCaches();
    }
};

TEST_F(TUserTest, AccountsAndGroupsHaveSambaIdentifiers)
{
    TSid sid;
    // root has user id 0, so its identifier ends in 0: S-1-22-1-0.
    ASSERT_TRUE(GetSidFromUserName(sid, QStringLiteral("root")));
    EXPECT_EQ(sid.ToString(), QStringLiteral("S-1-22-1-0"));
    EXPECT_EQ(TSID2Username::GetUserNameFromSystem(sid), QStringLiteral("root"));

    // Checked only where a group "nogroup" exists and no user has that name, so the name can only
    // resolve to the group identifier built from the group id.
    const group* nogroup = ::getgrnam("nogroup");
    if (nogroup && !::getpwnam("nogroup"))
    {
        ASSERT_TRUE(GetSidFromUserName(sid, QStringLiteral("nogroup")));
        EXPECT_EQ(sid, TSid::Group(nogroup->gr_gid));
        // After the forward lookup, the group identifier maps back to the group's name.
        EXPECT_EQ(TSID2Username::GetUserNameFromCache(sid), QStringLiteral("nogroup"));
    }
    ASSERT_TRUE(GetSidFromUserName(sid, QStringLiteral("Everyone")));
    EXPECT_EQ(sid.ToString(), QStringLiteral("S-1-1-0"));
    // A text already in identifier form is accepted as it stands, without an account lookup.
    ASSERT_TRUE(GetSidFromUserName(sid, QStringLiteral("S-1-5-32-544")));
    EXPECT_EQ(sid.ToString(), QStringLiteral("S-1-5-32-544"));
    // A failed lookup leaves the output identifier invalid rather than keeping the earlier group
    // or Everyone value; the text variant gives an empty string.
    EXPECT_FALSE(GetSidFromUserName(sid, QStringLiteral("no-such-account-here")));
    EXPECT_FALSE(sid.IsValid());
    EXPECT_EQ(TSID2Username::GetSidAsStringFromUsername(QStringLiteral("no-such-account-here")),
              QString());
}

// Uses an id that no account is expected to have: the name lookup falls back to the identifier's
// own text and sets the last error to 1332.
TEST_F(TUserTest, IdentifierWithoutAccountGivesItsTextAndError1332)
{
    const TSid unknown = TSid::User(3999999);
    EXPECT_EQ(TSID2Username::GetUserNameFromCache(unknown), QStringLiteral("S-1-22-1-3999999"));
    EXPECT_EQ(TUser::LastError(), 1332u);
    // Cached with its text, so the reverse lookup finds it too.
    EXPECT_EQ(TSID2Username::GetSidForUserNameFromCache(QStringLiteral("S-1-22-1-3999999")),
              unknown);
}

TEST_F(TUserTest, GroupsOfAnAccount)
{
    // Pre-filled so that any change to the list is visible.
    QStringList groups{QStringLiteral("unchanged")};
    TUser::GetAllGroups(QStringLiteral("root"), groups);
    EXPECT_TRUE(groups.contains(QStringLiteral("root")));
    EXPECT_TRUE(TUser::IsInGroup(QStringLiteral("root"), QStringLiteral("ro*")));
    EXPECT_FALSE(TUser::IsInGroup(QStringLiteral("root"), QStringLiteral("no-such-group")));
    EXPECT_TRUE(TUser::IsInGroup(QStringLiteral("root"),
                                 QStringList{QStringLiteral("x"), QStringLiteral("r??t")}));

    // An account qualified with this computer's name is a local one of the other platform.
    QStringList local{QStringLiteral("unchanged")};
    // With this computer's name and a backslash in front, the call leaves the list exactly as it
    // was, neither cleared nor filled.
    TUser::GetAllGroups(TSystem::GetComputerName() + QStringLiteral("\\root"), local);
    EXPECT_EQ(local, QStringList{QStringLiteral("unchanged")});
}

TEST_F(TUserTest, UserInformationAndNames)
{
    TUserInfoRecord info;
    // The info lookup reports false for an unknown account instead of throwing.
    EXPECT_FALSE(TUser::GetUserInfoFromSystem(QStringLiteral("no-such-account-here"), info));
    EXPECT_TRUE(TUser::GetUserInfoFromSystem(QStringLiteral("root"), info));
    EXPECT_FALSE(TUser::GetUserFullName(QStringLiteral("root")).isEmpty());
    // For an unknown account the full name falls back to the name that was passed in.
    EXPECT_EQ(TUser::GetUserFullName(QStringLiteral("no-such-account-here")),
              QStringLiteral("no-such-account-here"));
    // The value 7 of TExtendedUserInfo is refused with EInvalidArgumentValue.
    EXPECT_THROW(TUser::GetUserExtendedInfo(QStringLiteral("root"), TExtendedUserInfo(7)),
                 EInvalidArgumentValue);
    // The check ignores the case of the "S" and needs no parts after "S-1-5".
    EXPECT_TRUE(TUser::IsSID(QStringLiteral("s-1-5")));
    EXPECT_FALSE(TUser::IsSID(QStringLiteral("root")));
    // Without a logon the reported user is the one of the process's effective user id.
    EXPECT_EQ(TUser::GetLoggedOnUser(), QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
}

TEST_F(TUserTest, LogOnWithoutSuppliedAccountIsAnInvalidHandle)
{
    // With no account supplied, LogOn(false) has nothing to take on and returns 6.
    EXPECT_EQ(TUser::LogOn(false), 6u);
}

TEST_F(TUserTest, OnlyTheSuperuserMayActAsAnotherAccount)
{
    // The superuser may supply another account, so the check holds only for other users; as one of
    // them, supplying "nobody" gives 1314.
    if (::geteuid() == 0)
        GTEST_SKIP() << "runs as the superuser";
    EXPECT_EQ(TUser::SupplyUser(QStringLiteral("nobody"), QString()), 1314u);
}

// Logons need the superuser; the password is checked by the system's authentication, here a
// service of the test's own that knows one password.
class TUserLogOnTest : public TUserTest
{
protected:
    void SetUp() override
    {
        // Skips before the base SetUp runs, so a skipped test touches neither the caches nor the
        // folder.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs the superuser";
        TUserTest::SetUp();
        ASSERT_TRUE(fFolder.isValid());
    }

    // Declared before fPam, so the folder exists when fPam is built from its path, and fPam is
    // destroyed before the folder is removed.
    QTemporaryDir fFolder;
    // "richtig" is the password the service accepts; the supply cases below show any other text
    // being refused.
    TPamServiceStandIn fPam{fFolder.filePath(QStringLiteral("pam")), QStringLiteral("richtig")};
};

// One supply attempt: the account, the password, and the code SupplyUser must return, 0 for
// success.
struct TSupplyCase
{
    const char* name;
    QString userName;
    QString password;
    quint32 result;
};

class SupplyUserTest : public TUserLogOnTest, public ::testing::WithParamInterface<TSupplyCase>
{
};

TEST_P(SupplyUserTest, TheAccountAndItsPasswordDecide)
{
    TUserToken token;
    EXPECT_EQ(TUser::SupplyUser(GetParam().userName, GetParam().password, token),
              GetParam().result);
    // A token is filled only by a successful supply.
    EXPECT_EQ(token.IsValid(), GetParam().result == 0);
    // Only a logon that was made is there to be taken on.
    EXPECT_EQ(TUser::LogOn(false), GetParam().result == 0 ? 0u : 6u);
}

// Every refusal gives the same code 1326, whether the password is wrong, empty, a prefix of the
// right one or the account is unknown.
INSTANTIATE_TEST_SUITE_P(
    TUser, SupplyUserTest,
    ::testing::Values(
        TSupplyCase{"RightPassword", QStringLiteral("daemon"), QStringLiteral("richtig"), 0},
        TSupplyCase{"WrongPassword", QStringLiteral("daemon"), QStringLiteral("falsch"), 1326},
        TSupplyCase{"NoPassword", QStringLiteral("daemon"), QString(), 1326},
        // A prefix of the password is not the password.
        TSupplyCase{"Prefix", QStringLiteral("daemon"), QStringLiteral("richt"), 1326},
        TSupplyCase{"UnknownAccount", QStringLiteral("no-such-account-here"),
                    QStringLiteral("richtig"), 1326}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(TUserLogOnTest, FileCreatedAfterLogOnBelongsToTheAccount)
{
    // The id is read before the logon, while the process can still look it up as root.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t nobodyUid = nobody->pw_uid;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The account reaches only this folder, through a descriptor opened before the logon.
    ASSERT_EQ(::chmod(folder.path().toLocal8Bit().constData(), 0777), 0);
    // Opened while still root; the later openat resolves against this descriptor, so nobody needs
    // no access to the folders above it.
    const int directory = ::open(folder.path().toLocal8Bit().constData(), O_DIRECTORY | O_RDONLY);
    ASSERT_GE(directory, 0);

    // getgroups with size 0 returns only the count, used to size the buffer and later to check
    // that LogOff restores the same supplementary groups.
    const int groupsBefore = ::getgroups(0, nullptr);
    std::vector<gid_t> before(static_cast<std::size_t>(std::max(groupsBefore, 0)));
    ::getgroups(groupsBefore, before.data());
    TUserToken token;
    ASSERT_EQ(TUser::SupplyUser(QStringLiteral("nobody"), QStringLiteral("richtig"), token), 0u);
    // A second supply of the same account takes the logon made before, whatever its password.
    TUserToken again;
    // The password "other" would be refused on a fresh logon, yet this gives 0 and the same token,
    // so the earlier logon of nobody is reused.
    ASSERT_EQ(TUser::SupplyUser(QStringLiteral("nobody"), QStringLiteral("other"), again), 0u);
    EXPECT_EQ(again, token);
    // Switches the thread to the supplied account, as the next check confirms.
    ASSERT_EQ(TUser::LogOn(false), 0u);
    EXPECT_EQ(TUser::GetLoggedOnUser(), QStringLiteral("nobody"));
    // Created while acting as nobody; LogOff comes before the assertion on the descriptor, so an
    // early return cannot leave the thread as nobody.
    const int file = ::openat(directory, "created", O_CREAT | O_WRONLY, 0600);
    EXPECT_EQ(TUser::LogOff(), 0u);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(directory);
    // After LogOff the thread is root again.
    EXPECT_EQ(TUser::GetLoggedOnUser(), QStringLiteral("root"));
    // The thread's own groups are back as well.
    std::vector<gid_t> after(before.size());
    // Both the number of groups and their order must match the list saved before the logon.
    ASSERT_EQ(::getgroups(int(after.size()), after.data()), groupsBefore);
    EXPECT_EQ(after, before);

    struct stat info = {};
    ASSERT_EQ(::stat(folder.filePath(QStringLiteral("created")).toLocal8Bit().constData(), &info),
              0);
    // The file's owner proves it was created under nobody's id and not root's.
    EXPECT_EQ(info.st_uid, nobodyUid);
}

// A folder this thread may not read is read as the account supplied to the program, and only
// while the enumerator lives.
TEST_F(TUserLogOnTest, RefusedFolderIsReadAsTheSuppliedAccount)
{
    const passwd* daemon = ::getpwnam("daemon");
    ASSERT_NE(daemon, nullptr);
    const uid_t daemonUid = daemon->pw_uid;
    // A token for nobody taken by user id, without a password.
    const TUserToken nobody = TUser::TokenOf(::getpwnam("nobody")->pw_uid);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray locked = QFile::encodeName(folder.filePath(QStringLiteral("locked")));
    // Mode 0700 and then ownership given to daemon, so only daemon and root may list the folder
    // and nobody may not.
    ASSERT_EQ(::mkdir(locked.constData(), 0700), 0);
    const int file = ::open((locked + "/auszug.csv").constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    ::close(file);
    ASSERT_EQ(::chown(locked.constData(), daemonUid, daemon->pw_gid), 0);
    // Reached through a descriptor opened before the thread changes its identity, so the folders
    // above need not be open to the accounts; this one is passed through.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);
    const int directory = ::open(QFile::encodeName(folder.path()).constData(), O_DIRECTORY);
    ASSERT_GE(directory, 0);
    // Reaches the locked folder through the descriptor opened as root, using Linux's /proc/self/fd
    // links.
    const QString path = QStringLiteral("/proc/self/fd/%1/locked").arg(directory);
    // Lists the folder and checks, while the enumerator is still alive, that the thread acts as
    // daemon.
    const auto list = [&path] {
        QStringList names;
        TFileSystemEnumerator enumerator(path, {});
        while (enumerator.Next())
            names << enumerator.GetObjectName();
        EXPECT_EQ(TUser::GetLoggedOnUser(), QStringLiteral("daemon"));
        return names;
    };

    // Acting as nobody with no account supplied, the listing must fail with an EOSError of code 5.
    ASSERT_EQ(TUser::LogOn(nobody, false), 0u);
    try
    {
        list();
        ADD_FAILURE() << "read without a supplied account";
    }
    catch (const EOSError& e)
    {
        EXPECT_EQ(e.ErrorCode(), 5u);
    }
    // Ends nobody's logon, supplies daemon with the password the PAM service accepts, and then
    // logs on as nobody again.
    ASSERT_EQ(TUser::LogOff(), 0u);
    ASSERT_EQ(TUser::SupplyUser(QStringLiteral("daemon"), QStringLiteral("richtig")), 0u);
    ASSERT_EQ(TUser::LogOn(nobody, false), 0u);
    EXPECT_EQ(list(), QStringList{QStringLiteral("auszug.csv")});
    // Once the enumerator is gone, daemon's identity no longer applies and the reported user is
    // root.
    EXPECT_EQ(TUser::GetLoggedOnUser(), QStringLiteral("root"));
    ::close(directory);
}

TEST(TPrivilege, UnknownNamesAndRateLimit)
{
    // An unknown privilege name is refused.
    EXPECT_FALSE(TPrivilege::GetPrivilege(QStringLiteral("SeNoSuchPrivilege")));
    // Resets the timer so the first request below is not limited; its result is not checked, and
    // the request right after it must return false.
    TPrivilege::ResetBackupPrivilegeTime();
    TPrivilege::GetBackupPrivilege();
    EXPECT_FALSE(TPrivilege::GetBackupPrivilege());
    // Changing a right for an unknown account returns 1315.
    EXPECT_EQ(TPrivilege::AddRemovePrivilege(QStringLiteral("no-such-account-here"), QString(),
                                             QStringLiteral("SeServiceLogonRight"), true),
              1315u);
}

TEST(TPrivilege, PermittedCapabilityIsGranted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser's capabilities";
    // As root, SeBackupPrivilege is granted.
    EXPECT_TRUE(TPrivilege::GetPrivilege(QStringLiteral("SeBackupPrivilege")));
}
} // namespace
