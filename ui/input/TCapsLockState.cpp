/*
 * Answers whether Caps Lock is on: from the modifiers of a native key event, otherwise from a
 * replaceable keyboard query whose default asks the X server.
 */
#include "ui/input/TCapsLockState.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace
{
// The Lock modifier in X11's core state, and at the same place in xkbcommon's modifier mask.
constexpr quint32 cLockMask = XCB_MOD_MASK_LOCK;

std::function<std::optional<bool>()>& Query()
{
    // A function-local static, so the query exists before its first use; empty means the X11
    // default.
    static std::function<std::optional<bool>()> query;
    return query;
}

std::optional<bool> X11KeyboardState()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::nullopt;
    // The pointer query reply is allocated by xcb and released with free when it leaves scope.
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr),
        &std::free);
    if (!reply)
        return std::nullopt;
    return (reply->mask & cLockMask) != 0;
}
} // namespace

bool TCapsLockState::IsOn(const QKeyEvent& pEvent)
{
    // A scan code of 0 marks an event made by a program, which carries no native modifiers.
    if (pEvent.nativeScanCode() != 0)
        return (pEvent.nativeModifiers() & cLockMask) != 0;
    return KeyboardState().value_or(false);
}

std::optional<bool> TCapsLockState::KeyboardState()
{
    return Query() ? Query()() : X11KeyboardState();
}

void TCapsLockState::SetKeyboardStateQuery(std::function<std::optional<bool>()> pQuery)
{
    Query() = std::move(pQuery);
}
