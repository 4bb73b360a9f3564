// A most-recently-used list shown as actions of a menu or tool bar.
#include "ui/lists/RecentlyUsedActions.h"

#include "core/errors/Exceptions.h"
#include "core/paths/TRecentlyUsedStrings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace
{
QStringList Captions(const QWidget& pClient)
{
    QStringList captions;
    for (const QAction* action : pClient.actions())
        captions << action->text();
    return captions;
}

TEST(RecentlyUsedActionsTest, OneActionPerEntryHandsItsPathOn)
{
    TRecentlyUsedStrings list(10);
    list.Add(QStringLiteral("/daten/mitglieder.csv"));
    list.Add(QStringLiteral("/daten/lastschriften.xml"));
    QToolBar bar;
    bar.addAction(QStringLiteral("Alt"));
    QStringList chosen;
    const TRecentlyUsedPathEvent onClick = [&chosen](const QString& pPath) { chosen << pPath; };

    FillActionClient(list, bar, onClick);
    EXPECT_EQ(Captions(bar), list.GetEnumerator());
    // Filled again after a change, the client holds each entry once.
    list.Add(QStringLiteral("/daten/gehalt.csv"));
    FillActionClient(list, bar, onClick);
    ASSERT_EQ(Captions(bar), list.GetEnumerator());
    EXPECT_EQ(bar.findChildren<TRecentlyUsedPathAction*>().size(), 3);

    bar.actions().at(1)->trigger();
    auto* action = qobject_cast<TRecentlyUsedPathAction*>(bar.actions().at(2));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(chosen, (QStringList{list.GetEnumerator().at(1), list.GetEnumerator().at(2)}));

    list.Clear();
    FillActionClient(list, bar, onClick);
    EXPECT_TRUE(bar.actions().isEmpty());
}

// Choosing an entry usually makes it the newest, and the handler shows the list anew: the action
// that runs the handler must outlive it, and so must the path it handed over.
TEST(RecentlyUsedActionsTest, AHandlerMayRefillTheClientOfItsOwnAction)
{
    TRecentlyUsedStrings list(10);
    list.Add(QStringLiteral("/daten/mitglieder.csv"));
    list.Add(QStringLiteral("/daten/lastschriften.xml"));
    QMenu menu;
    QPointer<QAction> running;
    QString seenAfterRefill;
    bool runningAfterRefill = false;
    TRecentlyUsedPathEvent onClick;
    onClick = [&](const QString& pPath) {
        list.Add(QStringLiteral("/daten/gehalt.csv"));
        FillActionClient(list, menu, onClick);
        runningAfterRefill = !running.isNull();
        seenAfterRefill = pPath;
    };
    FillActionClient(list, menu, onClick);
    running = menu.actions().at(0);
    const QString chosen = running->text();

    running->trigger();
    EXPECT_TRUE(runningAfterRefill);
    EXPECT_EQ(seenAfterRefill, chosen);
    EXPECT_EQ(Captions(menu), list.GetEnumerator());
    EXPECT_FALSE(menu.actions().contains(running.data()));
    // Freed once the event loop has its turn again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(running.isNull());
}

TEST(RecentlyUsedActionsTest, AMenuItemOfItsOwnIsNotMade)
{
    TRecentlyUsedStrings list(10);
    list.Add(QStringLiteral("/daten/mitglieder.csv"));
    QMenu menu;
    try
    {
        FillMenuItem(list, menu, {});
        FAIL() << "no exception";
    }
    catch (const ENotImplemented& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Aks author to implement this method if needed."));
    }
    EXPECT_TRUE(menu.actions().isEmpty());
}
} // namespace
