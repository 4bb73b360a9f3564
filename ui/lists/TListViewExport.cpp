/*
 * Builds the text of a list's header and top-level rows, with columns divided by the separator and
 * each text wrapped in the quote string. Columns that are hidden or narrower than the minimum are
 * left out. The export actions pass this text on.
 */
#include "ui/lists/TListViewExport.h"

#include <QTreeWidget>

namespace
{
// Columns narrower than this are hidden ones and are not written.
constexpr int cMinimumColumnWidth = 3;

// A column counts as shown only when Qt does not hide it and it is at least cMinimumColumnWidth
// wide, so a width of 2 leaves it out.
bool ColumnShown(const QTreeWidget* pListView, int pColumn)
{
    return !pListView->isColumnHidden(pColumn) &&
           pListView->columnWidth(pColumn) >= cMinimumColumnWidth;
}
} // namespace

TListViewExport::TListViewExport(QObject* pParent)
    : TListViewAction(pParent), fSeparator(QStringLiteral("\t"))
{
    setText(QStringLiteral("&Copy List to Clipboard"));
    setToolTip(QStringLiteral("Copy the contents of the list to the Clipboard"));
    setStatusTip(toolTip());
}

QString TListViewExport::ListText(QTreeWidget* pListView) const
{
    // CR LF follows the header line and every row, including the last row.
    static const QString lineEnd = QStringLiteral("\r\n");
    QString result;
    if (fIncludeHeader)
    {
        for (int column = 0; column < pListView->columnCount(); ++column)
        {
            if (!ColumnShown(pListView, column))
                continue;
            if (column > 0)
                result += fSeparator;
            result += fQuote + pListView->headerItem()->text(column) + fQuote;
        }
        result += lineEnd;
    }
    for (int row = 0; row < pListView->topLevelItemCount(); ++row)
    {
        const QTreeWidgetItem* item = pListView->topLevelItem(row);
        // The caption always, so that a row can be told even when its first column is hidden.
        result += fQuote + item->text(0) + fQuote;
        // Only top-level items are written; child items are not visited.
        for (int column = 1; column < pListView->columnCount(); ++column)
            if (ColumnShown(pListView, column))
                result += fSeparator + fQuote + item->text(column) + fQuote;
        result += lineEnd;
    }
    return result;
}
