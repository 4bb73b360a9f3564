/*
 * Paints the breadcrumb row in four looks and measures each crumb's zones for them. The classic
 * look uses shaded qdrawutil panels. The themed look uses the widget style's tool-button panels,
 * with a base class that measures and draws glyph buttons. The address-bar look uses translucent
 * highlight fills, and the skinned look uses images built in code. Every DrawBackground fills the
 * area; with a single border it also draws the border and shrinks pRect by a pixel per side before
 * placing the edit icon. Each DrawItem skips hidden zones, and MeasureItem returns the widths
 * through its out-parameters.
 */
#include "shell/breadcrumb/TBreadCrumbPainters.h"

#include "core/errors/Exceptions.h"
#include "shell/breadcrumb/TCustomBreadCrumbControl.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

namespace
{
// An enabled control takes the Active palette group's text color and a disabled one the Disabled
// group's, whatever the window's activation.
QColor TextColor(const TCustomBreadCrumbControl* pControl)
{
    return pControl->palette().color(pControl->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     QPalette::Text);
}

QColor BaseColor(const TCustomBreadCrumbControl* pControl)
{
    return pControl->palette().color(QPalette::Base);
}
} // namespace

// Classic ----------------------------------------------------------------------------------------

void TBreadCrumbPaintWindowsClassicStyle::DrawBackground(QRect& pRect)
{
    // pRect is passed by reference and returns one pixel smaller on each side when the border is
    // drawn, so the caller gets the inner area; the edit icon sits 2 pixels in from its left.
    QPainter* canvas = Canvas();
    if (fOwner->BorderStyle() == TCustomBreadCrumbControl::bsSingle)
    {
        qDrawShadePanel(canvas, pRect, fOwner->palette(), true, 1);
        pRect.adjust(1, 1, -1, -1);
    }
    canvas->fillRect(pRect, BaseColor(fOwner));
    DrawEditIcon(pRect, pRect.left() + 2);
}

void TBreadCrumbPaintWindowsClassicStyle::DrawComboButton(const QRect& pRect,
                                                          TBreadCrumbZoneState pState)
{
    QPainter* canvas = Canvas();
    // The arrow is inset 3 pixels and moves one pixel right and down while pressed, so it follows
    // the sunken button.
    qDrawWinButton(canvas, pRect, fOwner->palette(), pState == zsDown,
                   &fOwner->palette().brush(QPalette::Button));
    QStyleOption option;
    option.initFrom(fOwner);
    option.rect =
        pRect.adjusted(3, 3, -3, -3).translated(pState == zsDown ? 1 : 0, pState == zsDown ? 1 : 0);
    fOwner->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, canvas, fOwner);
}

void TBreadCrumbPaintWindowsClassicStyle::DrawGlyphButton(const QRect& pRect,
                                                          TBreadCrumbZoneState pState,
                                                          TButtonPosition, const QImage& pGlyph)
{
    QPainter* canvas = Canvas();
    // Normal and hidden states get no frame, only the glyph. The glyph is centered by subtracting
    // half its size from the center: a 7x9 glyph in a 20x20 rect at the origin lands at (9, 9)
    // minus (3, 4), that is (6, 5).
    if (pState != zsNormal && pState != zsHidden)
        qDrawShadePanel(canvas, pRect, fOwner->palette(), pState == zsDown, 1);
    if (!pGlyph.isNull())
        canvas->drawImage(pRect.center() - QPoint(pGlyph.width() / 2, pGlyph.height() / 2), pGlyph);
}

