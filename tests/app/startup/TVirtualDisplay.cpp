/*
 * Starts a private Xvfb server that dies with the test process, connects to it over xcb, and does
 * itself what a window manager would for the program under test: it finds the program's windows by
 * their _NET_WM_PID, reads titles, types, states and geometry, moves and maximises windows, and
 * sends synthetic key presses. The constructor has to succeed first (Error() empty); until then
 * the screen pointer stays null and every query gives an empty result, false or 0. Each xcb reply
 * is held in a TReply so that it is freed on every return path, and changes are followed by a ping
 * so the program has handled them before the caller goes on.
 */
#include "tests/app/startup/TVirtualDisplay.h"
#include "tests/support/WaitUntil.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace
{
// xcb hands out replies allocated with malloc, so they must be released with std::free, not
// delete; TReply gives them an owner that does this.
template <typename T> struct TFreeReply
{
    void operator()(T* pReply) const { std::free(pReply); }
};
template <typename T> using TReply = std::unique_ptr<T, TFreeReply<T>>;

// Pause between polls while the server starts, while waiting for a new window, and while waiting
// for a geometry change.
constexpr int cPollMs = 50;
} // namespace

// Connection and screen stay null when the constructor fails; every public method checks the
// screen before it touches the connection.
struct TVirtualDisplay::TPrivate
{
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    // Serial of the last ping sent, so an answer to an earlier ping that arrives late is not taken
    // for the current one.
    quint32 pings = 0;

    // Interns the name with only_if_exists 0, so the atom is created when missing; a blocking
    // round trip, XCB_ATOM_NONE when the request fails.
    xcb_atom_t Atom(const char* pName) const
    {
        TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(std::strlen(pName)), pName),
            nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Reads at most 1024 32-bit units (4096 bytes) from offset 0; empty when the request fails or
    // the window lacks the property, which the server reports as type NONE.
    QByteArray Property(xcb_window_t pWindow, xcb_atom_t pProperty, xcb_atom_t pType) const
    {
        TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, pWindow, pProperty, pType, 0, 1024),
            nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    // Splits the value into 4-byte atoms in host order; a trailing partial value is dropped, so 8
    // bytes give two atoms and 7 bytes give one.
    QList<xcb_atom_t> Atoms(xcb_window_t pWindow, xcb_atom_t pProperty) const
    {
        const QByteArray raw = Property(pWindow, pProperty, XCB_ATOM_ATOM);
        QList<xcb_atom_t> atoms;
        for (qsizetype i = 0; i + 4 <= raw.size(); i += 4)
        {
            xcb_atom_t atom = 0;
            std::memcpy(&atom, raw.constData() + i, 4);
            atoms << atom;
        }
        return atoms;
    }

    // A round trip through the program, as a window manager pings a window: the program answers
    // once it has handled every event the server queued for it before. False when no answer
    // came within pTimeoutMs.
    bool Ping(xcb_window_t pWindow, int pTimeoutMs)
    {
        // The answer goes to the root window, for whoever watches it.
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
        const xcb_atom_t ping = Atom("_NET_WM_PING");
        // A fresh serial per ping; the answer must echo it in data32[1] to count.
        const quint32 serial = ++pings;
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = pWindow;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = serial;
        message.data.data32[2] = pWindow;
        // Propagate 0 and an empty mask deliver the message to the client that created the window,
        // which is the program.
        xcb_send_event(connection, 0, pWindow, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        const QDeadlineTimer deadline(pTimeoutMs);
        do
        {
            // Drains everything queued; each event that is not the matching answer is freed and
            // lost, which is harmless because this connection only waits for pings.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            {
                bool answered = false;
                // The high bit marks events that arrived through SendEvent; masking it keeps a
                // forwarded answer recognisable.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                {
                    const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
                    answered = answer->type == protocols && answer->data.data32[0] == ping &&
                               answer->data.data32[1] == serial;
                }
                std::free(event);
                if (answered)
                    return true;
            }
            QThread::msleep(5);
        } while (!deadline.hasExpired());
        return false;
    }

    // Finds the first keycode whose unshifted keysym (column 0) equals pKeySym; 0 means no key
    // produces it, and PressKey then fails. With min 8 and max 255 this scans 248 codes.
    xcb_keycode_t KeyCode(quint32 pKeySym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        TReply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, quint8(count)),
            nullptr));
        if (!reply)
            return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
        const int perCode = reply->keysyms_per_keycode;
        for (int code = 0; code < count; ++code)
            if (symbols[code * perCode] == pKeySym)
                return xcb_keycode_t(setup->min_keycode + code);
        return 0;
    }
};

