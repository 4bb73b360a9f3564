/*
 * Connects the action's trigger to Run, which picks the list to work on (the bound list, or else
 * the focused widget if it is a QTreeWidget) and hands it to the subclass's ExecuteTarget. A
 * failure is logged with the action's text and then rethrown.
 */
#include "ui/lists/TListViewAction.h"

#include "core/log/TMessageManager.h"

#include <QApplication>
#include <QTreeWidget>

TListViewAction::TListViewAction(QObject* pParent) : QAction(pParent)
{
    connect(this, &QAction::triggered, this, &TListViewAction::Run);
}

bool TListViewAction::HandlesTarget(QObject* pTarget) const
{
    return qobject_cast<QTreeWidget*>(pTarget) != nullptr;
}

void TListViewAction::UpdateTarget(QObject* pTarget)
{
    // Once bound, the action stays enabled whatever the target is.
    if (fListView)
    {
        setEnabled(true);
        return;
    }
    auto* list = qobject_cast<QTreeWidget*>(pTarget);
    const bool usable = list && list->topLevelItemCount() > 0;
    setEnabled(usable);
    // A list with items binds the action, so later calls take the early return above. An empty
    // list or a target that is not a list leaves the action unbound.
    fListView = usable ? list : nullptr;
}

void TListViewAction::Run()
{
    QTreeWidget* target = fListView;
    if (!target)
        target = qobject_cast<QTreeWidget*>(QApplication::focusWidget());
    if (!target)
        return;
    try
    {
        ExecuteTarget(target);
    }
    catch (const std::exception& pException)
    {
        TMessageManager::Write(QStringLiteral("TListViewAction.Run: ") + text(), pException);
        // The exception is rethrown after logging, so whoever triggered the action still sees the
        // failure.
        throw;
    }
}
