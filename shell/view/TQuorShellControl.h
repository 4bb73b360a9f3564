#pragma once

#include "shell/view/TQuorShellViewTypes.h"
#include "shell/view/TQuorSystemShellItem.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellLink.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QTimer;
class TQuorFolderView;
class TQuorShellViewColumns;

// The base of the controls that show the contents of one folder in a hosted folder view: the
// folder cursor, the view options, the events, selection and navigation, and the link to the
// other browsing controls. It answers the view's questions (which objects to list, what a default
// command does, that the selection changed). Creating the view and the history are the
// subclasses' part; selecting in the view is done here over the hosted TQuorFolderView.
class TQuorShellControl : public QWidget, public IQuorShellControl
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* pSender)>;
    using TAddItemEvent = std::function<void(const IQuorSystemShellItemPtr& pItem, bool& pCanAdd)>;
    // The delay after which a changed selection is passed to the link, in milliseconds.
    static constexpr int SelectionChangeDelay = 250;

    explicit TQuorShellControl(QWidget* pParent = nullptr);
    ~TQuorShellControl() override;

    // The class name followed by the version of the control library.
    QString Version() const;

    // Navigation.
    QString Path() const;
    void SetPath(const QString& pValue);
    IItemIdListPtr FolderIdList() const;
    void SetFolderIdList(const IItemIdListPtr& pValue);
    TQuorShellFolder SpecialFolder() const;
    void SetSpecialFolder(TQuorShellFolder pValue);
    bool GoUp() override;
    virtual void MoveBack() = 0;
    virtual void MoveForward() = 0;

    // View options.
    QString Filter() const;
    void SetFilter(const QString& pValue);
    TQuorViewStyle ViewStyle() const { return fViewStyle; }
    virtual void SetViewStyle(TQuorViewStyle pValue);
    int IconDimensions() const { return fIconDimensions; }
    virtual void SetIconDimensions(int pValue);
    TQuorShellCheckMode CheckMode() const;
    void SetCheckMode(TQuorShellCheckMode pValue);
    TQuorShellColumnHeader ColumnHeader() const;
    virtual void SetColumnHeader(TQuorShellColumnHeader pValue);
    TQuorShellFolderFlags FolderOptions() const { return fFolderFlags; }
    virtual void SetFolderOptions(const TQuorShellFolderFlags& pValue);
    QString EmptyText() const { return fEmptyText; }
    virtual void SetEmptyText(const QString& pValue);
    TQuorShellShowOptions ShowOptions() const { return fShowOptions; }
    void SetShowOptions(TQuorShellShowOptions pValue);
    bool ShowFolders() const { return fShowFolders; }
    void SetShowFolders(bool pValue);
    bool ShowFiles() const { return (fShowOptions & soShowFiles) != 0; }
    void SetShowFiles(bool pValue);
    bool ShowHidden() const { return (fShowOptions & soShowHidden) != 0; }
    void SetShowHidden(bool pValue);
    bool ShowNethood() const { return (fShowOptions & soShowNethood) != 0; }
    bool ShowRecycleBin() const { return (fShowOptions & soShowRecycleBin) != 0; }
    bool ShowErrorMessages() const;
    virtual void SetShowErrorMessages(bool pValue);
    bool OleDragDrop() const { return fOleDragDrop; }
    virtual void SetOleDragDrop(bool pValue);
    // Grouping of the details view under group headers by one column. Reading takes the key
    // and direction (1 ascending, -1 descending, 0 none) from the view and keeps the direction;
    // writing groups ascending when the direction last read is 1. Without a view the key is the
    // invalid one. A group subset count only marks the folder flags.
    TShellColumnId GroupBy() const;
    void SetGroupBy(const TShellColumnId& pKey);
    void Ungroup() { SetGroupBy(TShellColumns::Invalid()); }
    int GroupDirection() const { return fGroupDirection; }
    quint32 GroupSubsetCount() const { return fGroupSubsetCount; }
    void SetGroupSubsetCount(quint32 pValue);
    // Created on first use; refreshed with every new view.
    TQuorShellViewColumns* Columns();

    // The link to the other browsing controls; the control does not own it.
    void SetShellLink(TQuorShellLink* pLink) override;
    TQuorShellLink* GetShellLink() override { return fShellLink; }
    QMenu* BackgroundPopupMenu() const { return fBackgroundPopupMenu; }
    void SetBackgroundPopupMenu(QMenu* pMenu) { fBackgroundPopupMenu = pMenu; }

    // The hosted view; null while there is none.
    virtual TQuorFolderView* GetFolderView() const;
    // -1 without a view.
    int ItemCount() const;
    IQuorSystemShellItemPtr Selected();
    virtual int SelectedCount() const;
    virtual int SelectedIndex() const;
    // The shown paths of the selected objects.
    QStringList SelectedFiles() const;
    TItemIdLists SelectedItems() const;
    TItemIdLists GetAllItems() const;
    IQuorSystemShellItemPtr GetItem(int pIndex);
    bool IsFolder(int pIndex);
    TQuorShellFolder IsSpecialObject(int pIndex);
    QString GetFullPath(int pIndex);
    qint64 SelectedFilesSize() const;
    // The index of a listed object named by its path, its name in the folder or a path below the
    // folder; -1 when none.
    int IndexOf(const QString& pPath);

    // Selection; index -2 stands for every object.
    virtual bool SelectItem(int pIndex, bool pAdd);
    virtual bool SelectItem(const IItemIdListPtr& pRelativeItemIdList, bool pAdd);
    virtual bool DeselectItem(int pIndex);
    virtual bool DeselectItem(const IItemIdListPtr& pRelativeItemIdList);
    virtual bool IsSelected(int pIndex) const;
    virtual bool IsSelected(const IItemIdListPtr& pRelativeItemIdList) const;
    virtual bool EnsureVisible(int pIndex);
    virtual bool EnsureVisible(const IItemIdListPtr& pRelativeItemIdList);
    virtual void EditSelected();
    void SelectAll() override;
    void DeselectAll() { DeselectItem(-2); }

    // Refresh.
    void FullRefresh();
    void SmartRefresh();
    void Refresh(TRefreshLevel pRefreshLevel, const IItemIdListPtr& pItemIdList) override = 0;

    // Commands.
    bool InvokeCommandOnFolder(const QString& pCommand);
    bool InvokeCommandOnSelected(const QString& pCommand);
    // A folder in the current one; an empty name takes "Neuer Ordner" with a free number.
    // pEditMode selects the new folder for renaming once the view has listed it.
    bool CreateDir(const QString& pName, bool pEditMode);

    // IQuorShellControl.
    void PathChanged(const IItemIdListPtr& pItemIdList) override;
    void FileChanged(const IItemIdListPtr& pFolderPIDL, const IItemIdListPtr& pFilePIDL) override;

    // Whether the view lists the object (relative to the current folder).
    bool IncludeObject(const IItemIdListPtr& pRelativeItemIdList);
    // The view's default command: true when the control handled it.
    virtual bool DoDefaultAction();

    TAddItemEvent OnAddItem;
    TNotifyEvent OnBeforeFullRefresh;
    TNotifyEvent OnChanged;
    TNotifyEvent OnDefaultAction;
    TNotifyEvent OnNavigationCompleted;
    TNotifyEvent OnNavigationImpossible;
    TNotifyEvent OnPathChanged;
    TNotifyEvent OnPopulated;
    TNotifyEvent OnSelectionChanged;
    // The control's own double-click handler; assigned, it keeps the view from opening objects.
    TNotifyEvent OnDblClick;

