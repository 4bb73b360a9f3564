#pragma once

#include "tests/support/WaitUntil.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

#include <memory>

// A private X server for one test (Xvfb on an abstract socket only: no lock file, nothing on
// disk, no real desktop sees it) and what a user and a window manager do to a program's windows
// there: find the top-level windows of a process, move and resize one, maximise it, give it the
// input focus and press keys in it. No window manager runs, so the test plays its part. Every
// wait is bounded; the server goes with the object, and with the test process should that die
// first.
class TVirtualDisplay
{
public:
    TVirtualDisplay();
    ~TVirtualDisplay();
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // Empty while the server runs; else why it does not (Xvfb missing, or it did not start).
    QString Error() const { return fError; }
    // ":<number>", the DISPLAY of the program under test.
    QString Name() const { return fName; }
    QRect Screen() const;

    // The viewable top-level windows of the process (its _NET_WM_PID), bottom first.
    QList<quint32> Windows(qint64 pProcessId) const;
    QString Title(quint32 pWindow) const;
    // Whether the window is an ordinary top-level window: not a splash screen, dialog or menu.
    bool IsNormal(quint32 pWindow) const;
    // Waits up to pTimeoutMs for a viewable window of the process that is not among pKnown; 0
    // when none came.
    quint32 WaitForNewWindow(qint64 pProcessId, const QList<quint32>& pKnown, int pTimeoutMs) const;

    // Whether the program has drawn into the window: a band across its middle is not of one
    // colour. The screen's root is black, so a window not yet drawn shows black there.
    bool HasContent(quint32 pWindow) const;

    // The window's place and size on the screen, without a frame (there is no window manager).
    QRect Geometry(quint32 pWindow) const;
    // Moves and resizes the window as a user dragging it would; waits up to pTimeoutMs until the
    // server has it there and the program has taken the change.
    bool SetGeometry(quint32 pWindow, const QRect& pGeometry, int pTimeoutMs = cHangLimitMs) const;
    // What a window manager does when the user maximises the window: the state property of the
    // extended window-manager hints and, once the program has taken that, the whole screen.
    bool Maximize(quint32 pWindow) const;
    // Whether the window's state property says maximised in both directions.
    bool IsMaximized(quint32 pWindow) const;

    // Gives the window the input focus and presses the key (a key symbol such as 'q' or 0xff1b
    // for Escape) with the modifier mask (ControlMask 4, Mod1Mask 8 for Alt).
    bool PressKey(quint32 pWindow, quint32 pKeySym, quint16 pModifiers = 0) const;

    static constexpr quint16 cControl = 4;
    static constexpr quint16 cAlt = 8;
    static constexpr quint32 cEscape = 0xff1b;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
    QProcess fServer;
    QString fName;
    QString fError;
};

// Starts pProgram so that it ends with the test process: a test that is itself killed leaves
// no program behind on the machine.
void StartTiedToTest(QProcess& pProcess, const QString& pProgram, const QStringList& pArguments);
