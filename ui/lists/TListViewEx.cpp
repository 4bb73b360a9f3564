/*
 * Extends QTreeWidget into a flat report list. A header click toggles the sort of a column; the
 * sort takes out all top-level items, stable-sorts them with a sort procedure or CompareItems, and
 * puts them back while keeping the current and selected items. CompareItems falls back to
 * CompareTexts, which tries dates and times, then numbers in the locale's format, then the
 * locale's text order. A header event filter and the sectionResized signal together raise the
 * begin, resize and end callbacks for a user's column drag. Sort state and column widths are read
 * on first show and written on destruction when AutoSaveSettings is on, and hidden columns
 * remember their widths in fColumnsWidth.
 */
#include "ui/lists/TListViewEx.h"

#include "core/log/TMessageManager.h"
#include "core/options/TQuorGlobalOptions.h"
#include "core/registry/TRegIniFile.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/utils/StringUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace
{
int Sign(double pValue)
{
    // Reduces a difference to -1, 0 or 1; a NaN fails both tests and gives 0.
    return pValue < 0 ? -1 : (pValue > 0 ? 1 : 0);
}

// A date when the text holds the date separator twice (or once at its end), a time when it holds
// the time separator; either must convert with the locale's formats.
bool TextToDateTime(const QString& pText, TDateTime& pValue)
{
    const auto settings = FormatSettings();
    // With '.' as the date separator, a text with two dots, or with one dot at its end such as
    // '5.', is a date. One inner dot, as in '3.5', is not, which leaves decimals to TextToNumber.
    const qsizetype separators = pText.count(settings->DateSeparator);
    const bool isDate =
        separators >= 2 || (separators == 1 && pText.endsWith(settings->DateSeparator));
    const bool isTime = pText.contains(settings->TimeSeparator);
    if (isDate && isTime)
        return TryStrToDateTime(pText, pValue, *settings);
    if (isDate)
        return TryStrToDate(pText, pValue, *settings);
    if (isTime)
        return TryStrToTime(pText, pValue, *settings);
    return false;
}

QString ColumnText(QTreeWidgetItem* pItem, int pColumn)
{
    // A negative column reads column 0, so a sort column of -1 compares captions.
    return pItem->text(pColumn <= 0 ? 0 : pColumn);
}
} // namespace

TListViewEx::TListViewEx(QWidget* pParent) : QTreeWidget(pParent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Qt's own sorting stays off because SortWithProc reorders the items itself, and
    // UpdateHeaderArrows manages the header indicator.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setStretchLastSection(false);
    // The filter on the header viewport records mouse presses, which is how a user's drag is told
    // apart from a resize made by code.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionClicked, this, &TListViewEx::HeaderClicked);
    connect(header(), &QHeaderView::customContextMenuRequested, this, &TListViewEx::ShowColumnMenu);
    // A resize while the mouse is down on the header starts a tracked drag once, so the begin
    // callback is raised before the first resize callback; eventFilter ends the drag on release. A
    // resize made by code raises only OnColumnResize.
    connect(header(), &QHeaderView::sectionResized, this, [this](int pColumn, int, int pNewSize) {
        if (fMousePressedOnHeader && !fTracking)
        {
            fTracking = true;
            DoBeginColumnResize(pColumn, pNewSize);
        }
        DoColumnResize(pColumn, pNewSize);
    });
}

TListViewEx::~TListViewEx()
{
    // Saving failures are logged rather than passed on, because an exception must not leave a
    // destructor.
    if (fAutoSaveSettings)
    {
        try
        {
            SaveSettings();
        }
        catch (const std::exception& pException)
        {
            TMessageManager::Write(QStringLiteral("TListViewEx.SaveSettings"), pException);
        }
    }
}

void TListViewEx::SetEmptyListMessage(const QString& pValue)
{
    fEmptyListMessage = pValue;
    // Repaints so that paintEvent shows or removes the message at once.
    viewport()->update();
}

void TListViewEx::SetSortDirection(TSortDirection pValue)
{
    // Setting the same direction again does nothing and does not re-sort.
    if (pValue == FSortDirection)
        return;
    FSortDirection = pValue;
    // A new direction re-sorts through SetSortColumn, which also updates the arrows.
    if (pValue != sdNone)
        SetSortColumn(FSortColumn);
    else
        UpdateHeaderArrows();
}