void TBreadCrumbPaintWindowsClassicStyle::DrawItem(TBreadCrumbItem* pItem)
{
    QPainter* canvas = Canvas();
    const bool drawCaption = pItem->CaptionState() != zsHidden && pItem->CaptionWidth() > 0;
    const bool drawButton = pItem->ButtonState() != zsHidden && pItem->HasButton();
    // One shaded panel spans the whole crumb when any drawn zone is not normal, sunken when the
    // item is down, so both zones look like a single button.
    const bool raised = (drawCaption && pItem->CaptionState() != zsNormal) ||
                        (drawButton && pItem->ButtonState() != zsNormal);
    if (raised)
        qDrawShadePanel(canvas, pItem->GetBoundsRect(), fOwner->palette(), pItem->Down(), 1);
    if (drawCaption)
    {
        QRect caption = CaptionRect(pItem);
        // The text moves one pixel with the sunken panel and is then inset 2 pixels on each side.
        if (pItem->Down())
            caption.translate(1, 1);
        caption.adjust(2, 0, -2, 0);
        DrawCaptionText(caption, pItem->Caption(), TextColor(fOwner));
    }
    if (drawButton)
    {
        QRect button = ButtonRect(pItem);
        // The dark and light lines form a groove at the button's left edge. It is drawn only when
        // the button is lit beside a caption, and the arrow's rectangle then starts 2 pixels
        // further right to clear it.
        if (drawCaption && pItem->ButtonState() != zsNormal)
        {
            // The separator between the two zones.
            canvas->save();
            canvas->setPen(fOwner->palette().color(QPalette::Dark));
            canvas->drawLine(button.left(), button.top() + 1, button.left(), button.bottom() - 1);
            canvas->setPen(fOwner->palette().color(QPalette::Light));
            canvas->drawLine(button.left() + 1, button.top() + 1, button.left() + 1,
                             button.bottom() - 1);
            canvas->restore();
            button.setLeft(button.left() + 2);
        }
        // The arrow is drawn with the text color, and the pen is restored afterwards so later
        // drawing keeps its own.
        canvas->save();
        canvas->setPen(TextColor(fOwner));
        DrawArrowGlyph(button, pItem);
        canvas->restore();
    }
}

void TBreadCrumbPaintWindowsClassicStyle::MeasureComboButton(int& pWidth)
{
    pWidth = ScrollArrowWidth() - 1;
}

void TBreadCrumbPaintWindowsClassicStyle::MeasureItem(TBreadCrumbItem* pItem, int& pCaptionWidth,
                                                      int& pButtonWidth)
{
    pCaptionWidth = 0;
    pButtonWidth = 0;
    const bool captionVisible = CaptionVisible(pItem);
    const bool buttonVisible = ButtonVisible(pItem);
    // When visible, the button zone is always 12 wide: 10 plus 2 beside a caption, or 12 alone.
    // For text 50 wide and a margin of 3, the caption is 50 + 6 + 2 = 58 beside a button and 60
    // without one.
    if (buttonVisible)
        pButtonWidth = 10;
    if (captionVisible)
    {
        pCaptionWidth = TextWidth(pItem->Caption()) + 2 * fOwner->TextMargin() + 2;
        if (buttonVisible)
            pButtonWidth += 2;
        else
            pCaptionWidth += 2;
    }
    else if (buttonVisible)
        pButtonWidth = 12;
}

// Themed -----------------------------------------------------------------------------------------

void TBreadCrumbPaintWindowsBaseStyle::DrawToolPanel(const QRect& pRect,
                                                     TBreadCrumbZoneState pState)
{
    // Normal and hidden zones draw nothing. Hot and active both take the mouse-over look, so they
    // draw alike; down adds sunken and on.
    if (pState == zsNormal || pState == zsHidden)
        return;
    QStyleOptionToolButton option;
    option.initFrom(fOwner);
    option.rect = pRect;
    option.state |= QStyle::State_AutoRaise | QStyle::State_Raised;
    if (pState == zsHot || pState == zsActive)
        option.state |= QStyle::State_MouseOver;
    if (pState == zsDown)
        option.state |= QStyle::State_Sunken | QStyle::State_On;
    fOwner->style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, Canvas(), fOwner);
}

void TBreadCrumbPaintWindowsBaseStyle::DrawGlyphButton(const QRect& pRect,
                                                       TBreadCrumbZoneState pState, TButtonPosition,
                                                       const QImage& pGlyph)
{
    DrawToolPanel(pRect, pState);
    if (!pGlyph.isNull())
        Canvas()->drawImage(pRect.center() - QPoint(pGlyph.width() / 2, pGlyph.height() / 2),
                            pGlyph);
}

void TBreadCrumbPaintWindowsBaseStyle::MeasureComboButton(int& pWidth)
{
    pWidth = ScrollArrowWidth() - 1;
}

void TBreadCrumbPaintWindowsBaseStyle::MeasureItem(TBreadCrumbItem* pItem, int& pCaptionWidth,
                                                   int& pButtonWidth)
{
    pCaptionWidth = 0;
    pButtonWidth = 0;
    const bool buttonVisible = ButtonVisible(pItem);
    // The margin counts once here, plus 6: margin 3 and text 50 give 59. The button takes its
    // width from MeasureComboButton.
    if (CaptionVisible(pItem))
        pCaptionWidth = fOwner->TextMargin() + TextWidth(pItem->Caption()) + 6;
    if (buttonVisible)
        MeasureComboButton(pButtonWidth);
}

