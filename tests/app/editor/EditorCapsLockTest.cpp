// The notice "Feststelltaste aktiviert" at the amount field, from the key events the window
// system delivers and, for events a program made, from the keyboard itself.
#include "app/cards/TMainFormCards.h"
#include "tests/app/editor/EditorTestSupport.h"
#include "ui/controls/TBalloonHint.h"
#include "ui/controls/TQuorDBFilterEdit.h"
#include "ui/input/TCapsLockState.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

#include <optional>

namespace
{
// X11's core modifier bits: Shift, Lock (Caps Lock), Mod2 (Num Lock).
constexpr quint32 cShift = 0x1;
constexpr quint32 cLock = 0x2;
constexpr quint32 cNumLock = 0x10;
// The X11 key code of the digit 5 on a PC keyboard; 0 marks an event a program made.
constexpr quint32 cKeyCode5 = 14;

struct TCapsCase
{
    const char* Name;
    int Key;
    quint32 ScanCode;
    quint32 NativeModifiers;
    // What the keyboard answers when it is asked.
    std::optional<bool> Keyboard;
    bool Shown;
};

class EditorCapsLockTest : public TEditorTest, public ::testing::WithParamInterface<TCapsCase>
{
protected:
    void TearDown() override
    {
        TCapsLockState::SetKeyboardStateQuery({});
        TEditorTest::TearDown();
    }

    // A key as the window system hands it to the amount field.
    void PressInAmount(int pKey, quint32 pScanCode, quint32 pNativeModifiers)
    {
        QWidget& amount = Editor().AmountEdit();
        amount.setFocus();
        const QString text = pKey == Qt::Key_5 ? QStringLiteral("5") : QString();
        QKeyEvent press(QEvent::KeyPress, pKey, Qt::NoModifier, pScanCode, 0, pNativeModifiers,
                        text);
        QApplication::sendEvent(&amount, &press);
        QApplication::processEvents();
    }

    bool NoticeShown()
    {
        const TBalloonHint* hint = Window().Cards().BalloonHint();
        return hint && hint->isVisible() && hint->Header() == u"Feststelltaste aktiviert";
    }
};

TEST_P(EditorCapsLockTest, TheNoticeFollowsTheLockState)
{
    const std::optional<bool> keyboard = GetParam().Keyboard;
    int asked = 0;
    TCapsLockState::SetKeyboardStateQuery([keyboard, &asked] {
        ++asked;
        return keyboard;
    });
    PressInAmount(GetParam().Key, GetParam().ScanCode, GetParam().NativeModifiers);
    EXPECT_EQ(NoticeShown(), GetParam().Shown);
    // Only an event without the window system's state needs the keyboard asked.
    EXPECT_EQ(asked, GetParam().ScanCode == 0 && GetParam().Key != Qt::Key_CapsLock ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorCapsLockTest,
    ::testing::Values(
        TCapsCase{"LockInTheKeyState", Qt::Key_5, cKeyCode5, cLock, false, true},
        TCapsCase{"LockWithShiftAndNumLock", Qt::Key_5, cKeyCode5, cLock | cShift | cNumLock,
                  false, true},
        TCapsCase{"OtherModifiersOnly", Qt::Key_5, cKeyCode5, cShift | cNumLock, true, false},
        // The Caps Lock key reports the state from before it was pressed.
        TCapsCase{"TheCapsLockKeyItself", Qt::Key_CapsLock, 66, cLock, true, false},
        TCapsCase{"MadeByAProgramKeyboardOn", Qt::Key_5, 0, 0, true, true},
        TCapsCase{"MadeByAProgramKeyboardOff", Qt::Key_5, 0, 0, false, false},
        TCapsCase{"MadeByAProgramKeyboardUnknown", Qt::Key_5, 0, 0, std::nullopt, false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(EditorCapsLockTest, NoNoticeOverAModalWindow)
{
    QDialog dialog(&Window());
    dialog.setModal(true);
    dialog.show();
    PressInAmount(Qt::Key_5, cKeyCode5, cLock);
    EXPECT_FALSE(NoticeShown());
    dialog.hide();
    PressInAmount(Qt::Key_5, cKeyCode5, cLock);
    EXPECT_TRUE(NoticeShown());
    // The digit still reaches the field.
    EXPECT_TRUE(Editor().AmountEdit().text().endsWith(u'5'));
}

// The notice hides neither the amount nor the label "Betrag" above it.
TEST_F(EditorCapsLockTest, TheNoticeLeavesTheAmountAndItsLabelInSight)
{
    PressInAmount(Qt::Key_5, cKeyCode5, cLock);
    ASSERT_TRUE(NoticeShown());
    const QRect balloon = Window().Cards().BalloonHint()->frameGeometry();
    for (const char* name : {"edt_betrag", "lab_betrag"})
    {
        const auto* widget = Window().findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_FALSE(balloon.intersects(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())))
            << name;
    }
}
} // namespace
