/*
 * Each entry's Qt::UserRole data holds the address of a TQuorComboItem that the combo owns:
 * AddItem stores it, GetQuorComboItem reads it back, and Delete and Clear free it. fUseEditText
 * notes that the user typed into the line edit; on gaining or losing focus SyncTextAndSelection
 * then selects the matching entry or keeps the typed text, and choosing an entry clears the flag.
 */
#include "shell/combo/TQuorCustomFolderCombo.h"

#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellControlHelper.h"

#include <QDateTime>
#include <QLineEdit>

namespace
{
// How long after hidePopup IsClosingUp stays true.
constexpr qint64 ClosingUpMs = 100;

QString WithoutTrailingSlash(const QString& pPath)
{
    QString path = pPath;
    // Only trailing slashes go, and at least one character stays: "/home//" becomes "/home" while
    // "/" stays "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}
} // namespace

TQuorCustomFolderCombo::TQuorCustomFolderCombo(QWidget* pParent) : TQuorCustomEditComboBox(pParent)
{
    setIconSize(QSize(16, 16));
    SetAutoSuggest(true);
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int pIndex) { DoSelect(pIndex); });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (lineEdit() && lineEdit()->isModified())
            fUseEditText = true;
    });
}

TQuorCustomFolderCombo::~TQuorCustomFolderCombo()
{
    // QComboBox does not free the items stored as plain addresses, so they are freed here.
    Clear();
}

void TQuorCustomFolderCombo::SetAutoSuggest(bool pValue)
{
    fAutoSuggest = pValue;
    if (QLineEdit* edit = lineEdit())
        TShellControlHelper::EnableAutoComplete(edit, pValue, false);
}

void TQuorCustomFolderCombo::Clear()
{
    // Back to front, so the indices not yet deleted stay valid.
    for (int i = count() - 1; i >= 0; --i)
        Delete(i);
}

void TQuorCustomFolderCombo::Delete(int pIndex)
{
    if (pIndex < 0 || pIndex >= count())
        return;
    delete GetQuorComboItem(pIndex);
    // Cleared before removeItem, so the entry no longer points at the freed item while removeItem
    // runs and any signals it emits are handled.
    setItemData(pIndex, QVariant(), Qt::UserRole);
    removeItem(pIndex);
}

int TQuorCustomFolderCombo::IndexOfPath(const QString& pFullPath) const
{
    const QString wanted = WithoutTrailingSlash(pFullPath);
    for (int i = 0; i < count(); ++i)
    {
        TQuorComboItem* item = GetQuorComboItem(i);
        // The desktop entry never matches by its path, only by its caption in the check below.
        const bool desktop = item && item->PIDL() && item->PIDL()->IsSpecialFolder(SF_DESKTOP);
        if (item && !desktop &&
            WithoutTrailingSlash(item->Path()).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
        // The caption is compared with the text as given, trailing slashes included.
        if (itemText(i).compare(pFullPath, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TQuorCustomFolderCombo::AddItem(TQuorComboItem* pItem, const QString& pCaption, int pIconNumber,
                                    int pIndent, int pIndex)
{
    // With 3 entries, an index of 7 or -1 both become 3, appending at the end.
    const int index = (pIndex < 0 || pIndex > count()) ? count() : pIndex;
    pItem->SetCaption(pCaption);
    int icon = pIconNumber;
    if (icon < 0)
    {
        const IItemIdListPtr list = pItem->PIDL();
        // An item with a list gets its own icon from the system image list, one without gets the
        // plain folder icon.
        icon = list ? TQuorSystemImageList::GetIndexFromItemIdList(list, false)
                    : TQuorSystemImageList::GetFolderIconNumber(false);
    }
    insertItem(index, TQuorSystemImageList::GetInstance(si_small)->Icon(icon), pCaption,
               QVariant::fromValue(quintptr(pItem)));
    SetIndent(index, pIndent);
    return index;
}

TQuorComboItem* TQuorCustomFolderCombo::GetQuorComboItem(int pIndex) const
{
    if (pIndex < 0 || pIndex >= count())
        return nullptr;
    return reinterpret_cast<TQuorComboItem*>(itemData(pIndex, Qt::UserRole).value<quintptr>());
}

QString TQuorCustomFolderCombo::SelectedPath() const
{
    TQuorComboItem* item = SelectedItem();
    return item ? item->Path() : QString();
}

bool TQuorCustomFolderCombo::IsClosingUp() const
{
    // Example: closed at 1000 ms, a call at 1080 ms gives true and one at 1100 ms gives false.
    return QDateTime::currentMSecsSinceEpoch() - fLastCloseUp < ClosingUpMs;
}

void TQuorCustomFolderCombo::DoSelect(int)
{
    fUseEditText = false;
    // Choosing an entry means the list was not cancelled.
    fCancelled = false;
    if (OnSelect)
        OnSelect(this);
    emit Selected(currentIndex());
}

void TQuorCustomFolderCombo::SyncTextAndSelection()
{
    // With empty text the selected entry's path is matched instead.
    const QString text = currentText().isEmpty() ? SelectedPath() : currentText();
    const int index = IndexOfPath(text);
    if (index >= 0)
    {
        setCurrentIndex(index);
        fUseEditText = false;
        return;
    }
    // No entry has the text: the selection is dropped and the text put back, since dropping the
    // selection can empty the edit.
    setCurrentIndex(-1);
    setEditText(text);
}

void TQuorCustomFolderCombo::focusInEvent(QFocusEvent* pEvent)
{
    TQuorCustomEditComboBox::focusInEvent(pEvent);
    // The base handler runs first; the sync happens only when the user typed since the last
    // choice.
    if (fUseEditText)
        SyncTextAndSelection();
}

void TQuorCustomFolderCombo::focusOutEvent(QFocusEvent* pEvent)
{
    TQuorCustomEditComboBox::focusOutEvent(pEvent);
    if (fUseEditText)
        SyncTextAndSelection();
}
