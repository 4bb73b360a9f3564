/*
 * Puts the text that ListText builds for the target list on the system clipboard.
 */
#include "ui/lists/TListViewCopy.h"

#include "ui/graphics/Clipboard.h"

#include <QGuiApplication>

void TListViewCopy::ExecuteTarget(QTreeWidget* pTarget)
{
    ClipboardSetText(QGuiApplication::clipboard(), ListText(pTarget));
}
