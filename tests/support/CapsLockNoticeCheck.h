#pragma once

#include "ui/controls/TBalloonHint.h"
#include "ui/input/TCapsLockNotice.h"
#include "ui/input/TCapsLockState.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>

// What of pField's a shown balloon hides, as on the screen: the field itself or its label (the
// label whose buddy it is); empty when it hides neither.
inline QString HiddenByBalloon(const TBalloonHint& pBalloon, const QWidget& pField)
{
    const QRect balloon = pBalloon.frameGeometry();
    const auto onScreen = [](const QWidget& pWidget) {
        return QRect(pWidget.mapToGlobal(QPoint(0, 0)), pWidget.size());
    };
    if (balloon.intersects(onScreen(pField)))
        return QStringLiteral("the field");
    for (const QLabel* label : pField.window()->findChildren<QLabel*>())
        if (label->buddy() == &pField && label->isVisible() && balloon.intersects(onScreen(*label)))
            return QStringLiteral("its label \"%1\"").arg(label->text());
    return QString();
}

// Whether pField shows the notice "Feststelltaste aktiviert" as its user needs it: a letter typed
// while Caps Lock is on brings it up beside the field, hiding neither the field nor its label, and
// the next key, typed with Caps Lock off, takes it away. The letter is taken back.
inline ::testing::AssertionResult ShowsCapsLockNotice(QLineEdit& pField)
{
    TCapsLockState::SetKeyboardStateQuery([] { return std::optional<bool>(true); });
    QTest::keyClick(&pField, Qt::Key_A);
    TCapsLockState::SetKeyboardStateQuery([] { return std::optional<bool>(false); });
    const TBalloonHint* balloon = TCapsLockNotice::BalloonOf(pField);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (!balloon || !balloon->isVisible() || balloon->Header() != TCapsLockNotice::Header())
        result = ::testing::AssertionFailure() << "no notice while Caps Lock is on";
    else if (const QString hidden = HiddenByBalloon(*balloon, pField); !hidden.isEmpty())
        result = ::testing::AssertionFailure() << "the notice hides " << hidden.toStdString();
    QTest::keyClick(&pField, Qt::Key_Backspace);
    if (result && balloon->isVisible())
        result = ::testing::AssertionFailure() << "the notice stays after Caps Lock went off";
    TCapsLockState::SetKeyboardStateQuery({});
    return result;
}
