/*
 * Shows one folder by building a fresh folder view on each full refresh and swapping it into a
 * host layout. A change notifier and a single-shot timer turn changes in or around the folder into
 * smart refreshes. Navigation runs BrowseTo, then a full Refresh, then NotifyPathChanged, which
 * records the folder in the history unless MoveInHistory is replaying it. Wheel zoom and context
 * menus reach the control through callbacks set on each new view.
 */
#include "shell/view/TQuorSystemShellView.h"

#include "core/files/Directory.h"
#include "shell/view/TQuorFolderView.h"
#include "shell/view/TQuorShellViewColumns.h"
#include "shellui/TShellContextMenu.h"
#include "system/shell/TMultiObjects.h"
#include "system/shell/TPidlHistory.h"
#include "system/shell/TQuorShellChangeNotifier.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

TQuorSystemShellView::TQuorSystemShellView(QWidget* pParent)
    : TQuorShellControl(pParent), fHistory(std::make_unique<TPidlHistory>()),
      fChangeNotifier(new TQuorShellChangeNotifier(this)), fChangeTimer(new QTimer(this)),
      fMainLayout(new QVBoxLayout(this)), fViewHost(new QWidget(this)),
      fViewLayout(new QVBoxLayout(fViewHost))
{
    fChangeTimer->setSingleShot(true);
    fChangeTimer->setInterval(ChangeDelay);
    connect(fChangeTimer, &QTimer::timeout, this, [this] { SmartRefresh(); });
    fChangeNotifier->OnChange = [this](TQuorShellChangeNotifier*, TNotificationEvent,
                                       const QString& pPath1, const QString& pPath2) {
        // The parent is watched for the folder's own removal; its other objects do not matter.
        QString folder = Path();
        // The trailing slash is dropped so that the folder itself matches and, through the added
        // slash, only its real children do: for folder /data, /data/x matches but /data2 does not.
        if (folder.endsWith(u'/'))
            folder.chop(1);
        const auto concerns = [&folder](const QString& pPath) {
            return !pPath.isEmpty() && (pPath == folder || pPath.startsWith(folder + u'/'));
        };
        // A running timer is not restarted, so a burst of changes yields one SmartRefresh
        // ChangeDelay ms after its first change, not after its last.
        if ((concerns(pPath1) || concerns(pPath2)) && !fChangeTimer->isActive())
            fChangeTimer->start();
    };
    fMainLayout->setContentsMargins(0, 0, 0, 0);
    fMainLayout->setSpacing(0);
    fViewLayout->setContentsMargins(0, 0, 0, 0);
    fMainLayout->addWidget(fViewHost, 1);
    // New controls start with extended tiles set, and the starting folder becomes the first
    // history entry.
    fFolderFlags.Include(ffExtendedTiles);
    fHistory->Add(FolderIdList());
    CreateWnd();
}

TQuorSystemShellView::~TQuorSystemShellView()
{
    // Cleared first so that a notification arriving during destruction no longer reaches Path() or
    // the timer.
    fChangeNotifier->OnChange = nullptr;
    // The view reports no more selection changes to a control being destroyed.
    if (fShellView)
        fShellView->OnSelectionChanged = nullptr;
}

void TQuorSystemShellView::SetExtendedTiles(bool pValue)
{
    TQuorShellFolderFlags flags = fFolderFlags;
    pValue ? flags.Include(ffExtendedTiles) : flags.Exclude(ffExtendedTiles);
    SetFolderOptions(flags);
}

void TQuorSystemShellView::SetViewStyle(TQuorViewStyle pValue)
{
    // The comparison comes before the base call, which changes ViewStyle(). Only a switch into
    // vmContent rebuilds the view; other switches do not rebuild here.
    const bool changed = pValue != ViewStyle();
    TQuorShellControl::SetViewStyle(pValue);
    if (changed && pValue == vmContent)
        FullRefresh();
}

void TQuorSystemShellView::SetFolderOptions(const TQuorShellFolderFlags& pValue)
{
    if (pValue == fFolderFlags)
        return;
    TQuorShellControl::SetFolderOptions(pValue);
    FullRefresh();
}