void TListViewEx::SetSortColumn(int pValue)
{
    FSortColumn = pValue;
    // The column is stored even when it is out of range, but a re-sort happens only for a valid
    // column with a direction and AutoResort on. The arrows are updated either way.
    if (pValue >= 0 && pValue < columnCount() && FSortDirection != sdNone && fAutoResort)
        Resort();
    UpdateHeaderArrows();
}

void TListViewEx::SetTransparentItems(bool pValue)
{
    fTransparentItems = pValue;
    // Without auto-fill, the viewport does not paint its background, so whatever lies behind it
    // shows through.
    viewport()->setAutoFillBackground(!pValue);
    viewport()->update();
}

void TListViewEx::Resort()
{
    // When OnCompare is set, the stored procedure is dropped so that CompareItems, and thus
    // OnCompare, decides the order. Without a stored procedure, the built-in comparison is used as
    // well.
    if (OnCompare || !CurrentSortProc)
        SortWithProc({}, FSortColumn);
    else
        SortWithProc(CurrentSortProc, FSortColumn);
}

bool TListViewEx::SortWithProc(const TListViewSortProc& pProc, int pParam)
{
    // The procedure is kept so that Resort can repeat it later with the current sort column.
    CurrentSortProc = pProc;
    // The selection and the current item are saved first, because taking the items out of the tree
    // loses them.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> items;
    items.reserve(topLevelItemCount());
    // Taking every item out and adding the sorted list back reorders the tree without Qt's sort.
    // stable_sort keeps equal items in their former order.
    while (topLevelItemCount() > 0)
        items.append(takeTopLevelItem(0));
    const auto less = [&](QTreeWidgetItem* pItem1, QTreeWidgetItem* pItem2) {
        // A procedure passed in receives pParam unchanged, and its result is not reversed for
        // descending order; only CompareItems reverses its own result.
        return (pProc ? pProc(pItem1, pItem2, pParam) : CompareItems(pItem1, pItem2, pParam)) < 0;
    };
    std::stable_sort(items.begin(), items.end(), less);
    addTopLevelItems(items);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    // The result is true on every path.
    return true;
}

int TListViewEx::CompareItems(QTreeWidgetItem* pItem1, QTreeWidgetItem* pItem2, int pColumn) const
{
    // A null item compares as equal to anything.
    if (!pItem1 || !pItem2)
        return 0;
    int result = 0;
    try
    {
        if (OnCompare)
            result = OnCompare(pItem1, pItem2, pColumn);
        else
            result = CompareTexts(ColumnText(pItem1, pColumn), ColumnText(pItem2, pColumn));
    }
    catch (const std::exception& pException)
    {
        // A pair that cannot be compared sorts as equal rather than breaking the sort.
        TMessageManager::Write(QStringLiteral("TListViewEx.CompareItems"), pException);
        result = 0;
    }
    // Descending order comes from negating the result, so OnCompare always answers for ascending
    // order.
    return FSortDirection == sdDescending ? -result : result;
}

int TListViewEx::CompareTexts(const QString& pText1, const QString& pText2)
{
    TDateTime date1 = 0;
    TDateTime date2 = 0;
    // Dates compare as dates only when both texts parse. A date against plain text falls through
    // to the number test and then to the text test.
    if (TextToDateTime(pText1, date1) && TextToDateTime(pText2, date2))
        return Sign(date1 - date2);
    double number1 = 0;
    double number2 = 0;
    // With '.' for thousands and ',' for decimals, '1.234,50' against '999' compares 1234.5 with
    // 999 and gives 1.
    if (TextToNumber(pText1, number1) && TextToNumber(pText2, number2))
        return Sign(number1 - number2);
    // Text order follows the platform locale, reduced to -1, 0 or 1.
    return Sign(QString::localeAwareCompare(pText1, pText2));
}

