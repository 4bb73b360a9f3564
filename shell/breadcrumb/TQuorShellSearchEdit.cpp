/*
 * Turns typed text into a search-results folder scoped to the folder the linked controls show,
 * sends the link to it, and follows the background search so the controls refresh as hits arrive.
 * Text changes reach TextEdited, which either restarts the single-shot timer for a quick search or
 * goes back to the scope once the box is empty; Enter searches at once when quick search is off.
 * fUpdating marks text the control sets itself (SetOwnText, PathChanged), so those changes neither
 * start a search nor go back to the scope. fSearchScope, fSearchFolder and fSearch together
 * describe the current search, and StopSearch runs before fSearch is replaced so only one search's
 * signals reach the edit.
 */
#include "shell/breadcrumb/TQuorShellSearchEdit.h"

#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TShellSearch.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QStyle>

namespace
{
// A function-local static, so one factory is shared by every edit and built on first use; while it
// is empty, CreateSearchFolder falls back to the default results folder.
TQuorShellSearchEdit::TSearchFolderFactory& Factory()
{
    static TQuorShellSearchEdit::TSearchFolderFactory factory;
    return factory;
}
} // namespace

TQuorShellSearchEdit::TQuorShellSearchEdit(QWidget* pParent) : QLineEdit(pParent)
{
    resize(200, sizeHint().height());
    // ShowHint fills %1 with the quoted folder name; until a folder is known the argument is
    // empty.
    fTextHint = QStringLiteral(" %1 durchsuchen");
    setPlaceholderText(fTextHint.arg(QString()));
    fTimer.setSingleShot(true);
    fTimer.setInterval(fQuickSearchDelay);
    // Fires only after TextEdited restarted the timer and the user paused; it searches whatever
    // the box holds at that moment.
    connect(&fTimer, &QTimer::timeout, this, [this]() { Search(text()); });
    // textChanged also fires for text set in code, which is why TextEdited checks fUpdating.
    connect(this, &QLineEdit::textChanged, this, &TQuorShellSearchEdit::TextEdited);
    fButton = addAction(QIcon::fromTheme(QStringLiteral("edit-find"),
                                         style()->standardIcon(QStyle::SP_FileDialogContentsView)),
                        QLineEdit::TrailingPosition);
    // The trailing button clears only when there is text; with an empty box it does nothing and
    // just shows the find icon.
    connect(fButton, &QAction::triggered, this, [this]() {
        if (!text().isEmpty())
            Clear();
    });
}

TQuorShellSearchEdit::~TQuorShellSearchEdit()
{
    // Stopping before unregistering means a running search can no longer refresh the link while
    // the edit is being destroyed.
    StopSearch();
    if (fShellLink)
        fShellLink->UnregisterShellControl(this);
}

void TQuorShellSearchEdit::SetQuickSearchDelay(int pValue)
{
    // Negative values are clamped, so -5 becomes 0 and the search runs on the next pass of the
    // event loop.
    fQuickSearchDelay = std::max(pValue, 0);
    fTimer.setInterval(fQuickSearchDelay);
}

void TQuorShellSearchEdit::SetSearchFolderFactory(TSearchFolderFactory pFactory)
{
    Factory() = std::move(pFactory);
}

IItemIdListPtr TQuorShellSearchEdit::CreateSearchFolder(const QString& pQuery,
                                                        const IItemIdListPtr& pScope)
{
    if (Factory())
        return Factory()(pQuery, pScope);
    return TQuorItemIdList::CreateSearchFolder(pQuery, pScope);
}

void TQuorShellSearchEdit::FollowSearch(bool pRestart)
{
    // Without a results folder or its native pointer there is nothing to follow, and search stays
    // null.
    const TItemIdChain* folder = fSearchFolder ? fSearchFolder->WindowsPointer() : nullptr;
    std::shared_ptr<TShellSearch> search =
        folder ? TShellSearch::Start(*folder, pRestart) : nullptr;
    // When Start hands back the search already followed, its connections stay as they are and
    // nothing is connected twice.
    if (search == fSearch)
        return;
    // The old search is stopped and disconnected before the new one is connected.
    StopSearch();
    fSearch = search;
    if (!fSearch)
        return;
    // Hits are merged into what the controls show; the last refresh rebuilds the list in full,
    // so that the final result is exact.
    connect(fSearch.get(), &TShellSearch::HitsFound, this, [this]() {
        if (fShellLink && fSearchFolder)
            fShellLink->Refresh(this, rfSmart, fSearchFolder);
    });
    connect(fSearch.get(), &TShellSearch::Finished, this, [this]() {
        if (fShellLink && fSearchFolder)
            fShellLink->Refresh(this, rfFull, fSearchFolder);
    });
}

void TQuorShellSearchEdit::StopSearch()
{
    if (!fSearch)
        return;
    // Disconnecting first keeps anything the search emits while stopping from refreshing the link.
    disconnect(fSearch.get(), nullptr, this, nullptr);
    TShellSearch::Stop(fSearch->Folder());
    fSearch.reset();
}

void TQuorShellSearchEdit::UpdateButton()
{
    // Find icon for an empty box, clear icon once there is text, matching what the button does in
    // each case.
    const QString name =
        text().isEmpty() ? QStringLiteral("edit-find") : QStringLiteral("edit-clear");
    const QStyle::StandardPixmap fallback =
        text().isEmpty() ? QStyle::SP_FileDialogContentsView : QStyle::SP_LineEditClearButton;
    fButton->setIcon(QIcon::fromTheme(name, style()->standardIcon(fallback)));
}