void TQuorSystemShellView::SetEmptyText(const QString& pValue)
{
    TQuorShellControl::SetEmptyText(pValue);
    if (TQuorFolderView* view = GetFolderView())
        view->SetEmptyText(pValue);
}

void TQuorSystemShellView::BrowseTo(const IItemIdListPtr& pItemIdList)
{
    // A null, invalid or non-folder list fails navigation with an empty message and returns
    // without touching the nodewalk or the view.
    if (!pItemIdList || pItemIdList->IsInvalid() || !pItemIdList->IsFolder())
    {
        NavigationFailed(QString());
        return;
    }
    fNodewalk->SetFolderIdList(pItemIdList);
    fContentFilter->SetFolderIdList(pItemIdList);
    FullRefresh();
}

void TQuorSystemShellView::NotifyPathChanged()
{
    TQuorShellControl::NotifyPathChanged();
    // While MoveInHistory runs, the folder reached is the history's current entry, so it is not
    // added again.
    if (!fIsMoving)
        fHistory->Add(FolderIdList());
}

void TQuorSystemShellView::Refresh(TRefreshLevel pRefreshLevel, const IItemIdListPtr&)
{
    const auto populateLater = [this] {
        QTimer::singleShot(PopulatedDelay, this, [this] { Populated(); });
    };
    const IItemIdListPtr folder = FolderIdList();
    // Only folders with a path are checked for existence; a folder without a path never counts as
    // gone.
    const bool gone = folder && !folder->IsInvalid() && !folder->Path().isEmpty() &&
                      !DirectoryExists(folder->Path());
    if (!folder || folder->IsInvalid() || gone)
    {
        // Navigation fails here. Without an OnNavigationImpossible handler, the control then
        // climbs to the parent on its own.
        NavigationFailed(QString());
        // After this refresh has ended, so that the parent gets a view of its own.
        if (!OnNavigationImpossible)
            QTimer::singleShot(0, this, [this] { GoUp(); });
        return;
    }
    // A smart refresh reloads the existing view in place. Without a view yet, it falls through to
    // a full build.
    if (pRefreshLevel == rfSmart && fShellView)
    {
        fShellView->Refresh();
        populateLater();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && isAncestorOf(focus);
    auto* view = new TQuorFolderView(fViewHost);
    ConfigureView(view);
    view->OnContextMenu = [this](const QPoint& pPosition, bool pOnItem) {
        ShowContextMenu(pPosition, pOnItem);
    };
    // IconDimensions is copied so that ZoomViewStyle can change it. Either the style changes and
    // the new size is dropped, or only the size changes. Example: vmIcon at 16 towards the user
    // switches to vmList.
    view->OnZoom = [this](bool pTowardsUser) {
        int size = IconDimensions();
        const TQuorViewStyle style = ZoomViewStyle(ViewStyle(), size, pTowardsUser);
        if (style != ViewStyle())
            SetViewStyle(style);
        else
            SetIconDimensions(size);
    };
    view->Browse(folder,
                 [this](const IItemIdListPtr& pRelative) { return IncludeObject(pRelative); });
    // The old view goes once the new one stands, so the control is never without one.
    TQuorFolderView* old = fShellView;
    fShellView = view;
    fViewLayout->addWidget(view);
    if (old)
    {
        // The grouping stays as the user chose it, in every folder the control goes to.
        TShellColumnId groupBy;
        int groupDirection = 0;
        if (old->GetGroupBy(groupBy, groupDirection))
            view->SetGroupBy(groupBy, groupDirection);
        // Callbacks are cut before deleteLater, which frees the old view only once control is back
        // in the event loop.
        old->OnSelectionChanged = nullptr;
        fViewLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    view->show();
    if (hadFocus)
        view->ItemView()->setFocus();
    if (fColumns)
        fColumns->Refresh();
    if (ViewStyle() == vmAuto)
        ReadViewMode();
    else
        ApplyViewMode();
    WatchFolder();
    if (OnNavigationCompleted)
        OnNavigationCompleted(this);
    NotifyPathChanged();
    populateLater();
}

void TQuorSystemShellView::WatchFolder()
{
    // Pending refreshes and watches of the previous folder are dropped first; a folder without a
    // path is then not watched at all.
    fChangeTimer->stop();
    fChangeNotifier->Clear();
    const IItemIdListPtr folder = FolderIdList();
    if (!folder || folder->IsInvalid() || folder->Path().isEmpty())
        return;
    fChangeNotifier->AddItemIdList(folder, false, DefaultNotificationEvents);
    if (folder->Depth() > 0)
        fChangeNotifier->AddItemIdList(folder->GetParent(), false, DefaultNotificationEvents);
    fChangeNotifier->StartWatching();
}

bool TQuorSystemShellView::DoDefaultAction()
{
    const bool handled = TQuorShellControl::DoDefaultAction();
    const TItemIdLists selected = SelectedItems();
    if (selected.isEmpty())
        return handled;
    // Kept until it can be selected: going back to this folder selects the object opened.
    fLastSelectedFile = selected.first();
    // The control runs the default command itself only when neither handler is set. Any selection
    // makes the result true, even if the base call returned false.
    if (!OnDblClick && !OnDefaultAction)
        InvokeCommandOnSelected(QStringLiteral("default"));
    return true;
}

bool TQuorSystemShellView::IsMovePossible(int pDelta) const
{
    return fHistory->IsMovePossible(pDelta);
}

void TQuorSystemShellView::MoveInHistory(int pDelta)
{
    fIsMoving = true;
    // A shared_ptr holding a null pointer still calls its deleter, so fIsMoving is reset on every
    // exit, exceptions included. Example: MoveInHistory(-2) moves back two entries.
    const std::shared_ptr<void> done(nullptr, [this](void*) { fIsMoving = false; });
    if (pDelta < 0)
        fHistory->MoveBack(-pDelta);
    else
        fHistory->MoveForward(pDelta);
    SetFolderIdList(fHistory->CurrentItemIDList());
}

void TQuorSystemShellView::MoveBack()
{
    if (IsMovePossible(-1))
        MoveInHistory(-1);
}

void TQuorSystemShellView::MoveForward()
{
    if (IsMovePossible(1))
        MoveInHistory(1);
}

bool TQuorSystemShellView::HandleNavigationKey(QKeyEvent* pEvent)
{
    if (TQuorShellControl::HandleNavigationKey(pEvent))
        return true;
    if (pEvent->key() == Qt::Key_Backspace && pEvent->modifiers() == Qt::NoModifier)
    {
        GoUp();
        return true;
    }
    if (pEvent->key() == Qt::Key_F5 && pEvent->modifiers() == Qt::NoModifier)
    {
        FullRefresh();
        if (fShellLink)
            fShellLink->Refresh(this, rfFull, nullptr);
        return true;
    }
    // The view selects its own objects; the link tells the others.
    if (pEvent->matches(QKeySequence::SelectAll) && fShellLink)
        fShellLink->SelectAll(this);
    return false;
}

void TQuorSystemShellView::ShowContextMenu(const QPoint& pGlobalPosition, bool pOnItem)
{
    // A menu set by the caller takes precedence. QPointer yields null once such a menu is deleted;
    // the shell menu is then used if fShellContextMenu allows it.
    QMenu* own = pOnItem ? fPopupMenu.data() : fBackgroundPopupMenu.data();
    if (own)
    {
        own->popup(pGlobalPosition);
        return;
    }
    if (!fShellContextMenu)
        return;
    // The cursor is a copy of the control's nodewalk. A right click on objects points it at the
    // selection, one object directly or several as a multi-object list; the background menu keeps
    // the folder.
    TNodewalk cursor(fNodewalk.get());
    const TItemIdLists selected = SelectedItems();
    if (pOnItem && selected.size() > 1)
        cursor.MultiObjects()->Assign(selected);
    else if (pOnItem && !selected.isEmpty())
        cursor.SetAbsoluteItemIdList(selected.first());
    TShellContextMenu menu(cursor, this);
    const QString verb =
        pOnItem ? menu.ShowContextMenu(pGlobalPosition) : menu.ShowBackgroundMenu(pGlobalPosition);
    // A chosen verb may have changed the folder, so the view is refreshed, except when the menu
    // returns its error marker.
    if (!verb.isEmpty() && verb != QLatin1String("__ERROR__"))
        SmartRefresh();
}
