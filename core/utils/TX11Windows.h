#pragma once

#include <QList>
#include <QString>

#include <memory>

// Other programs' top-level windows on an X11 display (also XWayland), through a connection of
// its own: the list the window manager keeps (EWMH), else the root window's children; their
// process, title, class and owner; closing and activating one. Wayland lets no program find or
// activate another's windows, so without an X display nothing is found. Window handles are X
// window ids; 0 is none.
class TX11Windows
{
public:
    // Connects to the display DISPLAY names; IsOpen() tells whether that worked.
    TX11Windows();
    ~TX11Windows();
    TX11Windows(const TX11Windows&) = delete;
    TX11Windows& operator=(const TX11Windows&) = delete;

    bool IsOpen() const;
    // Why no display is open, for the log: names Wayland when the session is one.
    static QString UnavailableReason();

    // In stacking order from the bottom as the window manager lists them, else in the order the
    // root window has them.
    QList<quint32> TopLevelWindows();
    // The process that owns the window (_NET_WM_PID); 0 when the window does not say.
    quint32 ProcessId(quint32 pWindow);
    QString Title(quint32 pWindow);
    // The class part of WM_CLASS, which the window's program chose ("remitra" and "Remitra":
    // instance and class; both are matched).
    QStringList ClassNames(quint32 pWindow);
    // A transient window (a dialog) belongs to another window.
    bool HasOwner(quint32 pWindow);
    // Mapped and viewable, or iconified (minimised).
    bool IsVisibleOrMinimised(quint32 pWindow);

    // Asks the window to close as its close button would: through the window manager when one
    // runs, else by the window's own delete protocol. True when the request was sent.
    bool Close(quint32 pWindow);
    // Restores, raises and activates the window; true when it then is the active window (or has
    // the input focus where no window manager keeps an active window).
    bool Activate(quint32 pWindow);
    quint32 ActiveWindow();

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};
