/*
 * Menu action for one recently used path: triggering it calls the stored handler with the path,
 * and does nothing when the handler is empty.
 */
#include "ui/lists/TRecentlyUsedPathAction.h"

TRecentlyUsedPathAction::TRecentlyUsedPathAction(TRecentlyUsedPathEvent pEventHandler,
                                                 const QString& pPath, QObject* pOwner)
    : QAction(pPath, pOwner), fEventHandler(std::move(pEventHandler)), fPath(pPath)
{
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

bool TRecentlyUsedPathAction::Execute()
{
    if (fEventHandler)
        fEventHandler(fPath);
    return true;
}
