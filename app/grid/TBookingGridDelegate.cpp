/*
 * Paints one grid cell in the grid's highlighting mode. Plain mode, suspended painting or a grid
 * without a data set get the default painting with only the column alignment applied. Colored mode
 * fills faulty rows that are not selected with the helper's highlight color. Icon mode draws the
 * booking-type icon in the first shown column, and a validation icon in the cells of faulty rows,
 * each in a strip of its own left of the text.
 */
#include "app/grid/TBookingGridDelegate.h"

#include "app/grid/TXDBGrid.h"
#include "app/grid/TXDBGridHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "ui/graphics/TQuorImageList.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace
{
constexpr int cIconMargin = 2;
}

TBookingGridDelegate::TBookingGridDelegate(TXDBGrid& pGrid)
    : QStyledItemDelegate(&pGrid), fGrid(pGrid)
{}

void TBookingGridDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& pOption,
                                 const QModelIndex& pIndex) const
{
    QStyleOptionViewItem option(pOption);
    // A zero alignment means the grid sets none, so the style's default alignment stays.
    if (const Qt::Alignment alignment = fGrid.ColumnAlignment(pIndex.column()))
        option.displayAlignment = alignment;
    const TRecordSet* dataSet = fGrid.DataSet();
    if (fGrid.PaintingSuspended() || fGrid.Highlighting() == TXDBGrid::ghNone || !dataSet)
    {
        QStyledItemDelegate::paint(pPainter, option, pIndex);
        return;
    }
    const int row = pIndex.row();
    const int visualColumn = fGrid.horizontalHeader()->visualIndex(pIndex.column());
    bool faulty = false;
    TErrors faults;
    // The type column and the name column of the icon grid are not marked.
    const bool marks = fGrid.Highlighting() == TXDBGrid::ghColored || visualColumn > 1;
    if (marks)
    {
        try
        {
            faulty = TXDBGridHelper::IsFaultyRow(*dataSet, row, fGrid.IgnoreEmptyAmount(), &faults);
        }
        catch (const std::exception& e)
        {
            // A row the rules cannot read is shown plain; the log says why.
            TCommonMessageManager::WriteDebug(
                QStringLiteral("TBookingGridDelegate.paint: row %1 not checked: %2")
                    .arg(row)
                    .arg(QString::fromUtf8(e.what())));
        }
    }

    if (fGrid.Highlighting() == TXDBGrid::ghColored)
    {
        if (faulty && !(option.state & QStyle::State_Selected))
            pPainter->fillRect(option.rect, TXDBGridHelper::HighlightColor());
        QStyledItemDelegate::paint(pPainter, option, pIndex);
        return;
    }

    const TQuorImageList* icons = nullptr;
    int image = -1;
    // The first shown column carries the booking-type icon on every row, faulty or not; the second
    // is never checked in icon mode, so it always paints plain.
    if (visualColumn == 0)
    {
        icons = fGrid.BookingTypeIcons();
        image = TXDBGridHelper::BookingTypeImageIndex(*dataSet, row);
    }
    else if (faulty)
    {
        icons = fGrid.ValidationIcons();
        image = TXDBGridHelper::ValidationImageIndex(faults);
    }
    // No icon list, or an index outside the list, gives a plain cell instead of a failed draw.
    if (!icons || image < 0 || image >= icons->Count())
    {
        QStyledItemDelegate::paint(pPainter, option, pIndex);
        return;
    }
    // The icon gets its own room at the left, so it never covers the cell's text.
    const QPixmap pixmap = icons->Image(image);
    // The width is in device-independent pixels: a 32-pixel pixmap at ratio 2 is 16 wide, which
    // makes the strip 20 wide.
    const int iconWidth = int(pixmap.width() / pixmap.devicePixelRatio());
    const QRect iconArea(option.rect.left(), option.rect.top(), iconWidth + 2 * cIconMargin,
                         option.rect.height());
    if (option.state & QStyle::State_Selected)
        pPainter->fillRect(iconArea, option.palette.highlight());
    // The text is painted right of the strip, so the icon never covers it.
    option.rect.setLeft(iconArea.right() + 1);
    QStyledItemDelegate::paint(pPainter, option, pIndex);
    // Centred vertically; an icon taller than the cell is drawn from the top.
    const int top =
        iconArea.top() +
        std::max(0, (iconArea.height() - int(pixmap.height() / pixmap.devicePixelRatio())) / 2);
    pPainter->drawPixmap(QPoint(iconArea.left() + cIconMargin, top), pixmap);
}
