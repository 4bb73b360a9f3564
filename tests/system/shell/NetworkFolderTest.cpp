#include "ShellTestHome.h"
#include "core/log/TMessageManager.h"
#include "core/utils/TSystem.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/SambaServerFixture.h"
#include "tests/support/TRecordingMessageHandler.h"
#include "tests/system/network/FakeNetworkBrowser.h"

#include <gtest/gtest.h>

namespace
{
// The objects of a folder as a view walks them: in-folder names, hidden ones marked "(hidden)".
QStringList Objects(TNodewalk& pCursor)
{
    QStringList names;
    while (pCursor.Next())
        names << pCursor.GetShellObjectName(true) + (pCursor.IsHidden() ? " (hidden)" : "");
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Opens the network folder and in it the server, as a user does.
void OpenServer(TNodewalk& pCursor, const QString& pServer)
{
    pCursor.SetSpecialFolder(SF_NETWORK);
    pCursor.SetObjectName(pServer);
    ASSERT_TRUE(pCursor.BrowseObject());
}

class NetworkFolderTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        SetNetworkBrowser(fBrowser);
        TMessageManager::Enregister(fLog);
    }
    void TearDown() override
    {
        TMessageManager::Deregister(fLog);
        SetNetworkBrowser(nullptr);
        ShellTestHome::TearDown();
    }

    std::shared_ptr<TFakeBrowser> fBrowser =
        TFakeBrowser::WithServers({"nas.local", "127.78.0.7", "Srv1", "127.78.0.10"});
    std::shared_ptr<TRecordingMessageHandler> fLog = std::make_shared<TRecordingMessageHandler>();
    // No Kerberos ticket of the person running the tests is ever offered.
    TEnvironmentVariable fNoTicket{"KRB5CCNAME", "FILE:/nonexistent/krb5cc"};
};

TEST_F(NetworkFolderTest, ListsTheNeighbourhoodAndTheServersOfMountedSharesEachOnce)
{
    UseMountTable("//127.78.0.7/Daten /mnt/daten cifs rw 0 0\n"
                  "//NAS.LOCAL/Fotos /mnt/fotos cifs rw 0 0\n"
                  "//localhost/Kasse /mnt/kasse cifs rw 0 0\n");
    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_NETWORK);
    EXPECT_TRUE(cursor.FolderIdList()->IsSlow());
    QStringList expected{"127.78.0.7", "127.78.0.10", "localhost", "NAS.LOCAL", "Srv1"};
    // This computer is a computer of the neighbourhood too.
    const QString own = TSystem::GetComputerName();
    if (!own.isEmpty() && !expected.contains(own, Qt::CaseInsensitive))
        expected << own;
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(Objects(cursor), expected);
    EXPECT_TRUE(fBrowser->Asked().contains("local"));
}

TEST_F(NetworkFolderTest, AServerThatDoesNotAnswerShowsWhatIsMountedFromIt)
{
    UseMountTable("//127.78.0.7/Daten /mnt/daten cifs rw 0 0\n"
                  "//127.78.0.7/C$ /mnt/c cifs rw 0 0\n"
                  "//127.78.0.7/IPC$ /mnt/ipc cifs rw 0 0\n");
    TNodewalk cursor;
    OpenServer(cursor, "127.78.0.7");
    EXPECT_TRUE(cursor.FolderIdList()->IsSlow());
    EXPECT_EQ(Objects(cursor), QStringList({"C$ (hidden)", "Daten"}));

    // Nothing mounted: an empty folder and the reason in the log, never an exception.
    OpenServer(cursor, "127.78.0.10");
    EXPECT_EQ(Objects(cursor), QStringList());
    const QStringList lines = fLog->lines.filter("TNamespaceProvider.Children:");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(
        "WARN TNamespaceProvider.Children: the shares of //127.78.0.10 could not be listed: "))
        << lines.first().toStdString();
}

// The shares a real server reports, reached through the network folder.
class NetworkFolderOnSambaTest : public SambaServerFixture
{
protected:
    void SetUp() override
    {
        SambaServerFixture::SetUp();
        SetNetworkBrowser(TFakeBrowser::WithServers({fAddress}));
    }
    void TearDown() override
    {
        SetNetworkBrowser(nullptr);
        SambaServerFixture::TearDown();
    }
};

TEST_F(NetworkFolderOnSambaTest, AServerFolderListsTheSharesTheServerReports)
{
    TNodewalk cursor;
    OpenServer(cursor, fAddress);
    // IPC$ is never listed; a share whose name ends in "$" is hidden.
    EXPECT_EQ(Objects(cursor), QStringList({"Daten", "Verborgen$ (hidden)"}));
    cursor.SetObjectName("Daten");
    EXPECT_EQ(cursor.FullPath(), "//" + fAddress + "/Daten");
}
} // namespace
