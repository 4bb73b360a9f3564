#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

// What a browsing control offers and accepts when objects are dragged or dropped.
enum TQuorCopyMode : quint8
{
    cmDefault,
    cmCopy,
    cmMove,
    cmLink,
    cmNone
};

// The file operations a browsing control reports to the program after it carried them out.
enum TQuorShellOperation : quint16
{
    sopCopy = 1u << 0,
    sopMove = 1u << 1,
    sopDrag = 1u << 2,
    sopDrop = 1u << 3,
    sopCut = 1u << 4,
    sopPaste = 1u << 5,
    sopDelete = 1u << 6,
    sopRemove = 1u << 7,
    sopAdd = 1u << 8,
    sopRename = 1u << 9
};
using TQuorShellOperations = quint16;

// The drop effects of a copy mode as Qt's drop actions (copy 1, move 2, link 4; all three for
// cmDefault; none for cmNone).
Qt::DropActions CopyModeDropActions(TQuorCopyMode pMode);

using TOnOperation = std::function<void(QObject* pSender, TQuorShellOperations pOperation,
                                        const QStringList& pFiles, const QString& pDestination)>;
