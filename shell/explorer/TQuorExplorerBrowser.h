#pragma once

#include "shell/view/TQuorSystemShellView.h"

#include <functional>
#include <memory>

class QSplitter;
class TQuorExplorerBrowserNavigationTree;
class TQuorOffScreenHelper;
class TQuorShellExplorerAddressbar;
class TQuorShellHistoryPane;
class TQuorShellTree;

enum TQuorShellExplorerPane : quint8
{
    epCommands,
    epCommandsOrganize,
    epCommandsView,
    epDetailsPane,
    epPreviewPane,
    epNavigation,
    epAddressBar,
    epHistory,
    epSearchEdit
};
using TQuorShellExplorerPanes = TSet<TQuorShellExplorerPane, epSearchEdit + 1>;

// The pane set after a change from pOld to pNew: a sub-pane brings its group (command bar,
// address bar), a group without its head loses its sub-panes, and details and preview exclude
// each other with the newly asked one winning.
TQuorShellExplorerPanes NormalizeExplorerPanes(TQuorShellExplorerPanes pNew,
                                               const TQuorShellExplorerPanes& pOld);

// An Explorer-like window in one control: the navigation tree at the left, the address bar with
// history and search box on top, and the folder view. All three follow one another through the
// browser's shell link (its own unless the program assigns one). The command bar, details and
// preview panes are kept in the pane set but have no window here.
class TQuorExplorerBrowser : public TQuorSystemShellView
{
    Q_OBJECT

public:
    explicit TQuorExplorerBrowser(QWidget* pParent = nullptr);
    ~TQuorExplorerBrowser() override;

    TQuorShellExplorerPanes VisiblePanes() const { return fVisiblePanes; }
    void SetVisiblePanes(const TQuorShellExplorerPanes& pValue);
    // Null while the address bar is not among the panes.
    TQuorShellExplorerAddressbar* Addressbar() const { return fAddressbar; }
    TQuorShellHistoryPane* HistoryPane() const;
    TQuorShellTree* ShellTree() const { return fQuorTreeView; }
    TQuorExplorerBrowserNavigationTree* NavigationTree() const { return fTreeViewControl.get(); }
    TQuorOffScreenHelper* OffScreenHelper() const { return fQuorOffScreenHelper; }
    // The browser's own link, used while no other is assigned.
    TQuorShellLink* DefaultShellLink() const { return fDefaultShellLink; }

    // Null gives the browser its own link again.
    void SetShellLink(TQuorShellLink* pLink) override;
    void SetShowErrorMessages(bool pValue) override;
    void SetOleDragDrop(bool pValue) override;
    // Back and forward go through the address bar's history; without the bar they do nothing.
    void MoveBack() override;
    void MoveForward() override;
    // The folder's verb when the tree has the focus, else the selection's.
    bool InvokeCommand(const QString& pCommand);
    void SetFocusOnShellView();
    void SetFocusOnTreeView();
    // Forgets the address bar's history but the current folder.
    void ClearHistory();
    // A file whose path was typed into the address bar: its folder is shown and the file chosen
    // as a double click chooses it (the default action). Nothing happens when the folder does
    // not list it.
    void ChooseFile(const QString& pPath);
    // Takes over what a typed file path does instead of ChooseFile.
    std::function<void(const QString& pPath)> OnFileTyped;

    // The tree's share of the width until the user moves the divider: a third, at least this.
    static constexpr int MinimumTreeWidth = 200;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void PlaceDivider();

    TQuorShellExplorerPanes fVisiblePanes;
    TQuorShellLink* fDefaultShellLink;
    TQuorOffScreenHelper* fQuorOffScreenHelper;
    TQuorShellTree* fQuorTreeView;
    QSplitter* fSplitter;
    bool fDividerMoved = false;
    TQuorShellExplorerAddressbar* fAddressbar = nullptr;
    std::unique_ptr<TQuorExplorerBrowserNavigationTree> fTreeViewControl;
};
