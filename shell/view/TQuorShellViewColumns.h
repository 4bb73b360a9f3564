#pragma once

#include "system/shell/TShellColumns.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class TQuorFolderView;
class TQuorShellControl;
class TQuorShellViewColumns;

// One detail column of a folder control's view, named by its property key.
class TQuorShellViewColumn
{
public:
    TQuorShellViewColumn(const TShellColumnId& pShellColumnId, bool pVisible,
                         TQuorFolderView* pColumnManager, TQuorShellViewColumns* pParent);

    TShellColumnId ShellColumnId() const { return fShellColumnId; }
    // Empty without a view.
    QString Caption() const;
    // At most 79 characters are kept.
    void SetCaption(const QString& pValue);
    bool Visible() const { return fVisible; }
    void SetVisible(bool pValue);
    // 0 without a view.
    int Width() const;
    void SetWidth(int pValue);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void AutoSizeWidth();
    void DefaultSizeWidth();
    TShellColumnId SortBy() const;
    // Makes this column the sort column.
    void SetSortBy();

private:
    QPointer<TQuorFolderView> fColumnManager;
    TQuorShellViewColumns* fParent;
    TShellColumnId fShellColumnId;
    bool fVisible;
};

// The detail columns of the view a folder control hosts: which the folder offers, which are
// visible and in what order, their captions and widths, and the sort column. The list follows
// the view's own column order; every change of the visible set is written back to the view.
// References to single columns hold until the control's next view.
class TQuorShellViewColumns
{
public:
    explicit TQuorShellViewColumns(TQuorShellControl* pOwner);
    ~TQuorShellViewColumns();

    // Reads all columns of the owner's current view again.
    void Refresh();
    TQuorFolderView* ColumnManager() const { return fColumnManager; }
    int Count() const { return int(fItems.size()); }
    TQuorShellViewColumn* Item(int pIndex) const { return fItems.at(pIndex).get(); }
    int VisibleCount() const;

    // The index of the column; a new key is appended as a visible column.
    int Add(const TShellColumnId& pShellColumnId);
    void AddShellColumnIds(const QList<TShellColumnId>& pIds);
    // A new key is inserted as a visible column; a listed one is moved there and shown.
    void Insert(int pIndex, const TShellColumnId& pShellColumnId);
    void InsertShellColumnIds(int pIndex, const QList<TShellColumnId>& pIds);
    // The former index; -1 when the key is not listed.
    int Remove(const TShellColumnId& pShellColumnId);
    bool Contains(const TShellColumnId& pShellColumnId) const;
    bool Show(const TShellColumnId& pShellColumnId);
    // False for a key not listed.
    bool Hide(const TShellColumnId& pShellColumnId);
    void Move(int pCurIndex, int pNewIndex);
    void AutoSize();
    void DefaultSize();
    // The captions of all or of the visible columns, in list order.
    QStringList GetStrings(bool pAll) const;
    // Writes the visible columns, in list order, to the view.
    void Save();

    // The view's sort column; the invalid key when there is none.
    TShellColumnId SortBy() const;
    void SetSortBy(const TShellColumnId& pShellColumnId);

private:
    int IndexOf(const TShellColumnId& pShellColumnId) const;
    void ListChanged();

    bool fUpdating = false;
    TQuorShellControl* fOwner;
    QPointer<TQuorFolderView> fColumnManager;
    mutable int fSortDirection = 1;
    std::vector<std::unique_ptr<TQuorShellViewColumn>> fItems;
};
