#pragma once

#include <QPersistentModelIndex>
#include <QString>

#include <functional>

class QAbstractItemView;

// After a refused rename the user corrects the name in a new editor that holds what was typed,
// rather than typing it all again. The editor opens once the refused one has closed.
class TRenameRetry
{
public:
    // Called while the refused editor on pIndex is still open, the new one opens once that has
    // closed, with the view's own editor on the row made current; a name set without an editor
    // opens none. A control that closes its editor before it renames passes pOpen, which opens
    // the editor of the row and answers whether it did. Nothing opens when the row is gone.
    static void Reopen(QAbstractItemView* pView, const QPersistentModelIndex& pIndex,
                       const QString& pTyped,
                       const std::function<bool(const QModelIndex&)>& pOpen = {});
};
