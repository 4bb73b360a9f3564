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
        if (action->parent() == &pActionClient)
            delete action;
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