// PR_SET_PDEATHSIG makes the kernel send SIGKILL to the child when its parent ends, so a crashed
// test leaves no server or program running.
void StartTiedToTest(QProcess& pProcess, const QString& pProgram, const QStringList& pArguments)
{
    pProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    pProcess.start(pProgram, pArguments);
}

TVirtualDisplay::TVirtualDisplay() : d(std::make_unique<TPrivate>())
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
    {
        fError = QStringLiteral("Xvfb is not installed (package xvfb)");
        return;
    }
    // The server names a free display itself; only the abstract socket, so it leaves no lock or
    // socket file behind when it is killed.
    StartTiedToTest(fServer, xvfb,
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-nolisten"), QStringLiteral("unix"),
                     QStringLiteral("-nolock"), QStringLiteral("-br"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    // With -displayfd 1 Xvfb writes the display number it chose plus a newline to standard output;
    // the loop reads until that newline arrives, the server exits or the deadline passes.
    QByteArray number;
    const QDeadlineTimer deadline(cHangLimitMs);
    while (!number.endsWith('\n') && !deadline.hasExpired() &&
           fServer.state() != QProcess::NotRunning)
    {
        fServer.waitForReadyRead(cPollMs);
        number += fServer.readAllStandardOutput();
    }
    if (!number.endsWith('\n'))
    {
        fError = QStringLiteral("Xvfb did not start: ") +
                 QString::fromLocal8Bit(fServer.readAllStandardError());
        return;
    }
    // A reply of "99\n" gives the name ":99".
    fName = u':' + QString::fromLatin1(number.trimmed());
    // xcb_connect returns a connection object even on failure, so the error is checked separately;
    // the object is kept and the destructor disconnects it, while the screen stays null.
    d->connection = xcb_connect(fName.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(d->connection))
    {
        fError = QStringLiteral("Xvfb on %1 refused the connection").arg(fName);
        return;
    }
    // The server was started with screen 0 only, 1280x1024 at 24 bits.
    d->screen = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data;
}

// The connection is closed before the server is stopped; terminate gets 3 s, then kill another 3
// s.
TVirtualDisplay::~TVirtualDisplay()
{
    if (d->connection)
        xcb_disconnect(d->connection);
    if (fServer.state() != QProcess::NotRunning)
    {
        fServer.terminate();
        if (!fServer.waitForFinished(3000))
        {
            fServer.kill();
            fServer.waitForFinished(3000);
        }
    }
}

QRect TVirtualDisplay::Screen() const
{
    if (!d->screen)
        return {};
    return QRect(0, 0, d->screen->width_in_pixels, d->screen->height_in_pixels);
}

// Looks only at direct children of the root that are viewable; a window without _NET_WM_PID gets
// owner 0 and so never matches a running program.
QList<quint32> TVirtualDisplay::Windows(qint64 pProcessId) const
{
    QList<quint32> windows;
    if (!d->screen)
        return windows;
    TReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(
        d->connection, xcb_query_tree(d->connection, d->screen->root), nullptr));
    if (!tree)
        return windows;
    const xcb_atom_t pidAtom = d->Atom("_NET_WM_PID");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
    {
        TReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            d->connection, xcb_get_window_attributes(d->connection, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const QByteArray pid = d->Property(children[i], pidAtom, XCB_ATOM_CARDINAL);
        quint32 owner = 0;
        if (pid.size() >= 4)
            std::memcpy(&owner, pid.constData(), 4);
        if (owner == pProcessId)
            windows << children[i];
    }
    return windows;
}

QString TVirtualDisplay::Title(quint32 pWindow) const
{
    if (!d->screen)
        return {};
    return QString::fromUtf8(d->Property(pWindow, d->Atom("_NET_WM_NAME"), d->Atom("UTF8_STRING")));
}

// Only the first listed type counts, as that is the one preferred.
bool TVirtualDisplay::IsNormal(quint32 pWindow) const
{
    if (!d->screen)
        return false;
    const QList<xcb_atom_t> types = d->Atoms(pWindow, d->Atom("_NET_WM_WINDOW_TYPE"));
    return !types.isEmpty() && types.first() == d->Atom("_NET_WM_WINDOW_TYPE_NORMAL");
}

// The do-while checks at least once: with pTimeoutMs 0 it checks, sleeps 50 ms, finds the deadline
// expired and returns 0.
quint32 TVirtualDisplay::WaitForNewWindow(qint64 pProcessId, const QList<quint32>& pKnown,
                                          int pTimeoutMs) const
{
    const QDeadlineTimer deadline(pTimeoutMs);
    do
    {
        for (const quint32 window : Windows(pProcessId))
            if (!pKnown.contains(window))
                return window;
        QThread::msleep(cPollMs);
    } while (!deadline.hasExpired());
    return 0;
}

// Grabs a band of up to 16 rows from the vertical middle and reports whether any pixel differs
// from the first. For a 910x610 window the band starts at y 297 and is 16 rows high.
bool TVirtualDisplay::HasContent(quint32 pWindow) const
{
    const QRect geometry = Geometry(pWindow);
    if (geometry.isEmpty())
        return false;
    const quint16 height = quint16(std::min(16, geometry.height()));
    TReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(d->connection,
                            xcb_get_image(d->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pWindow, 0,
                                          qint16((geometry.height() - height) / 2),
                                          quint16(geometry.width()), height, ~0U),
                            nullptr));
    if (!image)
        return false;
    // 24-bit colour comes as 32 bits a pixel; the unused byte is left out of the comparison.
    const auto* pixels = reinterpret_cast<const quint32*>(xcb_get_image_data(image.get()));
    const int count = xcb_get_image_data_length(image.get()) / 4;
    for (int i = 1; i < count; ++i)
        if ((pixels[i] & 0xffffff) != (pixels[0] & 0xffffff))
            return true;
    return false;
}

