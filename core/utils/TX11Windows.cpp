/*
 * Finds, inspects, closes and activates other programs' top-level X11 windows through a private
 * XCB connection opened in the constructor. TPrivate holds that connection, the screen's root
 * window and a cache of interned atoms; every public method goes through its helpers. Window facts
 * are read as window properties, and actions are sent as client messages, to the root when an EWMH
 * window manager runs and otherwise straight to the window or the server. Each request waits for
 * its reply, so calls block on the X server. With no connection, most methods return empty, 0 or
 * false.
 */
#include "core/utils/TX11Windows.h"

#include <QByteArray>
#include <QHash>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace
{
template <typename T> struct TFreeReply
{
    // XCB replies are malloc'ed by the library, so free() releases them.
    void operator()(T* pReply) const { std::free(pReply); }
};
template <typename T> using TReply = std::unique_ptr<T, TFreeReply<T>>;
} // namespace

struct TX11Windows::TPrivate
{
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    QHash<QByteArray, xcb_atom_t> atoms;

    xcb_atom_t Atom(const char* pName)
    {
        const QByteArray name(pName);
        const auto known = atoms.constFind(name);
        if (known != atoms.constEnd())
            return *known;
        // Interning with only_if_exists 0 creates the atom if the server lacks it.
        TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()),
            nullptr));
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        // A failed lookup is cached as XCB_ATOM_NONE too, so it is not retried. Property then
        // returns empty for it.
        atoms.insert(name, atom);
        return atom;
    }

    // The property's raw value; empty when the window has none of that type.
    QByteArray Property(xcb_window_t pWindow, xcb_atom_t pProperty, xcb_atom_t pType)
    {
        if (pProperty == XCB_ATOM_NONE)
            return {};
        // Reads at most 1<<16 32-bit units (256 KiB) from offset 0 and does not delete the
        // property.
        TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, pWindow, pProperty, pType, 0, 1 << 16),
            nullptr));
        // A missing property comes back with type NONE. One of another type comes back with an
        // empty value, so both give empty.
        if (!reply || reply->type == XCB_ATOM_NONE)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    QList<quint32> Ids(xcb_window_t pWindow, xcb_atom_t pProperty, xcb_atom_t pType)
    {
        const QByteArray raw = Property(pWindow, pProperty, pType);
        QList<quint32> ids;
        // Format-32 values arrive in the client's byte order, so each 4 bytes copy straight into a
        // quint32. A trailing remainder under 4 bytes is dropped.
        for (qsizetype i = 0; i + 4 <= raw.size(); i += 4)
        {
            quint32 id = 0;
            std::memcpy(&id, raw.constData() + i, 4);
            ids.append(id);
        }
        return ids;
    }

    bool WindowManagerRuns()
    {
        // Only checks that the root names a check window, not that this window is still alive.
        return !Ids(root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty();
    }

    void SendToRoot(xcb_window_t pWindow, xcb_atom_t pType, quint32 pData0, quint32 pData1)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = pWindow;
        event.type = pType;
        event.data.data32[0] = pData0;
        event.data.data32[1] = pData1;
        // EWMH requests go to the root with the substructure masks, which is where the window
        // manager listens.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    // Waits until the server has handled everything sent so far.
    void Sync()
    {
        // GetInputFocus is a cheap round trip. Its reply arrives only after all earlier requests
        // were processed, and the reply is simply freed.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
};

TX11Windows::TX11Windows() : d(std::make_unique<TPrivate>())
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    // xcb_connect reads DISPLAY itself and reports which screen it names.
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection))
    {
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps the roots iterator to that screen. A screen number beyond the list leaves no
    // connection.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
    {
        xcb_disconnect(connection);
        return;
    }
    d->connection = connection;
    d->root = screens.data->root;
}

TX11Windows::~TX11Windows()
{
    if (d->connection)
        xcb_disconnect(d->connection);
}

bool TX11Windows::IsOpen() const
{
    return d->connection != nullptr;
}

QString TX11Windows::UnavailableReason()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("a Wayland session lets no program find or activate the windows of "
                              "other programs");
    return QStringLiteral("there is no X display (DISPLAY \"%1\")")
        .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
}

