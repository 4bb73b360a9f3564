#pragma once

#include "shell/view/TQuorShellControl.h"

#include <QMenu>
#include <QPointer>

#include <memory>

class QMenu;
class QVBoxLayout;
class QTimer;
class TPidlHistory;
class TQuorShellChangeNotifier;

// The folder control that shows one folder in a folder view of its own: every full refresh makes
// a new view for the folder and replaces the old one once the new one stands. It keeps a
// back/forward history of the folders shown and takes the view's keys (Backspace up, F5 refresh,
// Alt+arrows through the history).
class TQuorSystemShellView : public TQuorShellControl
{
    Q_OBJECT

public:
    // Milliseconds after a (re)build until the view counts as populated.
    static constexpr int PopulatedDelay = 300;
    // Milliseconds a burst of changes in the shown folder is waited out before it is read again.
    static constexpr int ChangeDelay = 200;

    explicit TQuorSystemShellView(QWidget* pParent = nullptr);
    ~TQuorSystemShellView() override;

    bool ExtendedTiles() const { return fFolderFlags.Contains(ffExtendedTiles); }
    void SetExtendedTiles(bool pValue);
    // Sets IconDimensions to the size's pixels.
    void SetIconSize(TQuorIconSize pValue) { SetIconDimensions(IconSizePixels(pValue)); }
    bool Thumbnails() const { return ViewStyle() == vmThumbnail; }
    void SetThumbnails(bool pValue) { SetViewStyle(pValue ? vmThumbnail : vmIcon); }
    bool ShellContextMenu() const { return fShellContextMenu; }
    void SetShellContextMenu(bool pValue) { fShellContextMenu = pValue; }
    // The menu for a right click on selected objects.
    QMenu* PopupMenu() const { return fPopupMenu; }
    void SetPopupMenu(QMenu* pMenu) { fPopupMenu = pMenu; }

    void SetViewStyle(TQuorViewStyle pValue) override;
    void SetFolderOptions(const TQuorShellFolderFlags& pValue) override;
    void SetEmptyText(const QString& pValue) override;
    void Refresh(TRefreshLevel pRefreshLevel, const IItemIdListPtr& pItemIdList) override;
    bool DoDefaultAction() override;
    void MoveBack() override;
    void MoveForward() override;
    void MoveInHistory(int pDelta);
    bool IsMovePossible(int pDelta) const;
    TPidlHistory& History() const { return *fHistory; }

protected:
    void BrowseTo(const IItemIdListPtr& pItemIdList) override;
    void NotifyPathChanged() override;
    bool HandleNavigationKey(QKeyEvent* pEvent) override;
    void ShowContextMenu(const QPoint& pGlobalPosition, bool pOnItem);
    // Where the views are placed; the explorer browser puts this area beside its tree.
    QWidget* ViewHost() const { return fViewHost; }
    QVBoxLayout* MainLayout() const { return fMainLayout; }

    std::unique_ptr<TPidlHistory> fHistory;
    bool fIsMoving = false;
    bool fShellContextMenu = true;
    QPointer<QMenu> fPopupMenu;

private:
    // Watches the shown folder, so that objects made, removed or renamed elsewhere show.
    void WatchFolder();

    TQuorShellChangeNotifier* fChangeNotifier;
    QTimer* fChangeTimer;
    QVBoxLayout* fMainLayout;
    QWidget* fViewHost;
    QVBoxLayout* fViewLayout;
};