bool TListViewEx::TextToNumber(const QString& pText, double& pValue)
{
    const auto settings = FormatSettings();
    QString text = pText.trimmed();
    // Everything from the last blank on is cut off, so a unit after a space, as in '12 kB', leaves
    // '12'.
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank >= 0)
        text.truncate(blank);
    else
    {
        // Without a blank, the text is cut at the last %, € or $ unless the rest holds a '.' or is
        // 8 or more characters long. For example, '15%' becomes '15'.
        qsizetype sign = -1;
        for (const QChar unit : {QChar(u'%'), QChar(u'€'), QChar(u'$')})
            sign = std::max(sign, text.lastIndexOf(unit));
        if (sign >= 0)
        {
            const QString unit = text.mid(sign);
            if (!unit.contains(u'.') && unit.size() < 8)
                text.truncate(sign);
        }
    }
    const QChar thousands = settings->ThousandSeparator;
    const QChar decimal = settings->DecimalSeparator;
    // Every group after the first must have exactly three characters, or the last group may be
    // three characters followed by the decimal separator. Otherwise the text is not a number: with
    // '.' for thousands, '12.34' is rejected, and in '1.234,50' the group '234,50' passes by its
    // fourth character.
    if (!thousands.isNull())
    {
        QStringList parts;
        SplitString(text, parts, thousands, u'"');
        for (qsizetype i = 1; i < parts.size(); ++i)
        {
            const QString& part = parts.at(i);
            const bool last = i == parts.size() - 1;
            if (part.size() == 3)
                continue;
            if (last && part.size() > 3 && part.at(3) == decimal)
                continue;
            return false;
        }
        text.remove(thousands);
    }
    // A trailing decimal separator plus a dash is dropped, so with ',' as the decimal separator,
    // '25,-' reads as 25.
    const QString trailingDash = QString(decimal) + u'-';
    if (text.endsWith(trailingDash))
        text.chop(2);
    return TryStrToFloat(text, pValue, *settings);
}

