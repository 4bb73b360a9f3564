#include "ui/lists/RecentlyUsedActions.h"

#include "core/errors/Exceptions.h"
#include "core/paths/IRecentlyUsedStrings.h"

#include <QMenu>
#include <QWidget>

void FillActionClient(const IRecentlyUsedStrings& pList, QWidget& pActionClient,
                      const TRecentlyUsedPathEvent& pOnClick)
{
    for (QAction* action : pActionClient.actions())
    {
        pActionClient.removeAction(action);
        // A handler of one of these actions may refill the client while the action still runs
        // it (and reads the path it was handed): the action leaves the client at once and is
        // freed once control is back in the event loop.
        if (action->parent() == &pActionClient)
        {
            action->setParent(nullptr);
            action->deleteLater();
        }
    }
    for (const QString& entry : pList.GetEnumerator())
        pActionClient.addAction(new TRecentlyUsedPathAction(pOnClick, entry, &pActionClient));
}

void FillMenuItem(const IRecentlyUsedStrings&, QMenu&, const TRecentlyUsedPathEvent&)
{
    ENotImplemented error;
    error.SetMessage(QStringLiteral("Aks author to implement this method if needed."));
    throw error;
}
