/*
 * Keeps an ordered list of detail-column objects for the view a folder control hosts. Caption and
 * width are read from and written to the view on each call. Visibility is held in each column
 * object and only reaches the view through Save, which writes the visible keys in list order. The
 * fUpdating flag keeps Save from writing during destruction and nested changes. Columns keep a
 * pointer to the view they were built from, so Refresh has to run again once the owner has a new
 * view.
 */
#include "shell/view/TQuorShellViewColumns.h"

#include "shell/view/TQuorFolderView.h"
#include "shell/view/TQuorShellControl.h"

TQuorShellViewColumn::TQuorShellViewColumn(const TShellColumnId& pShellColumnId, bool pVisible,
                                           TQuorFolderView* pColumnManager,
                                           TQuorShellViewColumns* pParent)
    : fColumnManager(pColumnManager), fParent(pParent), fShellColumnId(pShellColumnId),
      fVisible(pVisible)
{}

QString TQuorShellViewColumn::Caption() const
{
    // The mask asks the view for the name only. With no view or a failed lookup the caption is
    // empty, and Refresh uses that to drop the column.
    TQuorColumnInfo info;
    info.dwMask = TQuorColumnInfo::CM_MASK_NAME;
    if (!fColumnManager || !fColumnManager->GetColumnInfo(fShellColumnId, info))
        return {};
    return info.wszName;
}

void TQuorShellViewColumn::SetCaption(const QString& pValue)
{
    if (!fColumnManager)
        return;
    TQuorColumnInfo info;
    info.dwMask = TQuorColumnInfo::CM_MASK_NAME;
    // The result is ignored, so the name is still written when the read fails.
    fColumnManager->GetColumnInfo(fShellColumnId, info);
    // Longer captions are cut to MaxNameLength characters before they are stored in the view.
    info.wszName = pValue.left(TQuorColumnInfo::MaxNameLength);
    fColumnManager->SetColumnInfo(fShellColumnId, info);
}

void TQuorShellViewColumn::SetVisible(bool pValue)
{
    fVisible = pValue;
    // Each visibility change rewrites the view's whole visible set, unless the parent list is
    // updating.
    fParent->Save();
}

int TQuorShellViewColumn::Width() const
{
    TQuorColumnInfo info;
    info.dwMask = TQuorColumnInfo::CM_MASK_WIDTH;
    if (!fColumnManager || !fColumnManager->GetColumnInfo(fShellColumnId, info))
        return 0;
    return info.uWidth;
}

void TQuorShellViewColumn::SetWidth(int pValue)
{
    if (!fColumnManager)
        return;
    TQuorColumnInfo info;
    info.dwMask = TQuorColumnInfo::CM_MASK_WIDTH;
    fColumnManager->GetColumnInfo(fShellColumnId, info);
    info.uWidth = pValue;
    fColumnManager->SetColumnInfo(fShellColumnId, info);
}

void TQuorShellViewColumn::AutoSizeWidth()
{
    SetWidth(CM_WIDTH_AUTOSIZE);
}

void TQuorShellViewColumn::DefaultSizeWidth()
{
    SetWidth(CM_WIDTH_USEDEFAULT);
}

TShellColumnId TQuorShellViewColumn::SortBy() const
{
    return fParent->SortBy();
}

void TQuorShellViewColumn::SetSortBy()
{
    // The column is sorted in the direction the parent last read in SortBy, which starts at 1.
    fParent->SetSortBy(fShellColumnId);
}

// ---------------------------------------------------------------------------------------------

TQuorShellViewColumns::TQuorShellViewColumns(TQuorShellControl* pOwner) : fOwner(pOwner)
{
    // With no view on the owner, the list starts empty.
    Refresh();
}

TQuorShellViewColumns::~TQuorShellViewColumns()
{
    // Freeing the list leaves the view's columns as they are.
    fUpdating = true;
}

void TQuorShellViewColumns::Refresh()
{
    // The old items are kept when there is no view. Because the manager is cleared, Save then
    // writes nothing.
    fColumnManager = fOwner ? fOwner->GetFolderView() : nullptr;
    if (!fColumnManager)
        return;
    fUpdating = true;
    fItems.clear();
    const QList<TShellColumnId> visible = fColumnManager->Columns(CM_ENUM_VISIBLE);
    for (const TShellColumnId& key : fColumnManager->Columns(CM_ENUM_ALL))
    {
        bool shown = false;
        // Keys are compared with IsEqualShellColumnId, and every key is checked against the whole
        // visible list.
        for (const TShellColumnId& visibleKey : visible)
            shown = shown || TShellColumns::IsEqualShellColumnId(visibleKey, key);
        auto column = std::make_unique<TQuorShellViewColumn>(key, shown, fColumnManager, this);
        // Uncaptioned columns are skipped, so Count can be lower than the number of columns the
        // view offers.
        if (!column->Caption().isEmpty())
            fItems.push_back(std::move(column));
    }
    fUpdating = false;
}

int TQuorShellViewColumns::VisibleCount() const
{
    int count = 0;
    for (const auto& column : fItems)
        count += column->Visible() ? 1 : 0;
    return count;
}

int TQuorShellViewColumns::IndexOf(const TShellColumnId& pShellColumnId) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (TShellColumns::IsEqualShellColumnId(fItems.at(i)->ShellColumnId(), pShellColumnId))
            return int(i);
    return -1;
}

