/*
 * Captures a widget, or with pEntireWindow its whole top-level window, into a pixmap and reports
 * whether the captured picture is non-empty.
 */
#include "shell/view/TQuorOffScreenHelper.h"

#include <QPixmap>
#include <QWidget>

TQuorOffScreenHelper::TQuorOffScreenHelper(QObject* pOwner, QWidget* pParent)
    : QObject(pOwner), fParent(pParent)
{}

bool TQuorOffScreenHelper::Screenshot(QWidget* pWindow, QPixmap& pBitmap, bool pEntireWindow, bool)
{
    if (!pWindow)
        return false;
    pBitmap = pEntireWindow ? pWindow->window()->grab() : pWindow->grab();
    return !pBitmap.isNull();
}