protected:
    virtual void BrowseTo(const IItemIdListPtr& pItemIdList) = 0;
    virtual bool InvokeInsteadOfBrowse(const IItemIdListPtr& pItemIdList);
    virtual void NotifyPathChanged();
    void DoPathChanged();
    void NavigationFailed(const QString& pText);
    void ShowError(const QString& pText);
    void Changed();
    // Run by the subclasses once the view has its objects.
    void Populated();
    void DoSelectionChanged();
    virtual void ApplyFolderFlags(bool pReplace);
    void ApplyViewMode();
    void ReadViewMode();
    // The position of the object in view order; pByDisplay compares shown names.
    int FindIndex(const IItemIdListPtr& pItemIdList, bool pByDisplay) const;
    // The first creation of the window: the first navigation.
    void CreateWnd();
    // Hands a new view the control's view options and the include test.
    void ConfigureView(TQuorFolderView* pView);
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    // Back, forward and up keys of every view; true when taken.
    virtual bool HandleNavigationKey(QKeyEvent* pEvent);

    std::unique_ptr<TNodewalk> fNodewalk;
    std::unique_ptr<TNodewalk> fContentFilter;
    QPointer<TQuorFolderView> fShellView;
    int fIconDimensions = 48;
    TQuorViewStyle fViewStyle = vmAuto;
    TQuorShellShowOptions fShowOptions = soShowNethood | soShowRecycleBin | soShowFiles;
    bool fShowFolders = true;
    TQuorShellFolderFlags fFolderFlags;
    bool fOleDragDrop = true;
    QPointer<QMenu> fBackgroundPopupMenu;
    QString fEmptyText;
    IItemIdListPtr fLastSelectedFile;
    bool fEditLastSelectedFileAfterPopulation = false;
    bool fCurrentlyRefreshing = false;
    std::unique_ptr<TQuorShellViewColumns> fColumns;
    TQuorShellLink* fShellLink = nullptr;
    QTimer* fSelectionChangeTimer;
    bool fSuspendSelectionChanged = false;
    quint32 fGroupSubsetCount = 0;
    mutable int fGroupDirection = 1;

private:
    void SelectionChangeTimerTimer();
};