void TListViewEx::CheckAll()
{
    // Only column 0 of the top-level items changes, and setting a check state gives an item a
    // check box even when Checkboxes is off.
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TListViewEx::UncheckAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

QTreeWidgetItem* TListViewEx::Add(const QString& pString, bool pChecked)
{
    QTreeWidgetItem* item = nullptr;
    // Unless duplicates are allowed, an existing item whose caption matches case-insensitively
    // (Qt::MatchFixedString) is reused instead of adding a new one.
    if (!fAllowDuplicates)
    {
        const QList<QTreeWidgetItem*> found = findItems(pString, Qt::MatchFixedString, 0);
        if (!found.isEmpty())
            item = found.first();
    }
    if (!item)
    {
        item = new QTreeWidgetItem(this);
        item->setText(0, pString);
    }
    // The check state is also applied to a reused item, so adding a caption again can change its
    // check.
    if (fCheckboxes)
        item->setCheckState(0, pChecked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void TListViewEx::Add(const QStringList& pStrings, bool pChecked)
{
    for (const QString& text : pStrings)
        Add(text, pChecked);
}

int TListViewEx::GetTextWidth(const QString& pText) const
{
    return fontMetrics().horizontalAdvance(pText);
}

QRect TListViewEx::GetSubItemRect(QTreeWidgetItem* pItem, int pSubItem, int pBorder) const
{
    QRect result = visualItemRect(pItem);
    // An out-of-range sub-item keeps the rectangle of the whole row.
    if (pSubItem >= 0 && pSubItem < columnCount())
    {
        const QRect cell = visualRect(indexFromItem(pItem, pSubItem));
        result.setLeft(cell.left());
        result.setRight(cell.right());
    }
    // Each side shrinks by pBorder, so a 20-pixel-high row with a border of 2 yields a height of
    // 16.
    if (pBorder > 0)
        result.adjust(pBorder, pBorder, -pBorder, -pBorder);
    return result;
}

QString TListViewEx::SettingsKey() const
{
    // Lists with the same object name read and write the same key.
    return GetDefaultRegPath() + u'\\' + objectName();
}

void TListViewEx::LoadSettings()
{
    // The list is marked as loaded before reading, so a failed read is not retried on the next
    // show.
    fSettingsLoaded = true;
    TRegIniFile settings(SettingsKey());
    TRegistry& key = settings;
    if (key.ValueExists(QStringLiteral("SortColumn")))
        FSortColumn = StrToIntDef(key.ReadString(QStringLiteral("SortColumn")), FSortColumn);
    if (key.ValueExists(QStringLiteral("SortOrder")))
    {
        const int order = StrToIntDef(key.ReadString(QStringLiteral("SortOrder")), FSortDirection);
        // A stored order outside the range of TSortDirection is ignored.
        if (order >= sdNone && order <= sdDescending)
            FSortDirection = static_cast<TSortDirection>(order);
    }
    for (int column = 0; column < columnCount(); ++column)
    {
        // The stored width defaults to the current width. A stored width of 0 or less hides the
        // column, and a positive width shows it at that size.
        const int width =
            StrToIntDef(settings.ReadString(QStringLiteral("ListColumn%1").arg(column),
                                            QStringLiteral("Width"), QString()),
                        columnWidth(column));
        SetColumnVisible(column, width > 0);
        if (width > 0)
            setColumnWidth(column, width);
    }
    // Applies the loaded sort column and direction, and re-sorts if AutoResort is on.
    SetSortColumn(FSortColumn);
}

void TListViewEx::SaveSettings()
{
    TRegIniFile settings(SettingsKey());
    TRegistry& key = settings;
    key.WriteString(QStringLiteral("SortColumn"), QString::number(FSortColumn));
    key.WriteString(QStringLiteral("SortOrder"), QString::number(FSortDirection));
    // Qt reports 0 as the width of a hidden column, so hidden columns are saved as 0 and load
    // hidden again.
    for (int column = 0; column < columnCount(); ++column)
        settings.WriteString(QStringLiteral("ListColumn%1").arg(column), QStringLiteral("Width"),
                             QString::number(columnWidth(column)));
}

void TListViewEx::DoBeginColumnResize(int pColumnIndex, int pWidth)
{
    // Each callback is optional, and an empty std::function is skipped.
    if (OnBeginColumnResize)
        OnBeginColumnResize(this, pColumnIndex, pWidth);
}

void TListViewEx::DoEndColumnResize(int pColumnIndex, int pWidth)
{
    if (OnEndColumnResize)
        OnEndColumnResize(this, pColumnIndex, pWidth);
}

void TListViewEx::DoColumnResize(int pColumnIndex, int pWidth)
{
    if (OnColumnResize)
        OnColumnResize(this, pColumnIndex, pWidth);
}

void TListViewEx::HeaderClicked(int pColumn)
{
    // A click on the sorted column while it is ascending makes it descending. Any other click
    // sorts ascending, so a third click on the same column returns to ascending.
    const TSortDirection direction =
        (pColumn == FSortColumn && FSortDirection == sdAscending) ? sdDescending : sdAscending;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The direction is set directly rather than through SetSortDirection, so that SetSortColumn
    // does the only re-sort.
    FSortDirection = direction;
    SetSortColumn(pColumn);
    // Without AutoResort, SetSortColumn does not sort, so the click sorts here.
    if (!fAutoResort)
        Resort();
    QApplication::restoreOverrideCursor();
    viewport()->update();
}

void TListViewEx::UpdateHeaderArrows()
{
    if (FSortColumn >= 0 && FSortColumn < columnCount() && FSortDirection != sdNone)
    {
        header()->setSortIndicatorShown(true);
        // Qt draws the down arrow for its ascending order; the list shows the up arrow for an
        // ascending sort, as the file managers do.
        header()->setSortIndicator(FSortColumn, FSortDirection == sdAscending ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder);
    }
    else
        header()->setSortIndicatorShown(false);
}

QMenu* TListViewEx::BuildColumnMenu()
{
    // The previous menu is deleted and rebuilt so that its entries match the current columns and
    // titles.
    delete fColumnHeaderMenu;
    fColumnHeaderMenu = new QMenu(this);
    for (int column = 0; column < columnCount(); ++column)
    {
        // Each visible column records its current width, so that showing it again after hiding can
        // restore that width.
        if (!isColumnHidden(column) && columnWidth(column) > 0)
            fColumnsWidth[column] = {columnWidth(column), true};
        QAction* action = fColumnHeaderMenu->addAction(headerItem()->text(column));
        action->setCheckable(true);
        // An entry is checked when its column is shown with a width other than 0.
        action->setChecked(!isColumnHidden(column) && columnWidth(column) != 0);
        connect(action, &QAction::triggered, this,
                [this, column](bool pChecked) { SetColumnVisible(column, pChecked); });
    }
    return fColumnHeaderMenu;
}

void TListViewEx::SetColumnVisible(int pColumn, bool pVisible)
{
    // operator[] creates an entry the first time a column is seen, starting with width 0 and
    // visible.
    TColumnExInfo& info = fColumnsWidth[pColumn];
    if (!pVisible)
    {
        // The width is remembered only while the column is still showing; hiding a column that is
        // already hidden keeps the older width.
        if (!isColumnHidden(pColumn) && columnWidth(pColumn) > 0)
            info.Width = columnWidth(pColumn);
        info.Visible = false;
        setColumnHidden(pColumn, true);
        return;
    }
    info.Visible = true;
    // A column that is already shown with a width is left as it is.
    if (!isColumnHidden(pColumn) && columnWidth(pColumn) > 0)
        return;
    setColumnHidden(pColumn, false);
    // With no remembered width, the width fits the header text plus two header margins and the
    // sort mark. For example, text of 60 pixels, a margin of 4 and a mark of 16 give 84.
    const int width = info.Width > 0 ? info.Width
                                     : GetTextWidth(headerItem()->text(pColumn)) +
                                           2 * style()->pixelMetric(QStyle::PM_HeaderMargin) +
                                           style()->pixelMetric(QStyle::PM_HeaderMarkSize);
    setColumnWidth(pColumn, width);
}

void TListViewEx::ShowColumnMenu(const QPoint& pPosition)
{
    // The position arrives in header viewport coordinates, so it is mapped from there.
    BuildColumnMenu()->popup(header()->viewport()->mapToGlobal(pPosition));
}

void TListViewEx::paintEvent(QPaintEvent* pEvent)
{
    QTreeWidget::paintEvent(pEvent);
    // The message is painted only over an empty list, and only when a message is set.
    if (topLevelItemCount() > 0 || fEmptyListMessage.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const int margin = 5;
    // The box has a 5-pixel margin at the left, top and right; its height of the viewport height
    // minus 5 makes it reach the bottom edge.
    const QRect box(margin, margin, viewport()->width() - 2 * margin,
                    viewport()->height() - margin);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
                     fEmptyListMessage);
}

void TListViewEx::showEvent(QShowEvent* pEvent)
{
    // Settings load only once, on the first show. A failure is logged, and the list shows with its
    // current settings.
    if (fAutoSaveSettings && !fSettingsLoaded)
    {
        try
        {
            LoadSettings();
        }
        catch (const std::exception& pException)
        {
            TMessageManager::Write(QStringLiteral("TListViewEx.LoadSettings"), pException);
        }
    }
    QTreeWidget::showEvent(pEvent);
}

bool TListViewEx::viewportEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip)
    {
        // With long-line tool tips off, the event is consumed, so this list shows no tool tip at
        // all.
        if (!fShowLongLineToolTip)
            return true;
        const auto* help = static_cast<QHelpEvent*>(pEvent);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid())
        {
            const QString text = index.data().toString();
            const QRect cell = visualRect(index);
            // Only a text the column cuts off needs a tool tip.
            if (GetTextWidth(text) + 8 > cell.width())
                QToolTip::showText(help->globalPos(), text, viewport(), cell);
            else
                QToolTip::hideText();
            // Over a cell, the event counts as handled either way; outside any cell, Qt's own
            // handling runs.
            return true;
        }
    }
    return QTreeWidget::viewportEvent(pEvent);
}

bool TListViewEx::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == header()->viewport())
    {
        // A press anywhere on the header viewport arms drag tracking for the sectionResized
        // handler.
        if (pEvent->type() == QEvent::MouseButtonPress)
            fMousePressedOnHeader = true;
        else if (pEvent->type() == QEvent::MouseButtonRelease)
        {
            fMousePressedOnHeader = false;
            if (fTracking)
            {
                fTracking = false;
                // A release on a divider lies at the right edge of the resized column, so looking
                // 4 pixels to the left finds that column rather than the next one. When no column
                // is found there, the width passed is -1.
                const int column = header()->logicalIndexAt(
                    static_cast<QMouseEvent*>(pEvent)->position().toPoint() - QPoint(4, 0));
                DoEndColumnResize(column, column >= 0 ? columnWidth(column) : -1);
            }
        }
    }
    // Events are never filtered out; they always continue to the base class.
    return QTreeWidget::eventFilter(pWatched, pEvent);
}
