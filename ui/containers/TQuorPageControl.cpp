/*
 * Wraps a tab widget, passes each change of page to the OnChange callback, and builds flat tab
 * backgrounds from the window colour.
 */
#include "ui/containers/TQuorPageControl.h"

#include "ui/graphics/TColorHelper.h"

#include <cmath>

TQuorPageControl::TQuorPageControl(QWidget* pParent) : QTabWidget(pParent)
{
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        // currentChanged also fires for changes made in code. An empty OnChange is skipped.
        if (OnChange)
            OnChange(this);
    });
}

void TQuorPageControl::SetTextOrientation(TTextDirection pValue)
{
    fTextOrientation = pValue;
    setTabPosition(pValue == ttVertical ? QTabWidget::West : QTabWidget::North);
    update();
}

QPixmap TQuorPageControl::GetTabAsBitmap(int pWidth, int pHeight, bool pActive) const
{
    // Sizes below 1 become 1, so the pixmap is never null.
    QPixmap bitmap(std::max(1, pWidth), std::max(1, pHeight));
    const TColor color = TColorHelper::FromQColor(palette().color(QPalette::Window));
    if (pActive)
    {
        bitmap.fill(TColorHelper::ToQColor(color));
        return bitmap;
    }
    const int mean = static_cast<int>(TColorHelper::Luminance(color));
    // A Luminance of 200 takes 32 off each channel.
    const auto amount = static_cast<quint8>(std::lround(0.16 * mean));
    bitmap.fill(
        TColorHelper::ToQColor(TColorHelper::DecreaseRgbValues(color, amount, amount, amount)));
    return bitmap;
}
