#pragma once

#include "shell/breadcrumb/TBreadCrumbItem.h"

#include <QImage>
#include <QRect>

class QPainter;
class TCustomBreadCrumbControl;

enum TButtonPosition : quint8
{
    bpLeft,
    bpMiddle,
    bpRight
};

// The painter of a breadcrumb control: measures crumbs and the combo button for the layout pass
// and draws background, edit-box icon, combo button and crumbs. One painter per look; the control
// owns the one its style asks for.
class TBreadCrumbStyleHook
{
public:
    explicit TBreadCrumbStyleHook(TCustomBreadCrumbControl* pControl);
    virtual ~TBreadCrumbStyleHook() = default;
    TBreadCrumbStyleHook(const TBreadCrumbStyleHook&) = delete;
    TBreadCrumbStyleHook& operator=(const TBreadCrumbStyleHook&) = delete;

    // Background, layout pass, combo button, the overflow crumb and the shown crumbs; nothing in
    // edit mode.
    void Paint(QPainter& pCanvas);

    // May move pRect.left past the edit-box icon and the border.
    virtual void DrawBackground(QRect& pRect) = 0;
    virtual void DrawComboButton(const QRect& pRect, TBreadCrumbZoneState pState) = 0;
    virtual void DrawGlyphButton(const QRect& pRect, TBreadCrumbZoneState pState,
                                 TButtonPosition pPosition, const QImage& pGlyph) = 0;
    virtual void DrawItem(TBreadCrumbItem* pItem) = 0;
    virtual void MeasureComboButton(int& pWidth) = 0;
    virtual void MeasureItem(TBreadCrumbItem* pItem, int& pCaptionWidth, int& pButtonWidth) = 0;

    TCustomBreadCrumbControl* Owner() const { return fOwner; }

protected:
    // The canvas of the running paint; null outside of it.
    QPainter* Canvas() const { return fCanvas; }
    // The width of the vertical scroll bar's arrow, the unit the buttons are measured in.
    int ScrollArrowWidth() const;
    int TextWidth(const QString& pText) const;
    // Draws the edit-box icon vertically centred at pLeft and moves pRect.left past it.
    void DrawEditIcon(QRect& pRect, int pLeft);
    // The chevron of the overflow crumb, the down arrow of an open crumb, else the right arrow,
    // centred in pRect in the pen's colour.
    void DrawArrowGlyph(const QRect& pRect, const TBreadCrumbItem* pItem);
    // Single line, centred, with an ellipsis when it does not fit.
    void DrawCaptionText(const QRect& pRect, const QString& pText, const QColor& pColor);
    QRect CaptionRect(const TBreadCrumbItem* pItem) const;
    QRect ButtonRect(const TBreadCrumbItem* pItem) const;
    bool CaptionVisible(const TBreadCrumbItem* pItem) const;
    bool ButtonVisible(const TBreadCrumbItem* pItem) const;

    int fMargin = 2;
    TCustomBreadCrumbControl* fOwner;

private:
    QPainter* fCanvas = nullptr;
};
