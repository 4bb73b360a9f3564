/*
 * Extends QComboBox with indented drawing through TIndentDelegate, the file manager's font and a
 * cancel mark. fCancelled turns true when the popup opens or Escape is pressed, and false on
 * editing, choosing an entry or any other key, so after the list closes it tells whether the user
 * left without choosing. Pastes are caught both in keyPressEvent and in an event filter on the
 * line edit, so a copied file's name replaces the text whichever of the two gets the key.
 */
#include "shell/combo/TQuorCustomEditComboBox.h"

#include "shellui/TShellControlHelper.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace
{
// Draws the list's items indented by their level and a little taller than their icon.
class TIndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& pOption,
               const QModelIndex& pIndex) const override
    {
        QStyleOptionViewItem option(pOption);
        // The left edge moves right by 2 plus 8 pixels per level: level 2 starts 18 pixels in.
        option.rect.adjust(2 + pIndex.data(TQuorCustomEditComboBox::IndentRole).toInt() *
                                   TQuorCustomEditComboBox::IndentStep,
                           0, 0, 0);
        QStyledItemDelegate::paint(pPainter, option, pIndex);
    }
    QSize sizeHint(const QStyleOptionViewItem& pOption, const QModelIndex& pIndex) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(pOption, pIndex);
        // At least the icon's height plus 2 (a 16-pixel icon over 14-pixel text gives 18), and the
        // width grows by the same indent so indented text is not cut off.
        size.setHeight(std::max(size.height(), pOption.decorationSize.height()) + 2);
        size.rwidth() += 2 + pIndex.data(TQuorCustomEditComboBox::IndentRole).toInt() *
                                 TQuorCustomEditComboBox::IndentStep;
        return size;
    }
};
} // namespace

TQuorCustomEditComboBox::TQuorCustomEditComboBox(QWidget* pParent) : QComboBox(pParent)
{
    setMaxVisibleItems(24);
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new TIndentDelegate(this));
    // SetEditable rather than setEditable, so the filter is installed on the line edit.
    SetEditable(true);
    SetUseSystemFont(true);
    // Typing or choosing an entry clears the mark that showPopup set.
    connect(this, &QComboBox::editTextChanged, this, [this] { fCancelled = false; });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { fCancelled = false; });
}

QString TQuorCustomEditComboBox::Version() const
{
    return QString::fromLatin1(metaObject()->className()) + QStringLiteral(" V10.3.0.812");
}

void TQuorCustomEditComboBox::SetEditable(bool pValue)
{
    setEditable(pValue);
    // Turning editing on makes a line edit, so the filter is installed on whatever line edit
    // exists after each call.
    if (QLineEdit* edit = lineEdit())
        edit->installEventFilter(this);
    fCancelled = false;
}

void TQuorCustomEditComboBox::SetUseSystemFont(bool pValue)
{
    fUseSystemFont = pValue;
    // Turning the option off keeps the current font; only turning it on applies the file manager's
    // font.
    if (pValue)
    {
        QFont explorerFont = font();
        TShellControlHelper::ApplyExplorerFont(explorerFont);
        setFont(explorerFont);
    }
}

void TQuorCustomEditComboBox::SetParentFont(bool pValue)
{
    if (pValue)
        fUseSystemFont = false;
    // Clearing WA_SetFont marks the font as not set on this widget, so a parent's font propagates
    // to it again.
    setAttribute(Qt::WA_SetFont, !pValue);
}

void TQuorCustomEditComboBox::SelectAll()
{
    if (QLineEdit* edit = lineEdit())
        edit->selectAll();
}

int TQuorCustomEditComboBox::Indent(int pIndex) const
{
    return itemData(pIndex, IndentRole).toInt();
}

void TQuorCustomEditComboBox::SetIndent(int pIndex, int pIndent)
{
    setItemData(pIndex, pIndent, IndentRole);
}

void TQuorCustomEditComboBox::showPopup()
{
    setFocus();
    // Only widens the list; a combo 250 pixels or wider leaves the list's width to Qt.
    if (width() < MinimumDropDownWidth)
        view()->setMinimumWidth(MinimumDropDownWidth);
    // Stays marked cancelled until choosing an entry or typing clears the mark.
    fCancelled = true;
    QComboBox::showPopup();
}

void TQuorCustomEditComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // IsClosingUp in the folder combo measures from this time.
    fLastCloseUp = QDateTime::currentMSecsSinceEpoch();
    emit CloseUp();
}

bool TQuorCustomEditComboBox::PasteFileName()
{
    const QStringList files = TShellControlHelper::GetFilenamesFromClipboard();
    if (files.isEmpty())
        return false;
    setEditText(files.first());
    return true;
}

void TQuorCustomEditComboBox::keyPressEvent(QKeyEvent* pEvent)
{
    const int key = pEvent->key();
    // With CloseupScrollable off, the arrow keys do nothing while the list is closed, so they
    // cannot step through the entries.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !view()->isVisible() && !fCloseupScrollable)
        return;
    // Any key other than Escape clears the mark.
    fCancelled = key == Qt::Key_Escape;
    if (pEvent->matches(QKeySequence::Paste) && PasteFileName())
        return;
    QComboBox::keyPressEvent(pEvent);
}

bool TQuorCustomEditComboBox::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == lineEdit() && pEvent->type() == QEvent::KeyPress)
    {
        auto* key = static_cast<QKeyEvent*>(pEvent);
        if (key->key() == Qt::Key_Escape)
            fCancelled = true;
        // A copied file stands for its name, not for the text of the clipboard.
        if (key->matches(QKeySequence::Paste) && PasteFileName())
            return true;
    }
    return QComboBox::eventFilter(pWatched, pEvent);
}
