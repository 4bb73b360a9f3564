/*
 * A hover-aware widget paints one image of an image list, centred, and picks the image from its
 * state. Entering, leaving, pressing, releasing and enabling each update a flag and call
 * ChooseImage. ChooseImage settles the index to show and repaints. paintEvent draws that index,
 * scaled through Scale when stretching is on, with an optional overlay on top. A click is reported
 * only when a left press is released inside the widget.
 */
#include "shell/controls/TQuorImageFromImageList.h"

#include "ui/graphics/TQuorImageList.h"

#include <QMouseEvent>
#include <QPainter>

TQuorImageFromImageList::TQuorImageFromImageList(QWidget* pParent) : QWidget(pParent)
{
    // Without WA_Hover, Qt would not send the enter and leave events that set the hot state.
    setAttribute(Qt::WA_Hover);
}

QString TQuorImageFromImageList::Version() const
{
    return QStringLiteral("TQuorImageFromImageList V10.3.0.812");
}

void TQuorImageFromImageList::SetImageList(const TQuorImageList* pValue)
{
    // The list is only referenced, not owned. Changing it needs just a repaint, because the
    // current index stays the same.
    fImageList = pValue;
    update();
}

void TQuorImageFromImageList::SetImageIndex(int pValue)
{
    fImageIndex = pValue;
    // Changing any state index can change which image is current, so the choice is made again.
    ChooseImage();
}

void TQuorImageFromImageList::SetHotImageIndex(int pValue)
{
    fHotImageIndex = pValue;
    ChooseImage();
}

void TQuorImageFromImageList::SetPressedImageIndex(int pValue)
{
    fPressedImageIndex = pValue;
    ChooseImage();
}

void TQuorImageFromImageList::SetDisabledImageIndex(int pValue)
{
    fDisabledImageIndex = pValue;
    ChooseImage();
}

void TQuorImageFromImageList::SetOverlayIndex(int pValue)
{
    fOverlayIndex = pValue;
    update();
}

void TQuorImageFromImageList::SetStretch(bool pValue)
{
    fStretch = pValue;
    update();
}

void TQuorImageFromImageList::ChooseImage()
{
    // The pressed image is only reached through the hot one, as the mouse must be inside to press.
    if (!isEnabled() && fDisabledImageIndex >= 0)
        fCurrentImageIndex = fDisabledImageIndex;
    else if (fIsHot && fHotImageIndex >= 0)
        fCurrentImageIndex =
            fPressed && fPressedImageIndex >= 0 ? fPressedImageIndex : fHotImageIndex;
    else
        fCurrentImageIndex = fImageIndex;
    update();
}

double TQuorImageFromImageList::Scale(const QSize& pClient, const QSize& pImage, bool pStretch)
{
    if (!pStretch || pImage.isEmpty())
        return 1.0;
    // The smaller of the two ratios keeps the whole image inside the widget. For example, a 32x24
    // client with a 16x16 image gives min(2.0, 1.5) = 1.5, so the image is drawn at 24x24.
    const double scale =
        qMin(double(pClient.width()) / pImage.width(), double(pClient.height()) / pImage.height());
    // Factors from 0.98 up to just under 1.2 snap to 1. For example, an 18x18 client and a 16x16
    // image give 1.125, so the image is drawn at its own 16x16 size.
    return scale >= 1.2 || scale < 0.98 ? scale : 1.0;
}

void TQuorImageFromImageList::paintEvent(QPaintEvent* pEvent)
{
    QWidget::paintEvent(pEvent);
    // A disabled widget with no disabled image paints nothing rather than the normal image. A
    // negative or out-of-range current index also paints nothing.
    if (!fImageList || (!isEnabled() && fDisabledImageIndex < 0) || fCurrentImageIndex < 0 ||
        fCurrentImageIndex >= fImageList->Count())
        return;
    const QSize imageSize = fImageList->ImageSize();
    const double scale = Scale(size(), imageSize, fStretch);
    const QSize drawn(qRound(imageSize.width() * scale), qRound(imageSize.height() * scale));
    // When the drawn size exceeds the widget, the offset clamps to 0, so the image is anchored
    // top-left and clipped instead of being placed at a negative position.
    const QRect target(qMax(0, (width() - drawn.width()) / 2),
                       qMax(0, (height() - drawn.height()) / 2), drawn.width(), drawn.height());
    QPainter painter(this);
    // Smooth filtering is used only when the image is actually resized.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    painter.drawPixmap(target, fImageList->Image(fCurrentImageIndex));
    // The overlay goes into the same target rectangle, so it is scaled and centred exactly like
    // the main image.
    if (fOverlayIndex >= 0 && fOverlayIndex < fImageList->Count())
        painter.drawPixmap(target, fImageList->Image(fOverlayIndex));
}

void TQuorImageFromImageList::enterEvent(QEnterEvent* pEvent)
{
    QWidget::enterEvent(pEvent);
    fIsHot = true;
    ChooseImage();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQuorImageFromImageList::leaveEvent(QEvent* pEvent)
{
    QWidget::leaveEvent(pEvent);
    fIsHot = false;
    ChooseImage();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TQuorImageFromImageList::mousePressEvent(QMouseEvent* pEvent)
{
    QWidget::mousePressEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton)
        fPressed = true;
    ChooseImage();
}

void TQuorImageFromImageList::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QWidget::mouseReleaseEvent(pEvent);
    // The pressed state is read before it is cleared, since the click test below needs it.
    const bool wasPressed = fPressed && pEvent->button() == Qt::LeftButton;
    if (pEvent->button() == Qt::LeftButton)
        fPressed = false;
    ChooseImage();
    // A left release outside the widget clears the pressed state but reports no click.
    if (wasPressed && rect().contains(pEvent->position().toPoint()) && OnClick)
        OnClick(this);
}

void TQuorImageFromImageList::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    QWidget::mouseDoubleClickEvent(pEvent);
    if (OnDblClick)
        OnDblClick(this);
}

void TQuorImageFromImageList::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    // An enable change can switch to or from the disabled image, so the choice is made again.
    if (pEvent->type() == QEvent::EnabledChange)
        ChooseImage();
}
