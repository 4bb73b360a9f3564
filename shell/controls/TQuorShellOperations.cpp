/*
 * Maps a copy mode to Qt drop actions; the return after the switch covers a value outside the
 * enum.
 */
#include "shell/controls/TQuorShellOperations.h"

Qt::DropActions CopyModeDropActions(TQuorCopyMode pMode)
{
    switch (pMode)
    {
    case cmDefault:
        return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    case cmCopy:
        return Qt::CopyAction;
    case cmMove:
        return Qt::MoveAction;
    case cmLink:
        return Qt::LinkAction;
    case cmNone:
        return Qt::IgnoreAction;
    }
    return Qt::IgnoreAction;
}