void TBreadCrumbPaintWindowsStyle::DrawBackground(QRect& pRect)
{
    QPainter* canvas = Canvas();
    // The base color is filled first and the line-edit frame is drawn over it; the frame then
    // takes one pixel from each side of pRect.
    canvas->fillRect(pRect, BaseColor(fOwner));
    if (fOwner->BorderStyle() == TCustomBreadCrumbControl::bsSingle)
    {
        QStyleOptionFrame frame;
        frame.initFrom(fOwner);
        frame.rect = pRect;
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        fOwner->style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, canvas, fOwner);
        pRect.adjust(1, 1, -1, -1);
    }
    DrawEditIcon(pRect, pRect.left() + 4);
}

void TBreadCrumbPaintWindowsStyle::DrawComboButton(const QRect& pRect, TBreadCrumbZoneState pState)
{
    DrawToolPanel(pRect, pState);
    QStyleOption option;
    option.initFrom(fOwner);
    // The arrow here is inset 2 pixels and does not move while pressed.
    option.rect = pRect.adjusted(2, 2, -2, -2);
    fOwner->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, Canvas(), fOwner);
}

void TBreadCrumbPaintWindowsStyle::DrawItem(TBreadCrumbItem* pItem)
{
    const QRect caption = CaptionRect(pItem);
    if (pItem->CaptionState() != zsHidden && pItem->CaptionWidth() > 0)
    {
        DrawToolPanel(caption, pItem->CaptionState());
        // Only the text moves one pixel when the crumb is down; the panel stays in place.
        QRect text = caption;
        if (pItem->Down())
            text.translate(1, 1);
        DrawCaptionText(text.adjusted(2, 0, -2, 0), pItem->Caption(), TextColor(fOwner));
    }
    if (pItem->ButtonState() != zsHidden && pItem->HasButton())
    {
        const QRect button = ButtonRect(pItem);
        DrawToolPanel(button, pItem->ButtonState());
        // The pen is saved and restored around the arrow so the text color does not leak into
        // later drawing.
        Canvas()->save();
        Canvas()->setPen(TextColor(fOwner));
        DrawArrowGlyph(button, pItem);
        Canvas()->restore();
    }
}

// Address bar ------------------------------------------------------------------------------------

void TBreadCrumbPaintNativeStyle::DrawBackground(QRect& pRect)
{
    QPainter* canvas = Canvas();
    canvas->fillRect(pRect, BaseColor(fOwner));
    if (fOwner->BorderStyle() == TCustomBreadCrumbControl::bsSingle)
    {
        // The border uses the highlight color while the control reports Hot and the mid color
        // otherwise. A one-pixel pen's drawRect reaches one pixel past a QRect's right and bottom,
        // hence the -1 that keeps the outline inside pRect.
        const QColor border = fOwner->Hot() ? fOwner->palette().color(QPalette::Highlight)
                                            : fOwner->palette().color(QPalette::Mid);
        canvas->save();
        canvas->setPen(border);
        canvas->drawRect(pRect.adjusted(0, 0, -1, -1));
        canvas->restore();
        pRect.adjust(1, 1, -1, -1);
    }
    DrawEditIcon(pRect, pRect.left() + 4);
}

void TBreadCrumbPaintNativeStyle::DrawZone(const QRect& pRect, TBreadCrumbZoneState pState)
{
    if (pState == zsNormal || pState == zsHidden)
        return;
    // Fill and border share the highlight hue with their own alpha. Fill alpha is 90 down, 25
    // active and 45 hot; border alpha is 90 active and 160 otherwise.
    QColor fill = fOwner->palette().color(QPalette::Highlight);
    QColor border = fill;
    fill.setAlpha(pState == zsDown ? 90 : pState == zsActive ? 25 : 45);
    border.setAlpha(pState == zsActive ? 90 : 160);
    QPainter* canvas = Canvas();
    canvas->save();
    // Both skip the zone's top row. The outline rect is one row shorter than the fill because the
    // pen paints a row past its bottom edge, so the outline's lower line lands on the fill's last
    // row.
    canvas->fillRect(pRect.adjusted(0, 1, -1, -1), fill);
    canvas->setPen(border);
    canvas->drawRect(pRect.adjusted(0, 1, -1, -2));
    canvas->restore();
}

