#pragma once

#include "system/shell/TPidlHistory.h"
#include "system/shell/TQuorShellLink.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class TQuorImageFromImageList;
class TQuorImageList;

// Back, forward, a history drop-down and up over the folders the linked controls have shown.
class TQuorShellHistoryPane : public QWidget, public IQuorShellControl
{
    Q_OBJECT

public:
    explicit TQuorShellHistoryPane(QWidget* pParent = nullptr);
    ~TQuorShellHistoryPane() override;

    TQuorImageFromImageList* BackwardButton() const { return fNavigateBackward; }
    TQuorImageFromImageList* ForwardButton() const { return fNavigateForward; }
    TQuorImageFromImageList* DropDownButton() const { return fDropDown; }
    TQuorImageFromImageList* UpwardButton() const { return fNavigateUp; }
    TPidlHistory& History() { return *fHistory; }

    // Keeps only the current entry.
    void Clear();
    void MoveBack();
    void MoveForward();
    void MoveUp();
    // The history menu, newest entry first; the current one is the default entry.
    QMenu* HistoryMenu();
    void RebuildHistoryMenu();
    // Moves the history to that position as if chosen in the menu.
    void ChooseHistoryEntry(int pPosition);
    // Makes the button images again for the pane's height and colours.
    void RebuildImages();

    QColor ColorNormal() const { return fColorNormal; }
    void SetColorNormal(const QColor& pValue);

    // IQuorShellControl
    void SetShellLink(TQuorShellLink* pLink) override;
    TQuorShellLink* GetShellLink() override { return fShellLink; }
    void PathChanged(const IItemIdListPtr& pPIDL) override;
    void FileChanged(const IItemIdListPtr&, const IItemIdListPtr&) override {}
    void SelectAll() override {}
    void Refresh(TRefreshLevel, const IItemIdListPtr&) override {}
    bool GoUp() override { return false; }

    std::function<void(QObject* pSender)> OnMoveBackward;
    std::function<void(QObject* pSender)> OnMoveForward;
    std::function<void(QObject* pSender)> OnMoveUp;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void UpdateButtons();
    void ShowHistoryMenu();

    TQuorImageFromImageList* fNavigateBackward;
    TQuorImageFromImageList* fNavigateForward;
    TQuorImageFromImageList* fDropDown;
    TQuorImageFromImageList* fNavigateUp;
    QMenu* fHistoryList = nullptr;
    std::unique_ptr<TQuorImageList> fImageList;
    TQuorShellLink* fShellLink = nullptr;
    std::unique_ptr<TPidlHistory> fHistory;
    QColor fColorDisabled;
    QColor fColorHot;
    QColor fColorNormal;
    QColor fColorPressed;
};
