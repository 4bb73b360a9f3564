/*
 * Builds the explorer browser from a shell view whose view host is moved into a horizontal
 * splitter beside the navigation tree, with the address bar created on demand above them. Each
 * pane is handed the same shell link, and the link and error-message settings are passed down to
 * the tree and, when it exists, the address bar. A pane change is first normalized by
 * NormalizeExplorerPanes, then creates or deletes the address bar and shows or hides the tree.
 * History commands reach the address bar's history pane and do nothing while the bar is absent.
 */
#include "shell/explorer/TQuorExplorerBrowser.h"

#include "shell/breadcrumb/TQuorShellHistoryPane.h"
#include "shell/explorer/TQuorExplorerBrowserNavigationTree.h"
#include "shell/explorer/TQuorShellExplorerAddressbar.h"
#include "shell/tree/TQuorShellTree.h"
#include "shell/view/TQuorFolderView.h"
#include "shell/view/TQuorOffScreenHelper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

// Takes pNew by value and returns the edited copy. Example: going from {Navigation} to
// {Navigation, History}, the history sub-pane brings in the address bar. Going from {Navigation,
// AddressBar, History} to {Navigation, History}, the head was dropped, so History goes too.
TQuorShellExplorerPanes NormalizeExplorerPanes(TQuorShellExplorerPanes pNew,
                                               const TQuorShellExplorerPanes& pOld)
{
    // A sub-pane adds its head only when the head was not shown before. If it was shown, pNew
    // lacking the head means it was removed, and the second branch then strips both sub-panes.
    const auto group = [&pNew, &pOld](TQuorShellExplorerPane pHead, TQuorShellExplorerPane pSub1,
                                      TQuorShellExplorerPane pSub2) {
        if ((pNew.Contains(pSub1) || pNew.Contains(pSub2)) && !pOld.Contains(pHead))
            pNew.Include(pHead);
        else if (!pNew.Contains(pHead))
        {
            pNew.Exclude(pSub1);
            pNew.Exclude(pSub2);
        }
    };
    group(epCommands, epCommandsView, epCommandsOrganize);
    group(epAddressBar, epHistory, epSearchEdit);
    // Only a pane that was already shown gives way: old {Preview} and new {Preview, Details} end
    // as {Details}. If neither was shown before, both may stay.
    if (pNew.Contains(epDetailsPane) && pOld.Contains(epPreviewPane))
        pNew.Exclude(epPreviewPane);
    else if (pNew.Contains(epPreviewPane) && pOld.Contains(epDetailsPane))
        pNew.Exclude(epDetailsPane);
    return pNew;
}

TQuorExplorerBrowser::TQuorExplorerBrowser(QWidget* pParent)
    : TQuorSystemShellView(pParent), fVisiblePanes({epNavigation}),
      fDefaultShellLink(new TQuorShellLink(this)),
      fQuorOffScreenHelper(new TQuorOffScreenHelper(this, this)),
      fQuorTreeView(new TQuorShellTree(this)), fSplitter(new QSplitter(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("ExplorerBrowser"));
    fQuorTreeView->setObjectName(QStringLiteral("NavigationTree"));
    fTreeViewControl = std::make_unique<TQuorExplorerBrowserNavigationTree>(this, fQuorTreeView);
    // The view host leaves the main layout and goes into the splitter, so tree and folder view
    // share one resizable row. Stretch 0 for the tree and 1 for the view hands any extra width to
    // the view.
    MainLayout()->removeWidget(ViewHost());
    fSplitter->setChildrenCollapsible(false);
    fSplitter->addWidget(fQuorTreeView);
    fSplitter->addWidget(ViewHost());
    fSplitter->setStretchFactor(0, 0);
    fSplitter->setStretchFactor(1, 1);
    // Any drag by the user stops PlaceDivider from resetting the sizes on later resizes.
    connect(fSplitter, &QSplitter::splitterMoved, this, [this] { fDividerMoved = true; });
    PlaceDivider();
    MainLayout()->addWidget(fSplitter, 1);
    fQuorTreeView->setVisible(true);
    // Null gives every pane the browser's default link.
    SetShellLink(nullptr);
}

TQuorExplorerBrowser::~TQuorExplorerBrowser()
{
    // Every pane leaves the link before the browser's own link goes with the browser.
    delete fAddressbar;
    fAddressbar = nullptr;
    fQuorTreeView->SetShellLink(nullptr);
    // The base class's setter is called directly, because the browser's own override would turn
    // null into the default link and hand it back to the panes.
    TQuorShellControl::SetShellLink(nullptr);
}

void TQuorExplorerBrowser::resizeEvent(QResizeEvent* pEvent)
{
    TQuorSystemShellView::resizeEvent(pEvent);
    PlaceDivider();
}

void TQuorExplorerBrowser::PlaceDivider()
{
    // Folder names in the tree stay readable however the browser is first sized; once the user
    // has chosen a width, it is theirs.
    if (fDividerMoved)
        return;
    // Example: a width of 900 gives a tree of 300 and a view of 600. A width of 450 is first
    // raised to 600, giving 200 and 400. The view's share is kept at least 1.
    const int total = std::max(width(), 3 * MinimumTreeWidth);
    const int tree = std::max(MinimumTreeWidth, total / 3);
    fSplitter->setSizes({tree, std::max(1, total - tree)});
}