void TBreadCrumbPaintNativeStyle::DrawComboButton(const QRect& pRect, TBreadCrumbZoneState pState)
{
    DrawZone(pRect, pState);
    QStyleOption option;
    option.initFrom(fOwner);
    option.rect = pRect.adjusted(3, 3, -3, -3);
    fOwner->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, Canvas(), fOwner);
}

void TBreadCrumbPaintNativeStyle::DrawItem(TBreadCrumbItem* pItem)
{
    QRect caption = CaptionRect(pItem);
    // Caption and button lose their bottom row here. Unlike the other looks, the caption text
    // stays put when the crumb is down.
    caption.setHeight(caption.height() - 1);
    if (pItem->CaptionState() != zsHidden && pItem->CaptionWidth() > 0)
    {
        DrawZone(caption, pItem->CaptionState());
        DrawCaptionText(caption.adjusted(2, 0, -2, 0), pItem->Caption(), TextColor(fOwner));
    }
    if (pItem->ButtonState() != zsHidden && pItem->HasButton())
    {
        QRect button = ButtonRect(pItem);
        button.setHeight(button.height() - 1);
        DrawZone(button, pItem->ButtonState());
        Canvas()->save();
        Canvas()->setPen(TextColor(fOwner));
        DrawArrowGlyph(button, pItem);
        Canvas()->restore();
    }
}

// Skinned ----------------------------------------------------------------------------------------

namespace
{
// The program's skin: a light gradient per state and the glyphs, all with their own alpha.
QImage MakeSkinBitmap(const QString& pName)
{
    // Each state background is a 4x22 vertical gradient that drawImage later stretches to the
    // zone. Each glyph is a 9-pixel-tall antialiased filled polygon of the given width.
    auto gradient = [](const QColor& pTop, const QColor& pBottom) {
        QImage image(4, 22, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QLinearGradient fill(0, 0, 0, image.height());
        fill.setColorAt(0, pTop);
        fill.setColorAt(1, pBottom);
        painter.fillRect(image.rect(), fill);
        return image;
    };
    auto glyph = [](int pWidth, const QList<QPoint>& pPoints) {
        QImage image(pWidth, 9, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x40, 0x40, 0x40));
        painter.drawPolygon(QPolygon(QList<QPoint>(pPoints)));
        return image;
    };
    if (pName == QLatin1String("BREADCRUMB_BUTTON_ACTIVE"))
        return gradient(QColor(0xF4, 0xF4, 0xF4, 0xE0), QColor(0xDE, 0xDE, 0xDE, 0xE0));
    if (pName == QLatin1String("BREADCRUMB_BUTTON_HOT"))
        return gradient(QColor(0xE5, 0xF3, 0xFB, 0xF0), QColor(0xC4, 0xE5, 0xF6, 0xF0));
    if (pName == QLatin1String("BREADCRUMB_BUTTON_DOWN"))
        return gradient(QColor(0xC2, 0xE4, 0xF6, 0xFF), QColor(0x98, 0xD1, 0xEF, 0xFF));
    if (pName == QLatin1String("BREADCRUMB_ARROW_RIGHT"))
        return glyph(7, {{2, 1}, {6, 4}, {2, 8}});
    if (pName == QLatin1String("BREADCRUMB_ARROW_DOWN"))
        return glyph(9, {{1, 2}, {8, 2}, {4, 7}});
    if (pName == QLatin1String("BREADCRUMB_BUTTON_COMBO"))
        return glyph(9, {{1, 3}, {8, 3}, {4, 7}});
    if (pName == QLatin1String("BREADCRUMB_BUTTON_CHEVRON"))
        return glyph(9, {{4, 1}, {1, 4}, {4, 7}, {5, 7}, {2, 4}, {5, 1}});
    // Any other name yields a null image; the normal-button name the constructor asks for is one
    // of them, so normal zones have no background image.
    return {};
}
} // namespace

QImage TBreadCrumbPaintSkinnedStyle::LoadSkinBitmap(const QString& pResourceName)
{
    const QImage image = MakeSkinBitmap(pResourceName);
    // A null image passes unchecked; any other image that is not 32 bits deep raises
    // EQuorException naming the resource. The ARGB32 images built here are 32 bits deep.
    if (!image.isNull() && image.depth() != 32)
        throw EQuorException(
            QStringLiteral("BreadCrumb skin must be 32 bit: %1").arg(pResourceName));
    return image;
}