QList<quint32> TX11Windows::TopLevelWindows()
{
    if (!d->connection)
        return {};
    const QList<quint32> managed =
        d->Ids(d->root, d->Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (!managed.isEmpty())
        return managed;
    const QList<quint32> clients = d->Ids(d->root, d->Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!clients.isEmpty())
        return clients;
    // Without a window manager, the root's direct children are taken, which may include unmapped
    // and override-redirect windows.
    TReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(d->connection, xcb_query_tree(d->connection, d->root), nullptr));
    QList<quint32> children;
    if (!tree)
        return children;
    const xcb_window_t* ids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        children.append(ids[i]);
    return children;
}

quint32 TX11Windows::ProcessId(quint32 pWindow)
{
    const QList<quint32> pid = d->Ids(pWindow, d->Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return pid.isEmpty() ? 0 : pid.first();
}

QString TX11Windows::Title(quint32 pWindow)
{
    const QByteArray utf8 = d->Property(pWindow, d->Atom("_NET_WM_NAME"), d->Atom("UTF8_STRING"));
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    return QString::fromLatin1(d->Property(pWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

QStringList TX11Windows::ClassNames(quint32 pWindow)
{
    QStringList names;
    const QByteArray raw = d->Property(pWindow, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // WM_CLASS holds NUL-terminated strings, usually instance then class. Empty pieces, such as
    // after the final NUL, are skipped.
    for (const QByteArray& part : raw.split('\0'))
        if (!part.isEmpty())
            names.append(QString::fromLatin1(part));
    return names;
}

bool TX11Windows::HasOwner(quint32 pWindow)
{
    const QList<quint32> owner = d->Ids(pWindow, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    // A WM_TRANSIENT_FOR of 0 counts as no owner.
    return !owner.isEmpty() && owner.first() != 0;
}

bool TX11Windows::IsVisibleOrMinimised(quint32 pWindow)
{
    // Unlike the other methods, this one does not check the connection first.
    TReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        d->connection, xcb_get_window_attributes(d->connection, pWindow), nullptr));
    if (!attributes)
        return false;
    if (attributes->map_state == XCB_MAP_STATE_VIEWABLE)
        return true;
    // ICCCM WM_STATE: 3 is iconic.
    const QList<quint32> state = d->Ids(pWindow, d->Atom("WM_STATE"), d->Atom("WM_STATE"));
    return !state.isEmpty() && state.first() == 3;
}

bool TX11Windows::Close(quint32 pWindow)
{
    if (!d->connection || pWindow == 0)
        return false;
    if (d->WindowManagerRuns())
        d->SendToRoot(pWindow, d->Atom("_NET_CLOSE_WINDOW"), XCB_CURRENT_TIME, 2);
    else
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = pWindow;
        event.type = d->Atom("WM_PROTOCOLS");
        event.data.data32[0] = d->Atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the message goes to the window's creating client, which handles
        // WM_DELETE_WINDOW if it took part in that protocol.
        xcb_send_event(d->connection, 0, pWindow, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }
    d->Sync();
    // Only a broken connection gives false. Whether the window agreed to close is not checked.
    return !xcb_connection_has_error(d->connection);
}

quint32 TX11Windows::ActiveWindow()
{
    if (!d->connection)
        return 0;
    if (d->WindowManagerRuns())
    {
        const QList<quint32> active =
            d->Ids(d->root, d->Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        return active.isEmpty() ? 0 : active.first();
    }
    TReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr));
    // Without a window manager, the focus window stands in for the active one.
    return focus ? focus->focus : 0;
}

bool TX11Windows::Activate(quint32 pWindow)
{
    if (!d->connection || pWindow == 0)
        return false;
    // Mapping restores a window that was unmapped, and the stack mode raises it above its
    // siblings.
    xcb_map_window(d->connection, pWindow);
    const quint32 above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(d->connection, pWindow, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    if (d->WindowManagerRuns())
    {
        // Source 2: a pager, which window managers obey without focus-stealing prevention.
        d->SendToRoot(pWindow, d->Atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME);
        d->Sync();
        // The window manager answers asynchronously.
        for (int i = 0; i < 50 && ActiveWindow() != pWindow; ++i)
            QThread::msleep(10);
    }
    else
    {
        // The map must have taken effect before focus is set, because X only lets a viewable
        // window take the input focus.
        d->Sync();
        xcb_set_input_focus(d->connection, XCB_INPUT_FOCUS_POINTER_ROOT, pWindow, XCB_CURRENT_TIME);
        d->Sync();
    }
    return ActiveWindow() == pWindow;
}
