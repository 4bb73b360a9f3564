#pragma once

#include "shell/breadcrumb/TBreadCrumbControl.h"
#include "system/shell/IItemIdList.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellChangeNotifier.h"
#include "system/shell/TQuorShellLink.h"

#include <memory>

class QSplitterHandle;
class TNodewalk;
class TQuorShellBreadCrumbItem;
class TQuorShellBreadCrumbPopupMenu;
class TQuorShellHistoryPane;
class TQuorShellSearchEdit;
class TBreadCrumbComboBox;

enum TQuorShellBreadCrumbBarPane : quint8
{
    bpHistory = 1,
    bpSearchEdit = 2
};
using TQuorShellBreadCrumbBarPanes = quint8;

// The address bar of the shell controls: the crumbs are the folders from the root down to the
// shown folder, each with a drop-down of its subfolders. It follows the other shell controls
// through a link, follows renames and deletions of the shown folders, and can carry a history pane
// at its left and a search box at its right.
class TQuorShellBreadCrumbBar : public TBreadCrumbControl, public IQuorShellControl
{
    Q_OBJECT

public:
    explicit TQuorShellBreadCrumbBar(QWidget* pParent = nullptr);
    ~TQuorShellBreadCrumbBar() override;

    // The shown folder; null without one.
    IItemIdListPtr AbsoluteItemIdList() const;
    // Shows the folder without the root test and tells the link. Null does nothing.
    void Select(const IItemIdListPtr& pItemIdList);
    // Builds the crumbs again from the shown folder.
    void FullRefresh();
    // Fills the edit box's list with these folders ("%NAME%" templates expanded, quotes removed).
    void SetCustomDropDownList(const QStringList& pFolders, bool pClear);

    bool AutomaticRefresh() const { return fAutomaticRefresh; }
    void SetAutomaticRefresh(bool pValue);
    bool FileSystemOnly() const;
    void SetFileSystemOnly(bool pValue);
    TQuorShellFolder RootedAt() const { return fRootedAt; }
    void SetRootedAt(TQuorShellFolder pValue);
    QString RootedAtFileSystemFolder() const { return fRootedAtFileSystemFolder; }
    // Raises ENodewalkError for a path that is no drive root and no existing folder.
    void SetRootedAtFileSystemFolder(const QString& pValue);
    TQuorShellFolder SpecialFolder() const { return fSpecialFolder; }
    void SetSpecialFolder(TQuorShellFolder pValue);
    // Whether a typed path that leads nowhere is reported in a message box; otherwise it is only
    // logged. Either way the bar stays on the last valid folder.
    bool GetShowErrorMessages() override { return (fShowOptions & soShowErrorMessages) != 0; }
    void SetShowErrorMessages(bool pValue) override;
    bool ShowHidden() const { return (fShowOptions & soShowHidden) != 0; }
    void SetShowHidden(bool pValue);
    TQuorShellBreadCrumbBarPanes VisiblePanes() const { return fVisiblePanes; }
    void SetVisiblePanes(TQuorShellBreadCrumbBarPanes pValue);
    TQuorShellHistoryPane* HistoryPane() const { return fHistoryPane; }
    TQuorShellSearchEdit* SearchEdit() const { return fSearchEdit; }
    TQuorShellBreadCrumbPopupMenu* PopupMenu() const { return fPopupMenu; }
    TQuorShellChangeNotifier* ChangeNotifier() const { return fShellChangeNotifier; }
    // The root of the crumbs.
    IItemIdListPtr RootItemIdList() const;
    TQuorShellBreadCrumbItem* Crumb(int pIndex) const;

    // IQuorShellControl
    void SetShellLink(TQuorShellLink* pLink) override;
    TQuorShellLink* GetShellLink() override { return fShellLink; }
    void PathChanged(const IItemIdListPtr& pPIDL) override;
    void FileChanged(const IItemIdListPtr&, const IItemIdListPtr&) override {}
    void SelectAll() override {}
    void Refresh(TRefreshLevel pLevel, const IItemIdListPtr& pPIDL) override;
    bool GoUp() override { return false; }

    QRect DrawingArea() const override;
    void SetBorderStyle(TBorderStyle pValue) override;
    void CloseMenu() override;

    // The user or the link moved the bar to another folder.
    std::function<void(TQuorShellBreadCrumbBar* pSender, const IItemIdListPtr& pFolder)> OnNavigate;

signals:
    // The bar shows another folder; the path is the folder's display path.
    void Navigated(const QString& pPath);

protected:
    void AdjustHeight(int pHeight) override;
    QString GetPath() override;
    QString GetEditText() override;
    void ExpandEditText(const QString& pText, QString& pResult) override;
    IBreadCrumbEditorPtr CreateEditor() override;
    int GetDefaultHeight() override;
    std::unique_ptr<TBreadCrumbItem> CreateItem() override;
    void ParsePath() override;
    QWidget* GetDropDownMenu() override;
    void ShowDropDown(TBreadCrumbItem* pItem) override;
    // Opens the filled menu below the crumb, or takes the crumb's button when it lists nothing.
    void OpenDropDown(TQuorShellBreadCrumbItem* pCrumb, const QPoint& pAt);
    void DoBreadCrumbClick(TBreadCrumbItem* pItem, bool pButton, bool pClicked) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // Follows a folder: nothing for null or invalid lists or one outside the root.
    void NavigateTo(const IItemIdListPtr& pItemIdList);
    void AddCrumbForCursor(bool pCurrent);
    void ShellChanged(TNotificationEvent pEvent, const IItemIdListPtr& pPidl1,
                      const IItemIdListPtr& pPidl2);
    void WatchPath();
    void Announce();
    void PlacePanes();

    TQuorShellHistoryPane* fHistoryPane = nullptr;
    TQuorShellSearchEdit* fSearchEdit = nullptr;
    QWidget* fSearchEditSplitter = nullptr;
    TQuorShellBreadCrumbBarPanes fVisiblePanes = 0;
    std::unique_ptr<TNodewalk> fNodewalk;
    TQuorShellFolder fSpecialFolder = SF_DESKTOP;
    TQuorShellFolder fRootedAt = SF_DESKTOP;
    QString fRootedAtFileSystemFolder;
    TQuorShellLink* fShellLink = nullptr;
    TQuorShellLink* fOwnLink = nullptr;
    TQuorShellChangeNotifier* fShellChangeNotifier = nullptr;
    TBreadCrumbComboBox* fCachedEditorBox = nullptr;
    IBreadCrumbEditorPtr fCachedEditor;
    TQuorShellBreadCrumbPopupMenu* fPopupMenu = nullptr;
    TQuorShellShowOptions fShowOptions = 0;
    bool fAutomaticRefresh = true;
    int fSearchEditWidth = 200;
};