TQuorShellHistoryPane* TQuorExplorerBrowser::HistoryPane() const
{
    return fAddressbar ? fAddressbar->HistoryPane() : nullptr;
}

void TQuorExplorerBrowser::SetShellLink(TQuorShellLink* pLink)
{
    // The same link goes to the base view, the tree and the address bar, so all three follow each
    // other's navigation. NotifyPathChanged is then raised for the new link.
    TQuorShellLink* link = pLink ? pLink : fDefaultShellLink;
    TQuorShellControl::SetShellLink(link);
    fQuorTreeView->SetShellLink(link);
    if (fAddressbar)
        fAddressbar->SetShellLink(link);
    NotifyPathChanged();
}

void TQuorExplorerBrowser::SetShowErrorMessages(bool pValue)
{
    // An address bar created later copies this setting when it is made.
    TQuorSystemShellView::SetShowErrorMessages(pValue);
    fQuorTreeView->SetShowErrorMessages(pValue);
    if (fAddressbar)
        fAddressbar->SetShowErrorMessages(pValue);
}

void TQuorExplorerBrowser::SetOleDragDrop(bool pValue)
{
    fQuorTreeView->SetOleDragDrop(pValue);
    TQuorSystemShellView::SetOleDragDrop(pValue);
}

void TQuorExplorerBrowser::SetVisiblePanes(const TQuorShellExplorerPanes& pValue)
{
    // The test is on the raw request, before normalization, so a request that normalizes to the
    // current set still runs and refreshes.
    if (pValue == fVisiblePanes)
        return;
    const TQuorShellExplorerPanes panes = NormalizeExplorerPanes(pValue, fVisiblePanes);
    if (panes.Contains(epAddressBar))
    {
        if (!fAddressbar)
        {
            // The bar is created only on first need, parented to the off-screen helper's control,
            // and then inserted at index 0 of the main layout so it sits above the splitter.
            fAddressbar = new TQuorShellExplorerAddressbar(fQuorOffScreenHelper->Control());
            // A typed file is chosen in the browser, as in a file dialog, rather than handed to
            // another program.
            fAddressbar->Addressbar()->OnBeforeOpenFile =
                [this](const QString&, const QString& pPath, bool& pAllowExecute) {
                    pAllowExecute = false;
                    if (OnFileTyped)
                        OnFileTyped(pPath);
                    else
                        ChooseFile(pPath);
                };
            fAddressbar->SetShowErrorMessages(ShowErrorMessages());
            // Tab reaches the bar only when the browser itself can take focus.
            fAddressbar->SetTabStop(focusPolicy() != Qt::NoFocus);
            MainLayout()->insertWidget(0, fAddressbar);
        }
        // The bar's own pane flags mirror History and SearchEdit. The link is reassigned on every
        // call, which also covers a bar just created.
        TQuorShellBreadCrumbBarPanes barPanes = 0;
        if (panes.Contains(epHistory))
            barPanes |= bpHistory;
        if (panes.Contains(epSearchEdit))
            barPanes |= bpSearchEdit;
        fAddressbar->SetVisiblePanes(barPanes);
        fAddressbar->SetShellLink(GetShellLink());
    }
    else if (fAddressbar)
    {
        // Deleting the bar runs its destructor, which takes it off the link.
        delete fAddressbar;
        fAddressbar = nullptr;
    }
    fQuorTreeView->setVisible(panes.Contains(epNavigation));
    fVisiblePanes = panes;
    // The pane set is stored only after the widgets match it, and then the view is fully
    // refreshed.
    FullRefresh();
}

void TQuorExplorerBrowser::MoveBack()
{
    // Each history command does nothing while HistoryPane is null, that is, while there is no
    // address bar.
    if (TQuorShellHistoryPane* pane = HistoryPane())
        pane->MoveBack();
}

void TQuorExplorerBrowser::MoveForward()
{
    if (TQuorShellHistoryPane* pane = HistoryPane())
        pane->MoveForward();
}

void TQuorExplorerBrowser::ClearHistory()
{
    if (TQuorShellHistoryPane* pane = HistoryPane())
        pane->Clear();
}

bool TQuorExplorerBrowser::InvokeCommand(const QString& pCommand)
{
    // Focus decides the target: the tree acts on the current folder, and the view acts on its
    // selection.
    if (fQuorTreeView->hasFocus())
        return InvokeCommandOnFolder(pCommand);
    return InvokeCommandOnSelected(pCommand);
}

void TQuorExplorerBrowser::SetFocusOnShellView()
{
    // Without a folder view, the browser itself takes the focus.
    if (TQuorFolderView* view = GetFolderView())
        view->ItemView()->setFocus();
    else
        setFocus();
}

void TQuorExplorerBrowser::SetFocusOnTreeView()
{
    fQuorTreeView->setFocus();
}

void TQuorExplorerBrowser::ChooseFile(const QString& pPath)
{
    // Example: "/home/a/b.txt" shows "/home/a". "/b.txt" yields an empty folder part, so the root
    // "/" is shown instead.
    const QString folder = pPath.section(u'/', 0, -2);
    SetPath(folder.isEmpty() ? QStringLiteral("/") : folder);
    const int index = IndexOf(pPath);
    // The file must be listed and selectable; only then is the default action run on it.
    if (index < 0 || !SelectItem(index, false))
        return;
    DoDefaultAction();
}
