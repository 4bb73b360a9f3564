/*
 * Widens the listed columns of a history grid so that titles and contents fit, then hands out any
 * spare viewport width. The fitter is a child of the grid, so it is deleted with it. It refits on
 * viewport resize and show events, and it remeasures and refits after the header's section count
 * changes. Content widths are measured once per measuring pass and cached by field name; each fit
 * combines them with the designed widths and the title widths.
 */
#include "app/history/THistoryColumnFit.h"

#include "app/grid/TXDBGrid.h"
#include "payments/storage/TRecordSet.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace
{
// Room for the cell margins and, in a title, the sort arrow.
constexpr int cCellPadding = 14;
// Text width of the title plus this gives the least width of a column.
constexpr int cTitlePadding = 30;
// Longer texts (names, purposes) may be cut: they have the width they were designed with, and
// whatever the window gives them beyond it.
constexpr double cContentGrowth = 1.6;
} // namespace

THistoryColumnFit::THistoryColumnFit(TXDBGrid& pGrid) : QObject(&pGrid), fGrid(pGrid)
{
    pGrid.viewport()->installEventFilter(this);
    // After a reopened set the grid puts the designed widths back first; the fit follows.
    connect(pGrid.horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] {
        // The zero-delay timer defers the work until control returns to the event loop, after the
        // current section change.
        QTimer::singleShot(0, this, [this] {
            MeasureContents();
            Fit();
        });
    });
}

void THistoryColumnFit::Attach(TXDBGrid& pGrid)
{
    // The grid owns the new object through its QObject parent, so nothing else has to keep or
    // delete it.
    auto* fit = new THistoryColumnFit(pGrid);
    fit->MeasureContents();
    fit->Fit();
}

bool THistoryColumnFit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Resize || pEvent->type() == QEvent::Show)
        Fit();
    // The event always passes on to the viewport; the filter only watches.
    return QObject::eventFilter(pWatched, pEvent);
}

void THistoryColumnFit::MeasureContents()
{
    fContentWidths.clear();
    const TRecordSet* set = fGrid.DataSet();
    if (!set || !fGrid.model())
        return;
    const QFontMetrics metrics(fGrid.font());
    // At most the first 200 rows are measured, which bounds the cost; a wider text further down
    // does not widen its column.
    const int rows = std::min(fGrid.model()->rowCount(), 200);
    for (const TXDBGrid::TColumn& column : fGrid.Columns())
    {
        const int logical = set->FieldIndex(column.FieldName);
        if (logical < 0)
            continue;
        int widest = 0;
        for (int row = 0; row < rows; ++row)
            widest = std::max(widest, metrics.horizontalAdvance(
                                          fGrid.model()->index(row, logical).data().toString()));
        fContentWidths.insert(column.FieldName, widest + cCellPadding);
    }
}

void THistoryColumnFit::Fit()
{
    const TRecordSet* set = fGrid.DataSet();
    if (!set)
        return;
    QHeaderView* header = fGrid.horizontalHeader();
    const QFontMetrics titleMetrics(header->font());
    QList<int> logicals;
    QList<int> widths;
    QList<int> designs;
    int total = 0;
    for (const TXDBGrid::TColumn& column : fGrid.Columns())
    {
        const int logical = set->FieldIndex(column.FieldName);
        if (logical < 0 || header->isSectionHidden(logical))
            continue;
        const int title = titleMetrics.horizontalAdvance(column.Caption) + cTitlePadding;
        // Content is capped at 1.6 times the design. Example: design 100, content 250, title 80
        // gives 160.
        const int content =
            std::min(fContentWidths.value(column.FieldName), int(column.Width * cContentGrowth));
        const int width = std::max({column.Width, title, content});
        logicals << logical;
        widths << width;
        designs << column.Width;
        total += width;
    }
    if (logicals.isEmpty())
        return;
    // The viewport of a grid that scrolls is narrower by the bar it shows.
    int room = fGrid.viewport()->width();
    if (fGrid.verticalScrollBar()->isVisible())
        room = std::min(room, fGrid.width() - fGrid.verticalScrollBar()->width() -
                                  2 * fGrid.frameWidth());
    // When the columns already need more than the room, they keep their widths and the grid
    // scrolls sideways.
    const int extra = room - total;
    if (extra > 0)
    {
        int designTotal = 0;
        for (int design : std::as_const(designs))
            designTotal += design;
        int given = 0;
        for (int i = 0; i < widths.size(); ++i)
        {
            // Spare width is split in proportion to the designed widths, and the last column takes
            // the rounding remainder. Example: extra 240, designs 100 and 200 give 80 and 160. The
            // 64-bit product avoids overflow, and dividing by at least 1 covers all-zero designs.
            const int share = i + 1 == widths.size()
                                  ? extra - given
                                  : int(qint64(extra) * designs[i] / std::max(designTotal, 1));
            widths[i] += share;
            given += share;
        }
    }
    for (int i = 0; i < logicals.size(); ++i)
        if (header->sectionSize(logicals[i]) != widths[i])
            header->resizeSection(logicals[i], widths[i]);
}
