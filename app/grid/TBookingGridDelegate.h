#pragma once

#include <QStyledItemDelegate>

class TXDBGrid;

// Paints the cells of a booking grid with its marking: the row is read and checked for every
// painted cell, so the marking always shows the stored row as it is now.
class TBookingGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TBookingGridDelegate(TXDBGrid& pGrid);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& pOption,
               const QModelIndex& pIndex) const override;

private:
    TXDBGrid& fGrid;
};