TBreadCrumbPaintSkinnedStyle::TBreadCrumbPaintSkinnedStyle(TCustomBreadCrumbControl* pControl)
    : TBreadCrumbStyleHook(pControl)
{
    // All eight images are loaded up front, so a depth error throws from the constructor rather
    // than while painting.
    FGlyphButtonNormal = LoadSkinBitmap(QStringLiteral("BREADCRUMB_BUTTON_NORMAL"));
    FGlyphButtonActive = LoadSkinBitmap(QStringLiteral("BREADCRUMB_BUTTON_ACTIVE"));
    FGlyphButtonHot = LoadSkinBitmap(QStringLiteral("BREADCRUMB_BUTTON_HOT"));
    FGlyphButtonDown = LoadSkinBitmap(QStringLiteral("BREADCRUMB_BUTTON_DOWN"));
    FGlyphExpando = LoadSkinBitmap(QStringLiteral("BREADCRUMB_ARROW_RIGHT"));
    FGlyphCombo = LoadSkinBitmap(QStringLiteral("BREADCRUMB_BUTTON_COMBO"));
    FGlyphDown = LoadSkinBitmap(QStringLiteral("BREADCRUMB_ARROW_DOWN"));
    FGlyphOverflow = LoadSkinBitmap(QStringLiteral("BREADCRUMB_BUTTON_CHEVRON"));
}

const QImage& TBreadCrumbPaintSkinnedStyle::Background(TBreadCrumbZoneState pState) const
{
    // Hidden and normal fall back to the normal-button image.
    switch (pState)
    {
    case zsActive:
        return FGlyphButtonActive;
    case zsHot:
        return FGlyphButtonHot;
    case zsDown:
        return FGlyphButtonDown;
    case zsHidden:
    case zsNormal:
        break;
    }
    return FGlyphButtonNormal;
}

QColor TBreadCrumbPaintSkinnedStyle::BorderColor(TBreadCrumbZoneState pState) const
{
    // Only zsActive has its own border color; every other state takes the hot border color.
    return pState == zsActive ? FColorBorderActive : FColorBorderHot;
}

void TBreadCrumbPaintSkinnedStyle::DrawBackground(QRect& pRect)
{
    QPainter* canvas = Canvas();
    if (fOwner->BorderStyle() == TCustomBreadCrumbControl::bsSingle)
    {
        canvas->fillRect(pRect, BaseColor(fOwner));
        canvas->save();
        canvas->setPen(FColorBorder);
        canvas->drawRect(pRect.adjusted(0, 0, -1, -1));
        canvas->restore();
        pRect.adjust(1, 1, -1, -1);
    }
    else
        canvas->fillRect(pRect, BaseColor(fOwner));
    DrawEditIcon(pRect, pRect.left() + 2);
}

void TBreadCrumbPaintSkinnedStyle::DrawComboButton(const QRect& pRect, TBreadCrumbZoneState pState)
{
    DrawGlyphButton(pRect, pState, bpRight, FGlyphCombo);
}

void TBreadCrumbPaintSkinnedStyle::DrawGlyphButton(const QRect& pRect, TBreadCrumbZoneState pState,
                                                   TButtonPosition pPosition, const QImage& pGlyph)
{
    bool defaultDraw = true;
    // The owner can draw the button itself and clear defaultDraw to skip the skin drawing.
    fOwner->DoDrawGlyphButton(pRect, pState, defaultDraw, pGlyph);
    if (!defaultDraw)
        return;
    QPainter* canvas = Canvas();
    QRect rect = pRect;
    if (pState != zsNormal && pState != zsHidden)
    {
        canvas->save();
        canvas->setPen(BorderColor(pState));
        // A button at bpLeft drops its left line and one at bpRight drops its right line. Each
        // drawn line narrows the rect by a pixel, and the background is stretched into that rect
        // inset one more pixel. The glyph is centered one pixel right and down.
        if (pPosition != bpLeft)
        {
            canvas->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
            rect.setLeft(rect.left() + 1);
        }
        if (pPosition != bpRight)
        {
            canvas->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
            rect.setRight(rect.right() - 1);
        }
        canvas->restore();
        const QImage& background = Background(pState);
        if (!background.isNull())
            canvas->drawImage(rect.adjusted(1, 1, -1, -1), background);
    }
    if (!pGlyph.isNull())
        canvas->drawImage(
            rect.center() - QPoint(pGlyph.width() / 2, pGlyph.height() / 2) + QPoint(1, 1), pGlyph);
}

