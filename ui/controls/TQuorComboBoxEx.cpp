/*
 * Gives each row of the drop-down list at least ItemHeight pixels through an item delegate
 * installed on the list view. It also keeps the text selection of an editable box across resizes.
 */
#include "ui/controls/TQuorComboBoxEx.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace
{
class TItemHeightDelegate : public QStyledItemDelegate
{
public:
    TItemHeightDelegate(const TQuorComboBoxEx* pCombo, QObject* pParent)
        : QStyledItemDelegate(pParent), fCombo(pCombo)
    {}

    QSize sizeHint(const QStyleOptionViewItem& pOption, const QModelIndex& pIndex) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(pOption, pIndex);
        // Only raises the height: a row that the style already makes taller keeps its own height.
        size.setHeight(std::max(size.height(), fCombo->ItemHeight()));
        return size;
    }

private:
    const TQuorComboBoxEx* fCombo;
};
} // namespace

TQuorComboBoxEx::TQuorComboBoxEx(QWidget* pParent) : QComboBox(pParent)
{
    setMaxVisibleItems(24);
    view()->setItemDelegate(new TItemHeightDelegate(this, this));
}

int TQuorComboBoxEx::ItemHeight() const
{
    // Example: an "M" 10 pixels high gives lround(14.4) = 14 for the text; with 16-pixel icons the
    // result is 16.
    const int textHeight = static_cast<int>(
        std::lround(1.44 * fontMetrics().boundingRect(QStringLiteral("M")).height()));
    return std::max(iconSize().height(), textHeight);
}

void TQuorComboBoxEx::resizeEvent(QResizeEvent* pEvent)
{
    // A resize must not change what the user has selected in the edit part.
    QLineEdit* edit = lineEdit();
    const int start = edit ? edit->selectionStart() : -1;
    const int length = edit ? edit->selectedText().size() : 0;
    QComboBox::resizeEvent(pEvent);
    if (edit && start >= 0)
        edit->setSelection(start, length);
}
