/*
 * Builds the check-box image list by having the application style paint its check-box indicator
 * into pixmaps, one for each selection state. The images are added in the order of the state
 * values, so a state's value is its image index. Each image is the box followed by a transparent
 * strip of pRightMargin pixels.
 */
#include "shell/controls/TQuorSelectionStateImageList.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace
{
int BoxSize()
{
    const QStyle* style = QApplication::style();
    // The box is square, sized by the larger of the style's indicator width and height.
    return qMax(style->pixelMetric(QStyle::PM_IndicatorWidth),
                style->pixelMetric(QStyle::PM_IndicatorHeight));
}

QPixmap Box(int pBox, int pRightMargin, bool pChecked, bool pEnabled)
{
    QPixmap image(pBox + pRightMargin, pBox);
    image.fill(Qt::transparent);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, pBox, pBox);
    // A disabled image lacks State_Enabled and is painted from the palette's Disabled colour
    // group.
    option.state = (pChecked ? QStyle::State_On : QStyle::State_Off) |
                   (pEnabled ? QStyle::State_Enabled : QStyle::State_None);
    if (!pEnabled)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    QPainter painter(&image);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return image;
}
} // namespace

TQuorSelectionStateImageList::TQuorSelectionStateImageList(int pRightMargin)
    : TQuorImageList(QSize(BoxSize() + pRightMargin, BoxSize()))
{
    const int box = BoxSize();
    QPixmap unused(ImageSize());
    unused.fill(Qt::transparent);
    Add(unused);                               // ssUnused
    Add(Box(box, pRightMargin, false, false)); // ssDisabled
    Add(Box(box, pRightMargin, true, true));   // ssChecked
    Add(Box(box, pRightMargin, false, true));  // ssUnChecked
    Add(Box(box, pRightMargin, true, false));  // ssGrayed
}
