/*
 * Wraps one breadcrumb bar in a fixed-height widget whose height is the bar's size hint plus a
 * bottom margin, recomputed whenever the bar's panes change. Link, error-message and pane settings
 * are passed straight to the bar. The destructor detaches the bar from its link.
 */
#include "shell/explorer/TQuorShellExplorerAddressbar.h"

#include "shell/breadcrumb/TQuorShellHistoryPane.h"
#include "shell/breadcrumb/TQuorShellSearchEdit.h"

#include <QVBoxLayout>

TQuorShellExplorerAddressbar::TQuorShellExplorerAddressbar(QWidget* pOwner)
    : QWidget(pOwner), fAddressbar(new TQuorShellBreadCrumbBar(this))
{
    setObjectName(QStringLiteral("Addressbar"));
    auto* layout = new QVBoxLayout(this);
    // Only the bottom margin is set, and it is the same gap that PaneHeight adds.
    layout->setContentsMargins(0, 0, 0, BarMargin);
    layout->addWidget(fAddressbar);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(PaneHeight());
}

TQuorShellExplorerAddressbar::~TQuorShellExplorerAddressbar()
{
    // The link keeps no pointer to a bar that goes.
    if (TQuorShellLink* link = fAddressbar->GetShellLink())
        link->UnregisterShellControl(fAddressbar);
    fAddressbar->SetShellLink(nullptr);
}

TQuorShellHistoryPane* TQuorShellExplorerAddressbar::HistoryPane() const
{
    return fAddressbar->HistoryPane();
}

TQuorShellSearchEdit* TQuorShellExplorerAddressbar::SearchEdit() const
{
    return fAddressbar->SearchEdit();
}

TQuorShellLink* TQuorShellExplorerAddressbar::ShellLink() const
{
    return fAddressbar->GetShellLink();
}

void TQuorShellExplorerAddressbar::SetShellLink(TQuorShellLink* pLink)
{
    fAddressbar->SetShellLink(pLink);
}

void TQuorShellExplorerAddressbar::SetVisiblePanes(TQuorShellBreadCrumbBarPanes pValue)
{
    // An unchanged value does nothing. After a change the fixed height is recomputed from the
    // bar's size hint, which reflects its new panes.
    if (pValue == fVisiblePanes)
        return;
    fAddressbar->SetVisiblePanes(pValue);
    fVisiblePanes = pValue;
    setFixedHeight(PaneHeight());
}

void TQuorShellExplorerAddressbar::SetTabStop(bool pValue)
{
    // Without a tab stop, the bar can still take focus by a click.
    fAddressbar->setFocusPolicy(pValue ? Qt::StrongFocus : Qt::ClickFocus);
}

int TQuorShellExplorerAddressbar::PaneHeight() const
{
    return fAddressbar->sizeHint().height() + BarMargin;
}

QSize TQuorShellExplorerAddressbar::sizeHint() const
{
    // A nominal width of 150 with the real pane height.
    return {150, PaneHeight()};
}
