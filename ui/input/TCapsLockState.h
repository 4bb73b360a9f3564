#pragma once

#include <functional>
#include <optional>

class QKeyEvent;

// Whether Caps Lock is on, for the notice at fields where it would change what is typed. A key
// event from the window system carries the keyboard's modifier state: under X11 the core state
// with the Lock modifier (LockMask, 0x2), under Wayland the modifiers the compositor sends, where
// the keymaps of xkbcommon put "Lock" at the same bit. A key event made by a program (input
// methods, tests) carries none, and then the keyboard is asked directly, which only X11 allows.
class TCapsLockState
{
public:
    TCapsLockState() = delete;

    static bool IsOn(const QKeyEvent& pEvent);
    // The keyboard's lock state now: under X11 the modifier mask of the server's pointer query,
    // which holds the locked modifiers; nothing on other platforms (Wayland lets a program see
    // the modifiers only with its own key events).
    static std::optional<bool> KeyboardState();
    // Replaces the keyboard query; an empty one restores the platform's.
    static void SetKeyboardStateQuery(std::function<std::optional<bool>()> pQuery);
};
