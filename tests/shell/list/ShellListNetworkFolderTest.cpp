#include "shell/list/TQuorShellList.h"
#include "shell/list/TQuorShellListModel.h"
#include "system/pool/TWorkerThreadPool.h"
#include "tests/support/SambaServerFixture.h"
#include "tests/support/WaitUntil.h"
#include "tests/system/network/FakeNetworkBrowser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeView>

#include <gtest/gtest.h>

namespace
{
// A Samba server on the loopback network that the network neighbourhood names.
class ShellListNetworkFolderTest : public SambaServerFixture
{
protected:
    void SetUp() override
    {
        SambaServerFixture::SetUp();
        SetNetworkBrowser(TFakeBrowser::WithServers({fAddress}));
    }
    void TearDown() override
    {
        // The readings on the workers ask the browser: they end before it goes.
        RunEventsUntil([] { return TWorkerThreadPool::Instance()->WorkItemsCount() == 0; });
        SetNetworkBrowser(nullptr);
        SambaServerFixture::TearDown();
    }
};

TEST_F(ShellListNetworkFolderTest, NetworkLeadsToTheServerAndItsShares)
{
    TQuorShellList list;
    list.SetPath("Netzwerk");
    // The network and a server are asked on a worker: the window goes on meanwhile.
    EXPECT_TRUE(list.Model()->IsReading());
    ASSERT_TRUE(RunEventsUntil([&] { return list.RowOfName(fAddress) >= 0; }));

    // Opened as a user opens it: selected, then Return.
    auto* view = list.findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    view->setCurrentIndex(list.Model()->index(list.RowOfName(fAddress), 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(list.Model()->IsReading());
    ASSERT_TRUE(RunEventsUntil([&] { return !list.Model()->IsReading(); }));
    EXPECT_EQ(list.Path(), "//" + fAddress);
    EXPECT_GE(list.RowOfName("Daten"), 0);
    // A share whose name ends in "$" is hidden, IPC$ never shown.
    EXPECT_LT(list.RowOfName("Verborgen$"), 0);
    EXPECT_LT(list.RowOfName("IPC$"), 0);
    EXPECT_EQ(list.Count(), 1);
}
} // namespace
