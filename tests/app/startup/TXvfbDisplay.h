#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// A private X server (Xvfb) for one test, and the few things a user does to a program's windows
// there: find a top-level window by its title and press keys in it. Keys go in as synthetic events
// to the window after it got the input focus, as there is no window manager.
class TXvfbDisplay
{
public:
    TXvfbDisplay();
    ~TXvfbDisplay();
    TXvfbDisplay(const TXvfbDisplay&) = delete;
    TXvfbDisplay& operator=(const TXvfbDisplay&) = delete;

    // False when no X server could be started (Xvfb missing); the reason is in Error().
    bool IsRunning() const;
    QString Error() const { return fError; }
    // ":<number>", for the DISPLAY of the program under test.
    QString Name() const { return fName; }

    // The mapped top-level windows and their titles.
    QList<unsigned long> Windows() const;
    QStringList WindowTitles() const;
    // The mapped top-level window with the largest area (the main window beside message boxes
    // and the splash screen); 0 when none is mapped.
    unsigned long LargestWindow() const;
    // Waits up to pTimeoutMs for a mapped top-level window whose title contains pTitle.
    bool WaitForWindow(const QString& pTitle, int pTimeoutMs) const;
    // Gives the window with pTitle in its title the focus and presses the key (an X key name such
    // as "q", "Return", "Escape") with the modifiers; false when there is no such window.
    bool PressKey(const QString& pTitle, const char* pKey, bool pControl = false) const;
    bool PressKeyIn(unsigned long pWindow, const char* pKey, bool pControl = false) const;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
    QString fName;
    QString fError;
};
