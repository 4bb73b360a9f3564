#pragma once

#include <QHash>
#include <QObject>

class TXDBGrid;

// Column widths of the history window's grids: every column at least as wide as its title, its
// designed width and (for short values such as amounts and dates) its contents, and the room
// the window leaves shared out by designed width. So no title or amount is cut, the columns
// widen with the window, and a window too narrow for all of them scrolls instead of cutting.
class THistoryColumnFit : public QObject
{
    Q_OBJECT

public:
    // Follows the grid's size and contents from now on; the fit belongs to the grid.
    static void Attach(TXDBGrid& pGrid);
    void Fit();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit THistoryColumnFit(TXDBGrid& pGrid);
    // The widest cell text of the shown rows per field, read once per reopened set.
    void MeasureContents();

    TXDBGrid& fGrid;
    QHash<QString, int> fContentWidths;
};
