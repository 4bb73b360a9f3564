/*
 * Implements the paint order shared by every breadcrumb look, plus the drawing and geometry
 * helpers those looks call. Paint hands its canvas to both the hook and the control for one pass,
 * lets the control's background handler replace the default background, and runs the control's
 * layout pass when metrics are stale. It then draws the combo button and the crumbs through the
 * look's virtual methods. The drawing helpers use the canvas that Paint sets, so they only work
 * inside it; the rectangle helpers read the widths and bounds that the layout pass stored on each
 * item.
 */
#include "shell/breadcrumb/TBreadCrumbStyleHook.h"

#include "shell/breadcrumb/TCustomBreadCrumbControl.h"
#include "shellui/TQuorSystemImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

TBreadCrumbStyleHook::TBreadCrumbStyleHook(TCustomBreadCrumbControl* pControl) : fOwner(pControl) {}

void TBreadCrumbStyleHook::Paint(QPainter& pCanvas)
{
    // In edit mode the editor covers the row, so nothing is drawn and no layout pass runs; stale
    // metrics stay stale until a paint outside edit mode.
    if (fOwner->EditMode())
        return;
    fCanvas = &pCanvas;
    // The control forwards this canvas to user draw handlers, so it has to be set before
    // DoDrawBackground and DoDrawItem run, and it is cleared again at the end.
    fOwner->fCanvas = &pCanvas;
    QRect area = fOwner->DrawingArea();
    bool defaultDraw = true;
    // A handler that sets defaultDraw to false replaces the look's background, and area then stays
    // unnarrowed, so the layout also covers the space for the icon and border.
    fOwner->DoDrawBackground(area, defaultDraw);
    if (defaultDraw)
        DrawBackground(area);
    // Layout runs after the background so it measures only the area the background left over.
    if (fOwner->FNeedMetrics)
        fOwner->LayoutPass(area);
    if (fOwner->HasComboButton())
        DrawComboButton(fOwner->ComboRect(), fOwner->ComboState());
    TBreadCrumbItems& items = fOwner->Items();
    const int overflowCount = fOwner->OverflowCount();
    auto drawOne = [&](TBreadCrumbItem* pItem) {
        bool draw = true;
        // The item handler can veto drawing, and crumbs that are not visible are skipped even when
        // the handler allows them.
        fOwner->DoDrawItem(pItem, draw);
        if (draw && pItem->Visible())
            DrawItem(pItem);
    };
    // The last overflowed crumb stands for the hidden ones and sits leftmost; with overflowCount
    // 3, item 2 is drawn as the chevron, then items 3 onward, and items 0 and 1 are not drawn.
    if (overflowCount > 0)
        drawOne(items[overflowCount - 1]);
    for (int i = overflowCount; i < items.Count(); ++i)
        drawOne(items[i]);
    fOwner->fCanvas = nullptr;
    fCanvas = nullptr;
}

int TBreadCrumbStyleHook::ScrollArrowWidth() const
{
    return fOwner->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, fOwner);
}

int TBreadCrumbStyleHook::TextWidth(const QString& pText) const
{
    return fOwner->fontMetrics().horizontalAdvance(pText);
}

void TBreadCrumbStyleHook::DrawEditIcon(QRect& pRect, int pLeft)
{
    const int index = fOwner->GlyphIndex();
    if (index < 0 || !fOwner->Images())
        return;
    const QPixmap pixmap = fOwner->Images()->Pixmap(index);
    if (pixmap.isNull())
        return;
    // Logical pixels keep layout independent of screen scaling: a 32-pixel pixmap at device ratio
    // 2 counts as 16 wide.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    // For a rect at top 0 with height 24 and a 16-pixel icon, top is 4.
    const int top = pRect.top() + (pRect.height() - size.height()) / 2;
    fCanvas->drawPixmap(pLeft, top, pixmap);
    pRect.setLeft(pLeft + size.width() + 2);
}

void TBreadCrumbStyleHook::DrawArrowGlyph(const QRect& pRect, const TBreadCrumbItem* pItem)
{
    const QPoint centre = pRect.center();
    const int cx = centre.x();
    const int cy = centre.y();
    QPainterPath path;
    if (pItem->State() == isOverflow)
    {
        // Two small chevrons pointing left.
        for (int offset : {0, 4})
        {
            // With x = cx - 4 + offset, the tips sit at cx-5 and cx-1, and each chevron reaches
            // three pixels to the right of its tip.
            const int x = cx - 2 + offset - 2;
            path.moveTo(x + 2, cy - 3);
            path.lineTo(x - 1, cy);
            path.lineTo(x + 2, cy + 3);
        }
        fCanvas->save();
        // Antialiasing is off so the thin lines stay on the pixel grid; save and restore give the
        // caller back its pen, brush and hints.
        fCanvas->setRenderHint(QPainter::Antialiasing, false);
        fCanvas->setBrush(Qt::NoBrush);
        fCanvas->drawPath(path);
        fCanvas->restore();
        return;
    }
    QPolygon triangle;
    // An open crumb gets a downward triangle 6 wide and 3 high; otherwise a rightward one 3 wide
    // and 6 high, both filled with the pen colour.
    if (pItem->Down())
        triangle << QPoint(cx - 3, cy - 1) << QPoint(cx + 3, cy - 1) << QPoint(cx, cy + 2);
    else
        triangle << QPoint(cx - 1, cy - 3) << QPoint(cx - 1, cy + 3) << QPoint(cx + 2, cy);
    fCanvas->save();
    fCanvas->setBrush(fCanvas->pen().color());
    fCanvas->drawPolygon(triangle);
    fCanvas->restore();
}

void TBreadCrumbStyleHook::DrawCaptionText(const QRect& pRect, const QString& pText,
                                           const QColor& pColor)
{
    // A negative width, possible after captions are trimmed, is treated as zero.
    const QString shown =
        fOwner->fontMetrics().elidedText(pText, Qt::ElideRight, std::max(pRect.width(), 0));
    fCanvas->save();
    fCanvas->setPen(pColor);
    fCanvas->drawText(pRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    fCanvas->restore();
}

QRect TBreadCrumbStyleHook::CaptionRect(const TBreadCrumbItem* pItem) const
{
    const QRect bounds = pItem->GetBoundsRect();
    return QRect(bounds.left(), bounds.top(), pItem->CaptionWidth(), bounds.height());
}

QRect TBreadCrumbStyleHook::ButtonRect(const TBreadCrumbItem* pItem) const
{
    const QRect bounds = pItem->GetBoundsRect();
    // The button sits at the right end of the bounds and includes the 1-pixel separator the layout
    // adds per crumb: bounds 100..139 with button width 15 give x 124, width 16.
    const int width = pItem->ButtonWidth() + 1;
    return QRect(bounds.right() + 1 - width, bounds.top(), width, bounds.height());
}

bool TBreadCrumbStyleHook::CaptionVisible(const TBreadCrumbItem* pItem) const
{
    return pItem->CaptionState() != zsHidden && !pItem->Caption().isEmpty();
}

bool TBreadCrumbStyleHook::ButtonVisible(const TBreadCrumbItem* pItem) const
{
    return pItem->ButtonState() != zsHidden && pItem->HasButton();
}
