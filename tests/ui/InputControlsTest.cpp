/*
 * Drives the edit, spin edit, filter edit and date edit controls with synthetic key events and
 * checks the text and values they end with. Type sends one key press per character carrying only
 * its text, and PressPaste sends Ctrl+V, so each control acts through its own key handling. The
 * filter tests save the clipboard in SetUp and restore it in TearDown, because they overwrite it.
 * The date cases enter the field by a click on one part or by Tab, and then type.
 */
#include "tests/support/DatePickerClick.h"
#include "ui/controls/TQUOREdit.h"
#include "ui/controls/TQUORSpinEdit.h"
#include "ui/controls/TQuorDBFilterEdit.h"
#include "ui/controls/TQuorDateEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace
{
// Key code 0 with the character as text, so the control has to act on the text alone. No key
// release is sent.
void Type(QWidget* pWidget, const QString& pText)
{
    for (const QChar character : pText)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(pWidget, &press);
    }
}

// Only the key press is sent; what gets pasted is decided by the control's handling of Ctrl+V.
void PressPaste(QWidget* pWidget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(pWidget, &press);
}

// The window is shown and active so the spin edit can hold focus. Typing 25 above the maximum of
// 20 leaves the text at 25 while the focus stays, but Value already reports 20. Losing the focus
// rewrites the text to 20.
TEST(SpinEditTest, ATypedValueAboveTheBoundStaysUntilTheEditIsLeft)
{
    QWidget window;
    auto* spin = new TQUORSpinEdit(&window);
    spin->SetMaxValue(20);
    spin->SetMinValue(10);
    window.show();
    window.activateWindow();
    spin->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(spin->hasFocus());
    spin->selectAll();
    Type(spin, QStringLiteral("25"));
    EXPECT_EQ(spin->text(), QStringLiteral("25"));
    EXPECT_EQ(spin->Value(), 20);
    spin->clearFocus();
    EXPECT_EQ(spin->text(), QStringLiteral("20"));
}

// A maximum of 0 reads back as 2147483647, the largest int. With a minimum of 10, a maximum of 5
// throws with both numbers in the message and leaves the earlier maximum in place.
TEST(SpinEditTest, BoundsConflictNamesBothValuesAndMaxZeroMeansLargest)
{
    TQUORSpinEdit spin;
    spin.SetMaxValue(0);
    EXPECT_EQ(spin.MaxValue(), 2147483647);
    spin.SetMinValue(10);
    try
    {
        spin.SetMaxValue(5);
        FAIL() << "no exception";
    }
    catch (const EQUORSpinEditException& pException)
    {
        EXPECT_EQ(pException.Message(),
                  QStringLiteral("QUORSpinEdit MinValue (10) is higher than MaxValue (5)"));
    }
    EXPECT_EQ(spin.MaxValue(), 2147483647);
}

// With increment 5 and the divided display, the typed text counts steps, so typing 3 gives a Value
// of 3 times 5, which is 15.
TEST(SpinEditTest, TheDividedTextIsMultipliedByTheIncrement)
{
    TQUORSpinEdit spin;
    spin.SetIncrement(5);
    spin.SetShowIncrementDividedValue(true);
    spin.selectAll();
    Type(&spin, QStringLiteral("3"));
    EXPECT_EQ(spin.Value(), 15);
}

// '-' is refused while the minimum is not negative and accepted once the minimum is -1. Letters
// and carriage return stay refused.
TEST(SpinEditTest, TheMinusSignIsAcceptedOnlyWithNegativeBounds)
{
    TQUORSpinEdit spin;
    EXPECT_FALSE(spin.IsValidChar(u'-'));
    spin.SetMinValue(-1);
    EXPECT_TRUE(spin.IsValidChar(u'-'));
    EXPECT_FALSE(spin.IsValidChar(u'a'));
    EXPECT_FALSE(spin.IsValidChar(u'\r'));
}

// ClickUp on a spin edit with its check box shown but unticked ticks the box and steps the value
// to 1.
TEST(SpinEditTest, TheUpButtonTicksAnUntickedCheckBox)
{
    TQUORSpinEdit spin;
    spin.SetShowCheckBox(true);
    int clicks = 0;
    spin.OnCheckBoxClick = [&clicks](TQUORSpinEdit*) { ++clicks; };
    spin.ClickUp();
    EXPECT_TRUE(spin.Checked());
    EXPECT_EQ(spin.Value(), 1);
}

class FilterEditTest : public ::testing::Test
{
protected:
    void SetUp() override { fSavedClipboard = QApplication::clipboard()->text(); }
    void TearDown() override { QApplication::clipboard()->setText(fSavedClipboard); }

    QString fSavedClipboard;
};

