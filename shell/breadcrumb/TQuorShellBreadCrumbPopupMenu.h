#pragma once

#include "system/shell/IItemIdList.h"

#include <QFrame>

#include <functional>

class QListWidget;
class QListWidgetItem;
class TQuorShellBreadCrumbBar;

// The drop-down of a shell breadcrumb crumb: the subfolders of the crumb's folder and, for the
// root button and the overflow crumb, the folded crumbs above them. Choosing an entry moves the
// bar there.
class TQuorShellBreadCrumbPopupMenu : public QFrame
{
    Q_OBJECT

public:
    explicit TQuorShellBreadCrumbPopupMenu(TQuorShellBreadCrumbBar* pOwner);

    int DropDownCount() const { return FDropDownCount; }
    // Values below 2 become 2.
    void SetDropDownCount(int pValue);
    bool FileSystemOnly() const { return fFileSystemOnly; }
    void SetFileSystemOnly(bool pValue) { fFileSystemOnly = pValue; }
    bool ShowHidden() const { return fShowHidden; }
    void SetShowHidden(bool pValue) { fShowHidden = pValue; }
    // The folder the bar shows; its next element below the listed folder is drawn bold.
    IItemIdListPtr FolderIdList() const { return FCurrentFolderIdList; }
    // The folder the bar shows and the one whose subfolders are listed, which is read once here:
    // a slow folder is asked by one worker only.
    void SetFolderIdList(const IItemIdListPtr& pShown, const IItemIdListPtr& pListed);
    // The folder whose subfolders are listed; for the root also the folded crumbs.
    IItemIdListPtr SelectedFolderIdList() const { return fSelectedFolderIdList; }
    void SetSelectedFolderIdList(const IItemIdListPtr& pValue);
    int ItemCount() const;
    // True while the subfolders of a slow folder (the network, a server, a network mount) are
    // read on a worker; the entries come later and OnFilled is called then.
    bool IsReading() const { return fReading; }
    QListWidget* ShellList() const { return FShellList; }
    QListWidget* OverflowList() const { return FOverflowedItems; }
    // Nothing shows without an entry.
    void Popup(int pX, int pY);
    void Close();
    // Chooses the entry of that row of the subfolder list (tests and the keyboard).
    void ChooseShellEntry(int pRow);

    std::function<void(TQuorShellBreadCrumbPopupMenu* pSender, const IItemIdListPtr& pFolder)>
        OnItemClicked;
    std::function<void(TQuorShellBreadCrumbPopupMenu* pSender)> OnFilled;

protected:
    void hideEvent(QHideEvent* pEvent) override;
    // While open the menu holds the pointer; over the bar it goes on to the crumbs, so that
    // moving along the row opens the drop-down of the crumb below the pointer.
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    struct TEntry
    {
        QString fName;
        int fIconNumber = -1;
        IItemIdListPtr fList;
    };
    // The subfolders of pFolder; nothing for a folder that cannot be read. Touches no widget, so
    // that it can run on a worker.
    static QList<TEntry> ReadEntries(const IItemIdListPtr& pFolder, bool pFileSystemOnly,
                                     bool pShowHidden);
    void ShowEntries(const QList<TEntry>& pEntries);
    void FillShellList();
    void FillOverflowList();
    void Choose(QListWidgetItem* pItem);

    TQuorShellBreadCrumbBar* FOwner;
    QListWidget* FOverflowedItems;
    QListWidget* FShellList;
    int FDropDownCount = 18;
    IItemIdListPtr FCurrentFolderIdList;
    IItemIdListPtr fSelectedFolderIdList;
    bool fFileSystemOnly = false;
    bool fShowHidden = false;
    bool fReading = false;
    // Counts the fills, so that the entries of a folder no longer listed are dropped.
    int fFillCount = 0;
};
