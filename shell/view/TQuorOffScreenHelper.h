#pragma once

#include <QObject>
#include <QPointer>

class QPixmap;
class QWidget;

// Names the window the explorer browser's panes live on, and captures windows into pictures. The
// panes are real child widgets here, so the control itself is their parent and painting has
// nothing to copy.
class TQuorOffScreenHelper : public QObject
{
    Q_OBJECT

public:
    TQuorOffScreenHelper(QObject* pOwner, QWidget* pParent);

    // The widget the panes are placed on: the parent control.
    QWidget* Control() const { return fParent; }
    QWidget* Parent() const { return fParent; }
    void SetParent(QWidget* pParent) { fParent = pParent; }
    QWidget* ParentHandle() const { return fParent; }
    // Nothing to copy: the panes paint themselves.
    void Paint() {}

    // The window's picture: its whole top-level window with pEntireWindow, else its client area.
    // pRenderFullContent asks nothing more of a widget, which always draws its full content.
    static bool Screenshot(QWidget* pWindow, QPixmap& pBitmap, bool pEntireWindow,
                           bool pRenderFullContent);

private:
    QPointer<QWidget> fParent;
};