// 'x' is a valid character that maps to "0", so typing "1x" gives "10". Pasting "1a2x" drops 'a',
// which has a mapping but is not valid, and maps 'x', which gives "120". The clipboard keeps its
// own text.
TEST_F(FilterEditTest, TypedAndPastedCharactersAreFilteredAndReplaced)
{
    TQUOREdit edit;
    edit.SetValidChars(QStringLiteral("0123456789x"));
    edit.CharacterReplacementMap().insert(u'x', QStringLiteral("0"));
    edit.CharacterReplacementMap().insert(u'a', QStringLiteral("A"));
    Type(&edit, QStringLiteral("1x"));
    EXPECT_EQ(edit.text(), QStringLiteral("10"));

    edit.clear();
    QApplication::clipboard()->setText(QStringLiteral("1a2x"));
    PressPaste(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("120"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1a2x"));
}

// The blanks in "  Meier  " stay until SetRemoveSpaces is on, and then the paste gives "Meier".
// "Rg#17" contains an invalid character, so that paste is undone and "Meier" stays. With
// SetRemoveInvalidChars on, the '#' is dropped and "Rg17" goes in.
TEST_F(FilterEditTest, BookingFieldPasteKeepsBlanksUnlessToldAndUndoesInvalidText)
{
    TQuorDBFilterEdit edit;
    edit.setText(QStringLiteral("alt"));
    edit.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("  Meier  "));
    PressPaste(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("  Meier  "));

    edit.SetRemoveSpaces(true);
    edit.selectAll();
    PressPaste(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("Meier"));

    edit.SetRemoveSpaces(false);
    edit.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Rg#17"));
    PressPaste(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("Meier"));

    edit.SetRemoveInvalidChars(true);
    edit.selectAll();
    PressPaste(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("Rg17"));
}

// ValidChars returns the set sorted by character code, so "ba1" reads back as "1ab". Tab (code 9)
// is accepted although it is not listed, and the euro sign is refused.
TEST_F(FilterEditTest, BookingFieldValidCharsListInCodeOrder)
{
    TQuorDBFilterEdit edit;
    edit.SetValidChars(QStringLiteral("ba1"));
    EXPECT_EQ(edit.ValidChars(), QStringLiteral("1ab"));
    EXPECT_TRUE(edit.IsValidChar(QChar(9)));
    EXPECT_FALSE(edit.IsValidChar(u'€'));
}

// SelectAllWithoutExtension is called without naming a control, so the edit is given focus in a
// shown, active window first. The selection stops before the last dot only: "export.2024.xml"
// selects "export.2024", and a name with no dot is selected whole.
TEST_F(FilterEditTest, SelectAllWithoutExtensionStopsAtTheLastDot)
{
    QWidget window;
    auto* edit = new TQUOREdit(&window);
    window.show();
    window.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    edit->setText(QStringLiteral("export.2024.xml"));
    TQUOREdit::SelectAllWithoutExtension();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("export.2024"));
    edit->setText(QStringLiteral("README"));
    TQUOREdit::SelectAllWithoutExtension();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("README"));
}

// Where the user clicks before typing: on a part of the date by its first character in
// "dd.MM.yyyy", or into the field with Tab.
enum TDateEntry : quint8
{
    // deTab takes the value 7, one past deYear, and is not a position. The test checks for it
    // before passing Entry to ClickDatePart.
    deDay = 0,
    deMonth = 3,
    deYear = 6,
    deTab
};

// One typing case: where the focus enters, the keys that are typed, and the date expected after
// them.
struct TDateTypingCase
{
    const char* Name;
    TDateEntry Entry;
    const char* Typed;
    QDate Expected;
};

class DateEditTypingTest : public ::testing::TestWithParam<TDateTypingCase>
{
};

// The date starts at 3 May 2025, so cases that type only one part keep the others: month 11 gives
// 3 November 2025, and year 2027 gives 3 May 2027. The plain line edit before the picker gives Tab
// a field to leave from. Short parts with dots, such as "1.2.2027", must still give 1 February
// 2027.
TEST_P(DateEditTypingTest, OneClickAndTheDigitsSetTheDate)
{
    const TDateTypingCase& row = GetParam();
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* picker = new TQuorDateEdit(QDate(2025, 5, 3), &window);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setCalendarPopup(true);
    picker->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    if (row.Entry == deTab)
        QTest::keyClick(before, Qt::Key_Tab);
    else
        ClickDatePart(*picker, row.Entry);
    ASSERT_TRUE(picker->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(row.Typed));
    EXPECT_EQ(picker->date(), row.Expected) << picker->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DateEditTypingTest,
    ::testing::Values(TDateTypingCase{"DigitsOnly", deDay, "17022027", QDate(2027, 2, 17)},
                      TDateTypingCase{"WithDots", deDay, "17.02.2027", QDate(2027, 2, 17)},
                      TDateTypingCase{"ShortPartsWithDots", deDay, "1.2.2027", QDate(2027, 2, 1)},
                      TDateTypingCase{"DayFullMonthShort", deDay, "17.2.2027", QDate(2027, 2, 17)},
                      TDateTypingCase{"DayShortMonthFull", deDay, "3.12.2027", QDate(2027, 12, 3)},
                      TDateTypingCase{"TheMonthAlone", deMonth, "11", QDate(2025, 11, 3)},
                      TDateTypingCase{"TheYearAlone", deYear, "2027", QDate(2027, 5, 3)},
                      TDateTypingCase{"EnteredWithTab", deTab, "17.02.2027", QDate(2027, 2, 17)}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
