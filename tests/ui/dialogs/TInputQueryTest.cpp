/*
 * Tests the modal input helpers of TInputQuery by driving their dialogs from inside. Before each
 * blocking call, a test registers a callback with WhenModalShows. That callback runs against the
 * shown dialog, finds the editors and buttons by object name, edits values and presses OK or
 * Cancel, and this is the only thing that ends the modal loop. The test then checks the return
 * value and what was written back into the caller's variables. The registration must come first,
 * because the query call does not return until the callback has closed the dialog.
 */
#include "ui/dialogs/TInputQuery.h"

#include "tests/support/CapsLockNoticeCheck.h"
#include "tests/ui/WhenModalShows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace
{
// Editors are named "Value" plus their 1-based position, so 1 is the first field; findChild
// returns null when no child of type T carries that name.
template <typename T> T* Editor(QWidget* pWindow, int pNumber)
{
    return pWindow->findChild<T*>(QStringLiteral("Value%1").arg(pNumber));
}

// The button is looked up by object name, such as "OK" or "Cancel", and must exist, since the
// result is clicked without a check.
void Press(QWidget* pWindow, const char* pButton)
{
    pWindow->findChild<QPushButton*>(QString::fromLatin1(pButton))->click();
}

TEST(InputQuery, QueryStringWritesTheValueOnlyOnOK)
{
    QString value = "alt";
    // The current value arrives in the field already selected, unmasked, and limited to 255
    // characters.
    WhenModalShows([](QWidget* pWindow) {
        QLineEdit* edit = Editor<QLineEdit>(pWindow, 1);
        EXPECT_EQ(edit->selectedText(), "alt");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(edit->maxLength(), 255);
        edit->setText("neu");
        Press(pWindow, "OK");
    });
    EXPECT_TRUE(TInputQuery::QueryString("Vorlage", "Name der Vorlage:", value));
    EXPECT_EQ(value, "neu");

    // Cancel discards the edited text: the call returns false and value keeps the "neu" written by
    // the confirmed call before it.
    WhenModalShows([](QWidget* pWindow) {
        Editor<QLineEdit>(pWindow, 1)->setText("verworfen");
        Press(pWindow, "Cancel");
    });
    EXPECT_FALSE(TInputQuery::QueryString("Vorlage", "Name der Vorlage:", value));
    EXPECT_EQ(value, "neu");
}

TEST(InputQuery, Query3StringsMasksOnlyTheThird)
{
    QString host = "bank.example";
    QString user;
    QString pin;
    // The mask character u'*' applies only to the third field, and only that masked field gets the
    // caps-lock notice.
    WhenModalShows([](QWidget* pWindow) {
        EXPECT_EQ(Editor<QLineEdit>(pWindow, 1)->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(Editor<QLineEdit>(pWindow, 2)->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(Editor<QLineEdit>(pWindow, 3)->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(ShowsCapsLockNotice(*Editor<QLineEdit>(pWindow, 2)));
        EXPECT_TRUE(ShowsCapsLockNotice(*Editor<QLineEdit>(pWindow, 3)));
        Editor<QLineEdit>(pWindow, 2)->setText("anna");
        Editor<QLineEdit>(pWindow, 3)->setText("1234");
        Press(pWindow, "OK");
    });
    EXPECT_TRUE(TInputQuery::Query3Strings("Zugang", "Server:", "Benutzer:", "PIN:", u'*', host,
                                           user, pin));
    // A field the user did not touch still hands back its initial value after OK.
    EXPECT_EQ(host, "bank.example");
    EXPECT_EQ(user, "anna");
    EXPECT_EQ(pin, "1234");
}

TEST(InputQuery, QueryIntegerKeepsTheRange)
{
    int value = 5;
    WhenModalShows([](QWidget* pWindow) {
        QSpinBox* spin = Editor<QSpinBox>(pWindow, 1);
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 10);
        EXPECT_EQ(spin->singleStep(), 2);
        // 99 lies outside the range 1..10 given to QueryInteger, so the spin box clamps it and the
        // caller receives 10; the last argument, 2, becomes the single step.
        spin->setValue(99);
        Press(pWindow, "OK");
    });
    EXPECT_TRUE(TInputQuery::QueryInteger("Anzahl", "Kopien:", value, 1, 10, 2));
    EXPECT_EQ(value, 10);
}

TEST(InputQuery, ComboBoxAnswersIndexOrNotConfirmed)
{
    const QStringList values{"Überweisung", "Lastschrift", "Gehalt"};
    QString selected;
    WhenModalShows([](QWidget* pWindow) {
        QComboBox* combo = Editor<QComboBox>(pWindow, 1);
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_FALSE(combo->isEditable());
        combo->setCurrentIndex(1);
        Press(pWindow, "OK");
    });
    // With the last two flags true, OK returns the chosen index, 1, and writes its text into
    // selected.
    EXPECT_EQ(TInputQuery::ComboBox("Art", "Buchungsart:", values, selected, nullptr, true, true),
              1);
    EXPECT_EQ(selected, "Lastschrift");

    WhenModalShows([](QWidget* pWindow) { Press(pWindow, "Cancel"); });
    EXPECT_EQ(TInputQuery::ComboBox("Art", "Buchungsart:", values, selected, nullptr, true, true),
              TInputQuery::cNotConfirmed);
    // The close box (or Escape) is no confirmation either, also without a Cancel button.
    WhenModalShows([](QWidget* pWindow) {
        // With the last flag false the dialog has no Cancel button, yet a reject still yields
        // cNotConfirmed and leaves selected as it was.
        EXPECT_EQ(pWindow->findChild<QPushButton*>("Cancel"), nullptr);
        static_cast<QDialog*>(pWindow)->reject();
    });
    EXPECT_EQ(TInputQuery::ComboBox("Art", "Buchungsart:", values, selected, nullptr, true, false),
              TInputQuery::cNotConfirmed);
    EXPECT_EQ(selected, "Lastschrift");
}

TEST(InputQuery, DatePickerWithTimeOfDayShowsTwoPickers)
{
    const QDateTime original(QDate(2026, 3, 14), QTime(9, 30));
    QDateTime value = original;
    WhenModalShows([](QWidget* pWindow) {
        EXPECT_EQ(Editor<QDateEdit>(pWindow, 1)->date(), QDate(2026, 3, 14));
        EXPECT_EQ(Editor<QTimeEdit>(pWindow, 2)->time(), QTime(9, 30));
        Press(pWindow, "OK");
    });
    // Unchanged, and asked to say so.
    EXPECT_FALSE(TInputQuery::DatePicker("Termin", "Ausführung:", value, {}, {},
                                         TInputQuery::dtkDate, true));
    // The final true adds a time editor as "Value2" beside the date editor, both filled from the
    // given date and time.
    EXPECT_EQ(value, original);

    WhenModalShows([](QWidget* pWindow) {
        Editor<QTimeEdit>(pWindow, 2)->setTime(QTime(14, 0));
        Press(pWindow, "OK");
    });
    // Changing only the time to 14:00 keeps the date, so the result is 2026-03-14 14:00 and the
    // call reports a change.
    EXPECT_TRUE(TInputQuery::DatePicker("Termin", "Ausführung:", value, {}, {},
                                        TInputQuery::dtkDate, true));
    EXPECT_EQ(value, QDateTime(QDate(2026, 3, 14), QTime(14, 0)));
}

TEST(InputQuery, DatePickerKeepsTheRange)
{
    // Passing false leaves out the time editor, and the picker's bounds take only the date part of
    // the range, so the 8:00 of the minimum plays no role; 2027-06-01 is clamped to the maximum,
    // 2026-12-31.
    QDateTime value(QDate(2026, 5, 1), QTime(0, 0));
    WhenModalShows([](QWidget* pWindow) {
        QDateEdit* picker = Editor<QDateEdit>(pWindow, 1);
        EXPECT_EQ(Editor<QTimeEdit>(pWindow, 2), nullptr);
        EXPECT_EQ(picker->minimumDate(), QDate(2026, 1, 1));
        EXPECT_EQ(picker->maximumDate(), QDate(2026, 12, 31));
        picker->setDate(QDate(2027, 6, 1));
        Press(pWindow, "OK");
    });
    EXPECT_TRUE(TInputQuery::DatePicker(
        "Termin", "Ausführung:", value, QDateTime(QDate(2026, 1, 1), QTime(8, 0)),
        QDateTime(QDate(2026, 12, 31), QTime(0, 0)), TInputQuery::dtkDate, false));
    EXPECT_EQ(value.date(), QDate(2026, 12, 31));
}
} // namespace
