#pragma once

#include <QList>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

class TQuorPageControl;

struct TNavigationGroup
{
    QString Caption;
    int GroupIndex = 0;
    QString Description;
};

// One entry of the navigation list: the page it opens, named by the page's object name so that
// an entry can be declared before its page exists.
class TNavigationItem
{
public:
    const QString& Caption() const { return fCaption; }
    // Stored as one blank followed by the trimmed text.
    void SetCaption(const QString& pValue);
    int GroupIndex = 0;
    int ImageIndex = -1;
    bool Visible = true;
    QWidget* FocusControl(const TQuorPageControl* pPageControl) const;
    void SetFocusControl(QWidget* pPage);
    const QString& FocusControlName() const { return fFocusControlName; }
    void SetFocusControlName(const QString& pValue);

private:
    QString fCaption;
    mutable QPointer<QWidget> fFocusControl;
    QString fFocusControlName;
};

// The pages of a page control as a grouped list; choosing an entry shows its page. The settings
// dialog navigates with it.
class TListViewNavigation : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TListViewNavigation(QWidget* pParent = nullptr);

    TQuorPageControl* PageControl() const { return fPageControl; }
    void SetPageControl(TQuorPageControl* pValue) { fPageControl = pValue; }
    QList<TNavigationGroup>& MenuGroups() { return fMenuGroups; }
    QList<TNavigationItem>& MenuItems() { return fMenuItems; }
    int SelectedItemIndex() const { return fSelectedItemIndex; }
    // Selects the row of item pIndex among the visible items and shows its page. Raises
    // EInvalidArgumentValue for an index beyond the items.
    void SetSelectedItemIndex(int pIndex);
    // The pIndex-th visible item, counting from 0; null when there is none.
    const TNavigationItem* GetVisibleItem(int pIndex) const;

    std::function<void(TListViewNavigation*, const TNavigationItem&, bool pSelected)>
        OnSelectMenuItem;

    // After the entries are declared: every page of the page control that no entry names gets
    // one, and an empty group is added when there is none.
    void Loaded();
    // Rebuilds the rows from the groups and the visible items.
    void Update();
    // What a user's click on a row does.
    void SelectRow(int pRow);

private:
    void ActivatePageOf(const TNavigationItem& pItem);
    QTreeWidgetItem* RowItem(int pRow) const;

    QPointer<TQuorPageControl> fPageControl;
    QList<TNavigationGroup> fMenuGroups;
    QList<TNavigationItem> fMenuItems;
    int fSelectedItemIndex = 0;
    bool fUpdating = false;
};
