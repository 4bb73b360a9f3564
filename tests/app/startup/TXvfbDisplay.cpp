/*
 * Starts an Xvfb server on a display number that has no lock file, connects to it through Xlib and
 * lets a test list the viewable top-level windows, read their titles and send key presses to one
 * of them. The private part holds the server process and the Xlib connection. Every query returns
 * an empty list, 0 or false when that connection never opened, so calls after a failed start do
 * nothing. The destructor closes the connection before it stops the server.
 */
#include "tests/app/startup/TXvfbDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

// Owns the Xvfb process and the one Xlib connection that every query shares; display stays null
// when the server never accepted a connection.
struct TXvfbDisplay::TPrivate
{
    QProcess server;
    Display* display = nullptr;
};

namespace
{
// The top-level windows: children of the root (no window manager reparents them).
QList<Window> TopLevels(Display* pDisplay)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    QList<Window> result;
    // Xlib returns the root's children in stacking order, bottom first, so the result keeps that
    // order; on failure the list is empty.
    if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &children, &count))
        return result;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // IsViewable needs the window and all its ancestors mapped, which drops windows that are
        // created but hidden or withdrawn.
        if (XGetWindowAttributes(pDisplay, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            result << children[i];
    }
    // XQueryTree allocates the child array, which must go back through XFree.
    if (children)
        XFree(children);
    return result;
}

// Reads WM_NAME and takes its bytes as UTF-8; a window without a name gives an empty string.
QString TitleOf(Display* pDisplay, Window pWindow)
{
    XTextProperty property;
    if (!XGetWMName(pDisplay, pWindow, &property) || !property.value)
        return {};
    const QString title = QString::fromUtf8(reinterpret_cast<const char*>(property.value),
                                            int(property.nitems));
    XFree(property.value);
    return title;
}

// The lowest window in the stacking order whose title contains pTitle, compared case-sensitively;
// 0, which is None in X, when no title matches.
Window FindWindow(Display* pDisplay, const QString& pTitle)
{
    for (const Window window : TopLevels(pDisplay))
        if (TitleOf(pDisplay, window).contains(pTitle))
            return window;
    return 0;
}
} // namespace

TXvfbDisplay::TXvfbDisplay() : d(std::make_unique<TPrivate>())
{
    // A display number no other server of this machine uses, from the process id so that tests
    // running side by side differ.
    int number = 200 + int(::getpid() % 500);
    // Only lock files are checked: pid 12345 gives 200 + 345 = 545, and if /tmp/.X545-lock exists,
    // 546 is tried next.
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    fName = QStringLiteral(":%1").arg(number);
    d->server.setProgram(QStringLiteral("Xvfb"));
    // A single 24-bit screen of 1280x1024; "-nolisten tcp" keeps the server off the network,
    // reachable only through local sockets.
    d->server.setArguments({fName, QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
    // Xvfb's error output goes to the test's own stderr, where a failed start can be read.
    d->server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    d->server.start();
    // waitForStarted only means the process was launched; the server may not accept clients yet,
    // hence the polling below.
    if (!d->server.waitForStarted(5000))
    {
        fError = QStringLiteral("Xvfb could not be started: ") + d->server.errorString();
        return;
    }
    const QByteArray name = fName.toLatin1();
    const QDeadlineTimer deadline(10000);
    // Retries every 50 ms for up to 10 s until the server takes the connection.
    while (!d->display && !deadline.hasExpired())
    {
        d->display = XOpenDisplay(name.constData());
        if (!d->display)
            QThread::msleep(50);
    }
    if (!d->display)
        fError = QStringLiteral("Xvfb did not accept connections on ") + fName;
}

TXvfbDisplay::~TXvfbDisplay()
{
    // The client connection is closed first, so it does not outlive the server it talks to.
    if (d->display)
        XCloseDisplay(d->display);
    if (d->server.state() != QProcess::NotRunning)
    {
        // SIGTERM first; after 5 s without exit the process is killed, and the second wait reaps
        // it.
        d->server.terminate();
        if (!d->server.waitForFinished(5000))
            d->server.kill();
        d->server.waitForFinished(5000);
    }
}

bool TXvfbDisplay::IsRunning() const
{
    return d->display != nullptr;
}

QList<unsigned long> TXvfbDisplay::Windows() const
{
    QList<unsigned long> windows;
    if (d->display)
        for (const Window window : TopLevels(d->display))
            windows << window;
    return windows;
}

unsigned long TXvfbDisplay::LargestWindow() const
{
    unsigned long largest = 0;
    long area = 0;
    if (!d->display)
        return 0;
    for (const Window window : TopLevels(d->display))
    {
        XWindowAttributes attributes;
        // The area is computed in long so large sizes cannot overflow int; the strict comparison
        // keeps the lower window on a tie and never picks a window of zero area.
        if (XGetWindowAttributes(d->display, window, &attributes) &&
            long(attributes.width) * attributes.height > area)
        {
            area = long(attributes.width) * attributes.height;
            largest = window;
        }
    }
    return largest;
}

QStringList TXvfbDisplay::WindowTitles() const
{
    QStringList titles;
    if (!d->display)
        return titles;
    for (const Window window : TopLevels(d->display))
        titles << TitleOf(d->display, window);
    return titles;
}

bool TXvfbDisplay::WaitForWindow(const QString& pTitle, int pTimeoutMs) const
{
    const QDeadlineTimer deadline(pTimeoutMs);
    while (d->display)
    {
        // The window is looked for before the deadline is checked, so a timeout of 0 still polls
        // once.
        if (FindWindow(d->display, pTitle))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return false;
}

bool TXvfbDisplay::PressKey(const QString& pTitle, const char* pKey, bool pControl) const
{
    if (!d->display)
        return false;
    const Window window = FindWindow(d->display, pTitle);
    return window && PressKeyIn(window, pKey, pControl);
}

bool TXvfbDisplay::PressKeyIn(unsigned long pWindow, const char* pKey, bool pControl) const
{
    if (!d->display)
        return false;
    const Window window = pWindow;
    // Without a window manager nobody hands out the focus, so the test sets it; RevertToParent
    // passes the focus on when the window goes away.
    XSetInputFocus(d->display, window, RevertToParent, CurrentTime);
    // XSync waits until the server has handled the focus change, so the sleep below counts from
    // there.
    XSync(d->display, False);
    // The program takes the focus change before the key arrives.
    QThread::msleep(200);
    // Synthetic events reach the window directly; the keycode for the key name comes from the
    // server's current keyboard map.
    XKeyEvent event = {};
    event.display = d->display;
    event.window = window;
    event.root = DefaultRootWindow(d->display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.state = pControl ? ControlMask : 0;
    event.keycode = XKeysymToKeycode(d->display, XStringToKeysym(pKey));
    event.type = KeyPress;
    XSendEvent(d->display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    // The same event is sent again as the release, so the program sees a full key stroke.
    event.type = KeyRelease;
    XSendEvent(d->display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    // Flushes both events to the server before returning, so the caller's next wait starts after
    // delivery.
    XSync(d->display, False);
    return true;
}
