// The notice "Feststelltaste aktiviert" at password and PIN fields, from the key events the window
// system delivers and, for events a program made, from the keyboard itself.
#include "tests/support/CapsLockNoticeCheck.h"
#include "ui/controls/TBalloonHint.h"
#include "ui/input/TCapsLockNotice.h"
#include "ui/input/TCapsLockState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// X11's core modifier bits: Shift, Lock (Caps Lock).
constexpr quint32 cShift = 0x1;
constexpr quint32 cLock = 0x2;
// X11 key codes on a PC keyboard; 0 marks an event a program made.
constexpr quint32 cKeyCodeA = 38;
constexpr quint32 cKeyCodeCapsLock = 66;

// A window with a plain field and a password field, the password field focused.
class CapsLockNoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fPlain = new QLineEdit(&fWindow);
        fSecret = new QLineEdit(&fWindow);
        fSecret->move(0, 40);
        TCapsLockNotice::MakeSecretField(*fSecret);
        fWindow.show();
        fWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fWindow));
        fSecret->setFocus();
    }
    void TearDown() override { TCapsLockState::SetKeyboardStateQuery({}); }

    static void KeyboardSays(std::optional<bool> pOn)
    {
        TCapsLockState::SetKeyboardStateQuery([pOn] { return pOn; });
    }
    // A key as the window system hands it to the focused field.
    static void Press(int pKey, quint32 pScanCode, quint32 pNativeModifiers)
    {
        const QString text = pKey == Qt::Key_A ? QStringLiteral("A") : QString();
        QKeyEvent press(QEvent::KeyPress, pKey, Qt::NoModifier, pScanCode, 0, pNativeModifiers,
                        text);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    static bool NoticeShownAt(const QWidget& pField)
    {
        const TBalloonHint* balloon = TCapsLockNotice::BalloonOf(pField);
        return balloon && balloon->isVisible() && balloon->Header() == u"Feststelltaste aktiviert";
    }

    QWidget fWindow;
    QLineEdit* fPlain = nullptr;
    QLineEdit* fSecret = nullptr;
};

struct TNoticeCase
{
    const char* Name;
    // The notice is up before the key.
    bool ShownBefore;
    int Key;
    quint32 ScanCode;
    quint32 NativeModifiers;
    // What the keyboard answers when it is asked.
    std::optional<bool> Keyboard;
    bool ShownAfter;
};

class CapsLockNoticeKeyTest : public CapsLockNoticeTest,
                              public ::testing::WithParamInterface<TNoticeCase>
{
};

TEST_P(CapsLockNoticeKeyTest, TheNoticeShowsWhileCapsLockIsOn)
{
    const TNoticeCase& row = GetParam();
    if (row.ShownBefore)
    {
        Press(Qt::Key_A, cKeyCodeA, cLock);
        fSecret->clear();
    }
    ASSERT_EQ(NoticeShownAt(*fSecret), row.ShownBefore);
    KeyboardSays(row.Keyboard);
    Press(row.Key, row.ScanCode, row.NativeModifiers);
    EXPECT_EQ(NoticeShownAt(*fSecret), row.ShownAfter);
    // The key still reaches the field.
    EXPECT_EQ(fSecret->text().endsWith(u'A'), row.Key == Qt::Key_A);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CapsLockNoticeKeyTest,
    ::testing::Values(
        TNoticeCase{"LockInTheKeyState", false, Qt::Key_A, cKeyCodeA, cLock | cShift, false, true},
        // The window system's state wins over the keyboard's answer.
        TNoticeCase{"NoLockInTheKeyState", false, Qt::Key_A, cKeyCodeA, cShift, true, false},
        TNoticeCase{"LockGoneWhileShown", true, Qt::Key_A, cKeyCodeA, 0, true, false},
        // The Caps Lock key reports the state from before it was pressed.
        TNoticeCase{"CapsLockKeyTurnsItOn", false, Qt::Key_CapsLock, cKeyCodeCapsLock, 0, false,
                    true},
        TNoticeCase{"CapsLockKeyTurnsItOff", true, Qt::Key_CapsLock, cKeyCodeCapsLock, cLock, true,
                    false},
        TNoticeCase{"MadeByAProgramKeyboardOn", false, Qt::Key_A, 0, 0, true, true},
        TNoticeCase{"MadeByAProgramKeyboardOff", true, Qt::Key_A, 0, 0, false, false},
        TNoticeCase{"MadeByAProgramKeyboardUnknown", false, Qt::Key_A, 0, 0, std::nullopt, false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(CapsLockNoticeTest, EnteringTheFieldAsksTheKeyboardAndLeavingItHidesTheNotice)
{
    KeyboardSays(true);
    fPlain->setFocus();
    QTest::keyClicks(fPlain, QStringLiteral("abc"));
    EXPECT_EQ(TCapsLockNotice::BalloonOf(*fPlain), nullptr) << "a plain field gives no notice";
    QTest::keyClick(fPlain, Qt::Key_Tab);
    ASSERT_TRUE(fSecret->hasFocus());
    EXPECT_TRUE(NoticeShownAt(*fSecret));
    QTest::keyClick(fSecret, Qt::Key_Tab);
    EXPECT_FALSE(NoticeShownAt(*fSecret));
}

struct TPlaceCase
{
    const char* Name;
    // The screen edges the window touches, the password field last in it.
    Qt::Edges Edges;
    TBalloonHint::TSide Side;
};

class CapsLockNoticePlaceTest : public CapsLockNoticeTest,
                                public ::testing::WithParamInterface<TPlaceCase>
{
};

// Below the field, or above it where the screen ends below; always whole on the screen.
TEST_P(CapsLockNoticePlaceTest, TheNoticeStandsBesideTheFieldOnTheScreen)
{
    const TPlaceCase& row = GetParam();
    fWindow.resize(fSecret->geometry().right() + 1, fSecret->geometry().bottom() + 1);
    const QRect room = fWindow.screen()->availableGeometry();
    QRect frame = fWindow.frameGeometry();
    frame.moveCenter(room.center());
    if (row.Edges & Qt::BottomEdge)
        frame.moveBottom(room.bottom());
    if (row.Edges & Qt::RightEdge)
        frame.moveRight(room.right());
    fWindow.move(frame.topLeft());
    QApplication::processEvents();
    ASSERT_EQ(fWindow.frameGeometry(), frame);

    Press(Qt::Key_A, cKeyCodeA, cLock);
    ASSERT_TRUE(NoticeShownAt(*fSecret));
    const TBalloonHint& balloon = *TCapsLockNotice::BalloonOf(*fSecret);
    EXPECT_TRUE(balloon.Side() == row.Side)
        << (row.Side == TBalloonHint::TSide::Below ? "not below" : "not above") << " the field";
    EXPECT_TRUE(room.contains(balloon.frameGeometry()));
    const QString hidden = HiddenByBalloon(balloon, *fSecret);
    EXPECT_TRUE(hidden.isEmpty()) << "the notice hides " << hidden.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Screen, CapsLockNoticePlaceTest,
    ::testing::Values(TPlaceCase{"InTheMiddle", {}, TBalloonHint::TSide::Below},
                      TPlaceCase{"AtTheBottom", Qt::BottomEdge, TBalloonHint::TSide::Above},
                      TPlaceCase{"AtTheRight", Qt::RightEdge, TBalloonHint::TSide::Below}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