void TBreadCrumbPaintSkinnedStyle::DrawItem(TBreadCrumbItem* pItem)
{
    QPainter* canvas = Canvas();
    const bool drawButton = pItem->ButtonState() != zsHidden && pItem->HasButton();
    if (pItem->CaptionState() != zsHidden && pItem->CaptionWidth() > 0)
    {
        QRect caption = CaptionRect(pItem);
        const TBreadCrumbZoneState state = pItem->CaptionState();
        // A lit caption gets a left border line, and a right one only when no button follows,
        // since the button's own left line then divides them. The background is stretched into
        // what remains.
        if (state != zsNormal)
        {
            canvas->save();
            canvas->setPen(BorderColor(state));
            canvas->drawLine(caption.left(), caption.top(), caption.left(), caption.bottom());
            if (!drawButton)
                canvas->drawLine(caption.right(), caption.top(), caption.right(), caption.bottom());
            canvas->restore();
            caption.setLeft(caption.left() + 1);
            if (!drawButton)
                caption.setRight(caption.right() - 1);
            const QImage& background = Background(state);
            if (!background.isNull())
                canvas->drawImage(caption, background);
        }
        if (pItem->Down())
            caption.translate(1, 1);
        DrawCaptionText(caption, pItem->Caption(), TextColor(fOwner));
    }
    if (!drawButton)
        return;
    // An overflow crumb shows the chevron, a down crumb the down arrow and any other crumb the
    // right arrow. With a null glyph none of the button is drawn, not even its lit background.
    const QImage& glyph = pItem->State() == isOverflow ? FGlyphOverflow
                          : pItem->Down()              ? FGlyphDown
                                                       : FGlyphExpando;
    if (glyph.isNull())
        return;
    QRect button = ButtonRect(pItem);
    const TBreadCrumbZoneState state = pItem->ButtonState();
    // A lit button gets lines on both sides and shrinks one pixel per side; its background is
    // inset one more pixel.
    if (state != zsNormal)
    {
        canvas->save();
        canvas->setPen(BorderColor(state));
        canvas->drawLine(button.left(), button.top(), button.left(), button.bottom());
        canvas->drawLine(button.right(), button.top(), button.right(), button.bottom());
        canvas->restore();
        button.adjust(1, 0, -1, 0);
        const QImage& background = Background(state);
        if (!background.isNull())
            canvas->drawImage(button.adjusted(1, 1, -1, -1), background);
    }
    canvas->drawImage(
        button.center() - QPoint(glyph.width() / 2, glyph.height() / 2) + QPoint(1, 1), glyph);
}

void TBreadCrumbPaintSkinnedStyle::MeasureComboButton(int& pWidth)
{
    // Twice the combo glyph's width: its 9-pixel glyph gives 18, and a null glyph gives 0.
    pWidth = FGlyphCombo.isNull() ? 0 : 2 * FGlyphCombo.width();
}

void TBreadCrumbPaintSkinnedStyle::MeasureItem(TBreadCrumbItem* pItem, int& pCaptionWidth,
                                               int& pButtonWidth)
{
    pCaptionWidth = 0;
    pButtonWidth = 0;
    // With the 7-pixel expander glyph, text 50 and margin 3: when both zones show, the caption is
    // 6 + 50 + 1 + 2 = 59 and the button 7 + 1 + 1 = 9. A caption alone is 60, and a button alone
    // is 7 + 1 + 1 = 9.
    const bool useGlyph = ButtonVisible(pItem) && !FGlyphExpando.isNull();
    if (useGlyph)
        pButtonWidth = FGlyphExpando.width();
    if (CaptionVisible(pItem))
    {
        pCaptionWidth = 2 * fOwner->TextMargin() + TextWidth(pItem->Caption()) + 1;
        if (useGlyph)
            pButtonWidth += 1;
        else
            pCaptionWidth += 1;
        pCaptionWidth += 2;
    }
    else
        pButtonWidth += 1;
    if (useGlyph)
        pButtonWidth += 1;
}
