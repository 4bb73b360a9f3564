#pragma once

#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"

#include <QWidget>

class TQuorShellHistoryPane;
class TQuorShellSearchEdit;

// The pane above the explorer browser's folder view: a shell breadcrumb bar with its history pane
// (back, forward, up) and search box. It follows the browser through the browser's link.
class TQuorShellExplorerAddressbar : public QWidget
{
    Q_OBJECT

public:
    // The bar is this many pixels lower than the pane.
    static constexpr int BarMargin = 5;

    explicit TQuorShellExplorerAddressbar(QWidget* pOwner);
    ~TQuorShellExplorerAddressbar() override;

    TQuorShellBreadCrumbBar* Addressbar() const { return fAddressbar; }
    TQuorShellHistoryPane* HistoryPane() const;
    TQuorShellSearchEdit* SearchEdit() const;
    TQuorShellLink* ShellLink() const;
    void SetShellLink(TQuorShellLink* pLink);
    bool ShowErrorMessages() const { return fAddressbar->GetShowErrorMessages(); }
    void SetShowErrorMessages(bool pValue) { fAddressbar->SetShowErrorMessages(pValue); }
    TQuorShellBreadCrumbBarPanes VisiblePanes() const { return fVisiblePanes; }
    void SetVisiblePanes(TQuorShellBreadCrumbBarPanes pValue);
    void SetTabStop(bool pValue);
    // The pane's height: the bar's and the margin.
    int PaneHeight() const;
    QSize sizeHint() const override;

private:
    TQuorShellBreadCrumbBar* fAddressbar;
    TQuorShellBreadCrumbBarPanes fVisiblePanes = 0;
};
