#pragma once

#include "ui/controls/TBalloonHint.h"
#include "ui/input/TCapsLockNotice.h"
#include "ui/input/TCapsLockState.h"

#include <QLineEdit>
#include <QtTest/QTest>

#include <optional>

// Whether pField shows the notice "Feststelltaste aktiviert" when a letter is typed into it while
// Caps Lock is on. The letter is taken back afterwards, with Caps Lock off again.
inline bool ShowsCapsLockNotice(QLineEdit& pField)
{
    TCapsLockState::SetKeyboardStateQuery([] { return std::optional<bool>(true); });
    QTest::keyClick(&pField, Qt::Key_A);
    TCapsLockState::SetKeyboardStateQuery([] { return std::optional<bool>(false); });
    const TBalloonHint* balloon = TCapsLockNotice::BalloonOf(pField);
    const bool shown =
        balloon && balloon->isVisible() && balloon->Header() == TCapsLockNotice::Header();
    QTest::keyClick(&pField, Qt::Key_Backspace);
    TCapsLockState::SetKeyboardStateQuery({});
    return shown;
}
