#pragma once

#include "core/options/TQuorGlobalOptions.h"

#include <QDialog>

#include <functional>

class QKeyEvent;
class QSessionManager;
struct TWindowPlacement;

enum TFormBorderStyle : quint8
{
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};

enum TFormPosition : quint8
{
    poDesigned,
    poDefault,
    poScreenCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

using TStatusUpdateEvent =
    std::function<void(QObject* pSender, TUpdateLevel pUpdateLevel, const QString& pHintText)>;

// The base of the program's windows. Every window keeps its size, position and state between
// runs (in the options when there are options, else in the registry), offers the support hot keys
// (Ctrl+Alt+C options file, Ctrl+Alt+Shift+D debug mode, Alt+F12 online help, F1 help for the
// focused control), hides the splash screen when it shows, answers the end of the desktop session
// once, and the first window takes the lock file that marks the running program.
class TQUORForm : public QDialog
{
    Q_OBJECT

public:
    explicit TQUORForm(QWidget* pOwner = nullptr);
    ~TQUORForm() override;

    TFormBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(TFormBorderStyle pValue);
    TFormPosition Position() const { return fPosition; }
    void SetPosition(TFormPosition pValue) { fPosition = pValue; }
    bool PreserveFormSettings() const { return fPreserveFormSettings; }
    void SetPreserveFormSettings(bool pValue) { fPreserveFormSettings = pValue; }
    // Width and height of one blank in the main window's font, measured on first read.
    int SpaceWidth();
    int SpaceHeight();

    TStatusUpdateEvent OnStatusUpdate;
    std::function<void(QObject* pSender)> OnWindowMove;
    std::function<void(Qt::WindowStates pState)> OnWindowStateChange;

    // The program's main window; its closing switches the crash report off, and it opens
    // maximised on small screens when nothing was stored.
    static TQUORForm* MainForm();
    void SetMainForm();

    virtual void FormHook() {}
    virtual void UpdateStatus(TUpdateLevel pUpdateLevel, const QString& pHintText);
    // The prefix of the stored placement: the object name ("MainForm").
    virtual QString GetPlacementKey() const;
    virtual void OpenConfigFile();
    // Help for the control or action: its help context or keyword, else its parent's; the index
    // page when none has one. Raises EInvalidOpException without a help file.
    virtual void ShowHelp(QObject* pSender);
    virtual void ShowHint(QObject* pSender) { Q_UNUSED(pSender); }
    // The key test of every key pressed in the window; true when it was a hot key.
    virtual bool IsShortCut(QKeyEvent* pEvent);

    int ShowModal();
    void Maximize();
    void Minimize();
    void HideFormTaskbarButton();
    void ForceForegroundWindow();

    bool SaveWindowPlacement();
    bool RestoreWindowPlacement();
    // The window's placement as the store keeps it; a minimised window counts as normal.
    TWindowPlacement CurrentPlacement() const;

    // Whether the window may close; asked once per close request.
    bool CloseQuery();
    // The desktop session asks whether the program may end; the answer is kept, so that the close
    // which follows does not ask again.
    bool QueryEndSession();
    // The session ends (the window closes) or goes on.
    void EndSession(bool pEnding);

    // The lock file that marks the running program, named after the application; held from the
    // first window until the last one is destroyed.
    static QString InstanceLockFileName();
    static bool InstanceLockHeld();

    void setVisible(bool pVisible) override;

protected:
    // What a descendant answers to a close request; true by default.
    virtual bool CanClose() { return true; }
    virtual void DoShow();
    virtual void DoClose();

    void closeEvent(QCloseEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool PlacementAllowed() const;
    bool ReadStoredPlacement(TWindowPlacement& pPlacement) const;
    void ApplyPlacement(const TWindowPlacement& pPlacement);
    void ToggleDebugMode();
    void CommitDataRequest(QSessionManager& pManager);

    TFormBorderStyle fBorderStyle = bsSizeable;
    // What the form goes back to when it stops being a tool window.
    Qt::WindowType fTypeOutsideTool = Qt::Dialog;
    TFormPosition fPosition = poDesigned;
    bool fPreserveFormSettings = true;
    bool FDoNotQueryClose = false;
    bool FQueryEndSessionResult = true;
    bool fShown = false;
    int fSpaceWidth = 0;
    int fSpaceHeight = 0;
};
