// A most-recently-used list shown as actions of a menu or tool bar.
#include "ui/lists/RecentlyUsedActions.h"

#include "core/errors/Exceptions.h"
#include "core/paths/TRecentlyUsedStrings.h"

#include <QMenu>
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