void TQuorShellSearchEdit::SetOwnText(const QString& pText)
{
    // The previous flag is restored rather than cleared, so a call made while PathChanged already
    // holds fUpdating keeps it set.
    const bool updating = fUpdating;
    fUpdating = true;
    setText(pText);
    fUpdating = updating;
}

void TQuorShellSearchEdit::TextEdited(const QString& pText)
{
    UpdateButton();
    if (!pText.isEmpty())
    {
        // Each keystroke restarts the single-shot timer: with the 250 ms default, typing "abc"
        // within that time searches once, for "abc", 250 ms after the last key.
        if (fQuickSearch && !fUpdating)
            fTimer.start(fQuickSearchDelay);
        return;
    }
    // Only an emptying by the user goes back to the scope; an emptying set in code just drops the
    // pending search.
    fTimer.stop();
    if (!fUpdating)
        GoBackToScope();
}

void TQuorShellSearchEdit::keyPressEvent(QKeyEvent* pEvent)
{
    // With quick search on, Enter reaches QLineEdit and the timer does the searching.
    if ((pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) && !fQuickSearch)
    {
        Search(text());
        return;
    }
    if (pEvent->key() == Qt::Key_Escape && !text().isEmpty())
    {
        Clear();
        return;
    }
    QLineEdit::keyPressEvent(pEvent);
}

void TQuorShellSearchEdit::Clear()
{
    fTimer.stop();
    // SetOwnText keeps TextEdited from going back to the scope as well, so GoBackToScope runs
    // once, here.
    if (!text().isEmpty())
        SetOwnText(QString());
    GoBackToScope();
}

void TQuorShellSearchEdit::Search(const QString& pQuery)
{
    fTimer.stop();
    // A query of only spaces, or no valid current folder, does nothing beyond stopping the timer.
    if (pQuery.trimmed().isEmpty() || !fCurrentFolder || fCurrentFolder->IsInvalid())
        return;
    // A refined search keeps the folder the first one started from.
    const bool refining =
        fSearchFolder && fSearchScope && fCurrentFolder->Equals(fSearchFolder, ilcExact);
    if (!refining)
        fSearchScope = fCurrentFolder;
    fQuery = pQuery;
    if (OnSearchFolderCreate)
        OnSearchFolderCreate(this, pQuery, fSearchScope->Path());
    // Stopped before fSearchFolder changes, so the old search cannot refresh the controls with the
    // new results folder.
    StopSearch();
    fSearchFolder = CreateSearchFolder(pQuery, fSearchScope);
    FollowSearch(true);
    if (fShellLink && fSearchFolder)
        fShellLink->PathChanged(this, fSearchFolder);
}

void TQuorShellSearchEdit::GoBackToScope()
{
    // Stopped even without a scope. fSearchScope and fSearchFolder stay set, so PathChanged can
    // still recognise a later return to the results folder.
    StopSearch();
    if (!fSearchScope)
        return;
    if (OnSearchFolderDestroy)
        OnSearchFolderDestroy(this);
    if (fShellLink)
        fShellLink->PathChanged(this, fSearchScope);
    ShowHint(fSearchScope);
}

void TQuorShellSearchEdit::ShowHint(const IItemIdListPtr& pFolder)
{
    const QString name = pFolder ? pFolder->DisplayName(dnfInFolder) : QString();
    // Without a folder the name is empty and only a pair of quotes fills %1; trimmed drops the
    // template's leading space.
    setPlaceholderText(fTextHint.arg(QLatin1Char('"') + name + QLatin1Char('"')).trimmed());
}

void TQuorShellSearchEdit::SetShellLink(TQuorShellLink* pLink)
{
    // Nothing more when Relink reports no change or the edit is now unlinked; otherwise the link's
    // current folder is taken as if the path had changed.
    if (!TQuorShellLink::Relink(this, fShellLink, pLink) || !fShellLink)
        return;
    PathChanged(fShellLink->CurrentFolderItemidList());
}

void TQuorShellSearchEdit::PathChanged(const IItemIdListPtr& pPIDL)
{
    if (!pPIDL || pPIDL->IsInvalid())
        return;
    const bool updating = fUpdating;
    fUpdating = true;
    fCurrentFolder = pPIDL;
    // Returning to the results folder, for example through history, restores the query and resumes
    // following its search without starting it afresh.
    if (fSearchFolder && pPIDL->Equals(fSearchFolder, ilcExact))
    {
        setText(fQuery);
        FollowSearch(false);
        if (OnSearchFolderCreate)
            OnSearchFolderCreate(this, fQuery, fSearchScope ? fSearchScope->Path() : QString());
    }
    else
    {
        if (fSearchFolder && !text().isEmpty() && OnSearchFolderDestroy)
            OnSearchFolderDestroy(this);
        StopSearch();
        // Set under fUpdating, so TextEdited does not go back to the scope.
        setText(QString());
    }
    // A quick search still pending from typing would otherwise run in the newly shown folder.
    fTimer.stop();
    fUpdating = updating;
    ShowHint(pPIDL);
}

bool TQuorShellSearchEdit::GoUp()
{
    // The box empties without going back to the scope, and dropping fSearchFolder means a later
    // visit to it is no longer seen as this edit's search.
    SetOwnText(QString());
    StopSearch();
    fSearchFolder.reset();
    return false;
}