void TQuorShellViewColumns::ListChanged()
{
    if (!fUpdating)
        Save();
}

int TQuorShellViewColumns::Add(const TShellColumnId& pShellColumnId)
{
    // A listed key is not added twice, and a hidden one stays hidden.
    const int index = IndexOf(pShellColumnId);
    if (index >= 0)
        return index;
    fItems.push_back(
        std::make_unique<TQuorShellViewColumn>(pShellColumnId, true, fColumnManager, this));
    ListChanged();
    return int(fItems.size()) - 1;
}

void TQuorShellViewColumns::AddShellColumnIds(const QList<TShellColumnId>& pIds)
{
    for (const TShellColumnId& key : pIds)
        Add(key);
}

void TQuorShellViewColumns::Insert(int pIndex, const TShellColumnId& pShellColumnId)
{
    // With 3 items, index 7 becomes 3, which appends, and -1 becomes 0.
    const int target = std::clamp(pIndex, 0, int(fItems.size()));
    const int index = IndexOf(pShellColumnId);
    if (index < 0)
    {
        fItems.insert(fItems.begin() + target, std::make_unique<TQuorShellViewColumn>(
                                                   pShellColumnId, true, fColumnManager, this));
        ListChanged();
        return;
    }
    {
        // The earlier flag is restored afterwards, so showing the column does not save on its own
        // and Move saves once.
        const bool updating = fUpdating;
        fUpdating = true;
        fItems.at(index)->SetVisible(true);
        fUpdating = updating;
    }
    // An existing column can only go to an existing slot. With 3 items, target 3 becomes 2.
    Move(index, std::min(target, int(fItems.size()) - 1));
}

void TQuorShellViewColumns::InsertShellColumnIds(int pIndex, const QList<TShellColumnId>& pIds)
{
    // Consecutive positions keep the ids in their given order. Inserting A and B at 1 gives A at 1
    // and B at 2.
    for (int n = 0; n < pIds.size(); ++n)
        Insert(pIndex + n, pIds.at(n));
}

int TQuorShellViewColumns::Remove(const TShellColumnId& pShellColumnId)
{
    const int index = IndexOf(pShellColumnId);
    if (index < 0)
        return -1;
    // Erasing destroys the column, so pointers to it obtained from Item are no longer valid.
    fItems.erase(fItems.begin() + index);
    ListChanged();
    return index;
}

bool TQuorShellViewColumns::Contains(const TShellColumnId& pShellColumnId) const
{
    return IndexOf(pShellColumnId) >= 0;
}

bool TQuorShellViewColumns::Show(const TShellColumnId& pShellColumnId)
{
    const int index = IndexOf(pShellColumnId);
    if (index >= 0)
    {
        fItems.at(index)->Show();
        return true;
    }
    // An unknown key is appended as visible, and because Add never returns below 0, this is true.
    return Add(pShellColumnId) >= 0;
}

bool TQuorShellViewColumns::Hide(const TShellColumnId& pShellColumnId)
{
    const int index = IndexOf(pShellColumnId);
    if (index < 0)
        return false;
    fItems.at(index)->Hide();
    return true;
}

void TQuorShellViewColumns::Move(int pCurIndex, int pNewIndex)
{
    // Out-of-range indexes are ignored without saving.
    if (pCurIndex < 0 || pCurIndex >= int(fItems.size()) || pNewIndex < 0 ||
        pNewIndex >= int(fItems.size()))
        return;
    // The new index counts in the shortened list: moving 0 to 2 in [A,B,C] gives [B,C,A].
    auto column = std::move(fItems[pCurIndex]);
    fItems.erase(fItems.begin() + pCurIndex);
    fItems.insert(fItems.begin() + pNewIndex, std::move(column));
    Save();
}

void TQuorShellViewColumns::AutoSize()
{
    // Only visible columns are resized.
    for (const auto& column : fItems)
        if (column->Visible())
            column->AutoSizeWidth();
}

void TQuorShellViewColumns::DefaultSize()
{
    for (const auto& column : fItems)
        if (column->Visible())
            column->DefaultSizeWidth();
}

QStringList TQuorShellViewColumns::GetStrings(bool pAll) const
{
    QStringList captions;
    for (const auto& column : fItems)
        if (pAll || column->Visible())
            captions.append(column->Caption());
    return captions;
}

void TQuorShellViewColumns::Save()
{
    if (!fColumnManager || fUpdating)
        return;
    QList<TShellColumnId> keys;
    for (const auto& column : fItems)
        if (column->Visible())
            keys.append(column->ShellColumnId());
    // Hidden columns are left out, and the view takes its column order from the order of this
    // list.
    fColumnManager->SetColumns(keys);
}

TShellColumnId TQuorShellViewColumns::SortBy() const
{
    TShellColumnId key;
    int direction = 1;
    // When the view has no sort column, the cached direction is left as it was.
    if (!fColumnManager || !fColumnManager->GetSortColumn(key, direction))
        return TShellColumns::Invalid();
    // The direction is kept in a mutable member so SetSortBy can reuse it.
    fSortDirection = direction;
    return key;
}

void TQuorShellViewColumns::SetSortBy(const TShellColumnId& pShellColumnId)
{
    if (fColumnManager)
        fColumnManager->SetSortColumn(pShellColumnId, fSortDirection);
}