QRect TVirtualDisplay::Geometry(quint32 pWindow) const
{
    if (!d->screen)
        return {};
    TReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, pWindow), nullptr));
    if (!geometry)
        return {};
    return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
}

// Waits until the server reports exactly pGeometry, then pings with whatever time remains so the
// program has handled the configure events before the caller reads anything back.
bool TVirtualDisplay::SetGeometry(quint32 pWindow, const QRect& pGeometry, int pTimeoutMs) const
{
    if (!d->screen)
        return false;
    const quint32 values[] = {quint32(pGeometry.x()), quint32(pGeometry.y()),
                              quint32(pGeometry.width()), quint32(pGeometry.height())};
    xcb_configure_window(d->connection, pWindow,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(d->connection);
    const QDeadlineTimer deadline(pTimeoutMs);
    while (Geometry(pWindow) != pGeometry)
    {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(cPollMs);
    }
    return d->Ping(pWindow, int(deadline.remainingTime()));
}

// Replaces _NET_WM_STATE with both maximised atoms directly, as a window manager would, then sizes
// the window to the whole screen.
bool TVirtualDisplay::Maximize(quint32 pWindow) const
{
    if (!d->screen)
        return false;
    const xcb_atom_t states[] = {d->Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                 d->Atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
    xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, pWindow, d->Atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(d->connection);
    // The program has taken the new state before the new size comes, so that it keeps the size it
    // had as the one to return to.
    return d->Ping(pWindow, cHangLimitMs) && SetGeometry(pWindow, Screen());
}

// Both the vertical and the horizontal state must be set; either one alone counts as not
// maximised.
bool TVirtualDisplay::IsMaximized(quint32 pWindow) const
{
    if (!d->screen)
        return false;
    const QList<xcb_atom_t> states = d->Atoms(pWindow, d->Atom("_NET_WM_STATE"));
    return states.contains(d->Atom("_NET_WM_STATE_MAXIMIZED_VERT")) &&
           states.contains(d->Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// pModifiers is an X state mask such as TVirtualDisplay::cControl; true means the events were
// sent, not that the program acted on them.
bool TVirtualDisplay::PressKey(quint32 pWindow, quint32 pKeySym, quint16 pModifiers) const
{
    if (!d->screen)
        return false;
    const xcb_keycode_t code = d->KeyCode(pKeySym);
    if (code == 0)
        return false;
    // The program takes the focus (and with it the active window, which shortcuts need) before
    // the key arrives; both come through the same queue, so the order holds. A window that has
    // the focus keeps it untouched: a menu it opened would close on the change.
    TReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr));
    if (!focus || focus->focus != pWindow)
    {
        // A checked request, so focusing a window that cannot take it (for example one not
        // viewable) returns false instead of sending keys to the wrong window.
        TReply<xcb_generic_error_t> error(xcb_request_check(
            d->connection, xcb_set_input_focus_checked(d->connection, XCB_INPUT_FOCUS_PARENT,
                                                       pWindow, XCB_CURRENT_TIME)));
        if (error)
            return false;
    }
    xcb_key_press_event_t event = {};
    event.detail = code;
    event.root = d->screen->root;
    event.event = pWindow;
    event.child = XCB_NONE;
    event.state = pModifiers;
    event.same_screen = 1;
    // Press and release share one event and differ only in response_type; each is sent with
    // propagate 1 and the matching key mask.
    for (const quint8 type : {quint8(XCB_KEY_PRESS), quint8(XCB_KEY_RELEASE)})
    {
        event.response_type = type;
        xcb_send_event(d->connection, 1, pWindow,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                             : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(d->connection);
    return true;
}
