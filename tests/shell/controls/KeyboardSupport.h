#pragma once

// Typing into the path fields of the shell controls as a user does, through QTest. The keys go
// where the keyboard sends them: to the open completion list, else to the widget with the focus.
#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"

#include <QList>
#include <QPair>
#include <QTest>

#include <gtest/gtest.h>

using TKeyPresses = QList<QPair<Qt::Key, Qt::KeyboardModifiers>>;

// Replaces what the focused field holds with pText (Ctrl+A, then the characters) and presses
// pKeys after it.
inline void TypeOver(const QString& pText, const TKeyPresses& pKeys)
{
    QWidget* const keyboard = nullptr;
    QTest::keyClick(keyboard, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keyboard, pText);
    for (const auto& [key, modifiers] : pKeys)
        QTest::keyClick(keyboard, key, modifiers);
}

// A click into the address bar beside its crumbs opens the edit box; then as TypeOver.
inline void TypeIntoAddressBar(TQuorShellBreadCrumbBar& pBar, const QString& pText,
                               const TKeyPresses& pKeys)
{
    const int right =
        pBar.ComboRect().isValid() ? pBar.ComboRect().left() : pBar.DrawingArea().right();
    QTest::mouseClick(&pBar, Qt::LeftButton, {}, QPoint(right - 10, pBar.height() / 2));
    ASSERT_TRUE(pBar.EditMode());
    TypeOver(pText, pKeys);
}
