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

    // The symbols' colours. A colour other than its default switches the pane's own drawing on,
    // the default switches it off.
    QColor ColorNormal() const { return fColorNormal; }
    void SetColorNormal(const QColor& pValue);
    QColor ColorHot() const { return fColorHot; }
    void SetColorHot(const QColor& pValue);
    QColor ColorPressed() const { return fColorPressed; }
    void SetColorPressed(const QColor& pValue);
    QColor ColorDisabled() const { return fColorDisabled; }
    void SetColorDisabled(const QColor& pValue);
    // Off: the symbols take the desktop palette's colours; on: the pane's own colours. Switched
    // on by a pane 30 pixels high or more.
    bool CustomDraw() const { return fCustomDraw; }
    void SetCustomDraw(bool pValue);
    // Images of the caller's (four per button: normal, hot, pressed, disabled, in the order back,
    // forward, history, up); the pane then makes none of its own. Setting a list turns AutoSize
    // on, clearing it turns AutoSize off. Not owned.
    TQuorImageList* ImageList() const { return fCustomImages; }
    void SetImageList(TQuorImageList* pValue);
    // Off: the pane is exactly as wide as its buttons. A change also flips CustomDraw.
    bool AutoSize() const { return fAutoSize; }
    void SetAutoSize(bool pValue);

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
    void SetColor(QColor& pField, const QColor& pValue, const QColor& pDefault);
    void FitWidth();
    // The colours the symbols take while the pane does not draw its own.
    static QColor DefaultColorNormal(const QPalette& pPalette);
    static QColor DefaultColorHot(const QPalette& pPalette);
    static QColor DefaultColorPressed(const QPalette& pPalette);
    static QColor DefaultColorDisabled(const QPalette& pPalette);

    TQuorImageFromImageList* fNavigateBackward;
    TQuorImageFromImageList* fNavigateForward;
    TQuorImageFromImageList* fDropDown;
    TQuorImageFromImageList* fNavigateUp;
    QMenu* fHistoryList = nullptr;
    std::unique_ptr<TQuorImageList> fImageList;
    TQuorImageList* fCustomImages = nullptr;
    TQuorShellLink* fShellLink = nullptr;
    std::unique_ptr<TPidlHistory> fHistory;
    QColor fColorDisabled;
    QColor fColorHot;
    QColor fColorNormal;
    QColor fColorPressed;
    bool fCustomDraw = false;
    bool fAutoSize = true;
};
