/*
 * Tests the discount form and the purpose-change dialog through their widgets, with every message
 * captured by a scripted dialog service instead of being shown. DialogTest installs that service
 * before each test and removes it, with the global options, afterwards; Errors() reads back the
 * texts of all recorded messages. The discount tests check the computed deduction, the net amount,
 * the cap at 100 percent and the amount limit. PurposeDialogTest sends key events straight to the
 * edits to check how typing flows between lines, how many lines show, and how typed signs are kept
 * or spelt.
 */
#include "app/dialogs/TChangePurposeDlg.h"
#include "app/dialogs/TDiscountForm.h"

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TGlobalOptions.h"
#include "ui/controls/TQUOREdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace
{
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override { TDialog::SetService(fDialogs); }
    // The options singleton is destroyed, so a purpose-line count set by SetAnzVwz in one test
    // does not carry into the next.
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        TGlobalOptions::DestroyInstance();
    }

    QStringList Errors() const
    {
        QStringList texts;
        for (const auto& call : fDialogs->Calls())
            texts << call.Text;
        return texts;
    }

    // Google Test builds a new fixture for each test, so each test starts with an empty list of
    // recorded calls.
    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
};

TEST_F(DialogTest, DiscountPreviewShowsTheLinesOfTheDiscount)
{
    TDiscountForm dialog;
    // Worked example: 10000 cents at 2 percent gives a deduction of 200 cents and 9800 left, shown
    // as "-2,00" and "98,00".
    dialog.SetBetrag(Currency::FromCents(10000));
    dialog.SetSkonto(2);
    EXPECT_EQ(Currency::FromCents(200), dialog.Abzug());
    EXPECT_EQ(Currency::FromCents(9800), dialog.BetragNachAbzug());
    EXPECT_EQ(QStringLiteral("2,00% SKONTO          -2,00"), dialog.SkontoLab->text());
    EXPECT_EQ(QStringLiteral("98,00"), dialog.NettoEd->text());

    // A negative amount is a total, and its discount is added back.
    dialog.BruttoEd->setText(QStringLiteral("-100,00"));
    EXPECT_TRUE(dialog.RnLab->text().startsWith(QStringLiteral("Gesamt")));
    EXPECT_TRUE(dialog.SkontoLab->text().endsWith(QStringLiteral("+2,00")));
}

TEST_F(DialogTest, DiscountAbove100PercentIsCutOnReadingAndRefusedOnOK)
{
    TDiscountForm dialog;
    dialog.SetBetrag(Currency::FromCents(10000));
    dialog.SkontoEd->setText(QStringLiteral("150"));
    // Reading the value returns 150 but writes the edit back as "100,0"; the text is set to 150
    // again so that accept sees the value over the limit.
    EXPECT_EQ(150.0, dialog.Skonto());
    EXPECT_EQ(QStringLiteral("100,0"), dialog.SkontoEd->text());
    dialog.SkontoEd->setText(QStringLiteral("150"));
    dialog.accept();
    EXPECT_NE(QDialog::Accepted, dialog.result());
    EXPECT_EQ(QStringList{QStringLiteral("Der Skonto-Betrag darf nicht größer als 100% sein.")},
              Errors());
}

TEST_F(DialogTest, DiscountRefusesANetAmountBeyondTheLargestBookingAmount)
{
    TDiscountForm dialog;
    dialog.BruttoEd->setText(QStringLiteral("9999999999"));
    // With no discount the net equals the gross, so only the size of the amount can cause the
    // single refusal.
    dialog.SkontoEd->setText(QStringLiteral("0"));
    dialog.accept();
    EXPECT_NE(QDialog::Accepted, dialog.result());
    ASSERT_EQ(1, Errors().size());
    EXPECT_TRUE(Errors()[0].startsWith(QStringLiteral("Der resultierende Betrag")));
}

class PurposeDialogTest : public DialogTest
{
protected:
    // Sends a key to the line as the user types it.
    static void Type(QWidget& pEdit, int pKey, const QString& pText = {})
    {
        // Only a key press is sent; the edit's own key handling decides what happens to the text.
        QKeyEvent press(QEvent::KeyPress, pKey, Qt::NoModifier, pText);
        QApplication::sendEvent(&pEdit, &press);
    }
    // A line exactly cLineLength characters long, so any further character has to go elsewhere.
    static QString Full() { return QString(TChangePurposeDlg::cLineLength, u'A'); }
};

TEST_F(PurposeDialogTest, ShowsAsManyLinesAsThePurposeLineOption)
{
    TGlobalOptions::GetInstance()->SetAnzVwz(3);
    TChangePurposeDlg three;
    // Each dialog reads the option when it is built, so three keeps three lines although the
    // option is 14 by then.
    TGlobalOptions::GetInstance()->SetAnzVwz(14);
    TChangePurposeDlg fourteen;
    int visible = 0;
    for (TQUOREdit* edit : three.VwzEdits())
        visible += edit->isVisibleTo(&three) ? 1 : 0;
    EXPECT_EQ(3, visible);
    // Eleven lines fewer make the dialog shorter by at least eleven edit heights.
    const int editHeight = three.VwzEdits()[0]->sizeHint().height();
    EXPECT_GE(fourteen.sizeHint().height() - three.sizeHint().height(), 11 * editHeight);
}

TEST_F(PurposeDialogTest, TypingFlowsIntoTheNextLineAndBackspaceGoesBack)
{
    TGlobalOptions::GetInstance()->SetAnzVwz(3);
    TChangePurposeDlg dialog;
    dialog.show();
    TQUOREdit& first = *dialog.VwzEdits()[0];
    TQUOREdit& second = *dialog.VwzEdits()[1];
    first.setText(Full());
    // The cursor is put at the end, so the next character falls beyond the full line.
    first.setCursorPosition(int(first.text().size()));

    // The 28th character starts the next line.
    Type(first, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(Full(), first.text());
    EXPECT_EQ(QStringLiteral("X"), second.text());

    // Into a full next line it is dropped.
    second.setText(Full());
    Type(first, Qt::Key_Y, QStringLiteral("y"));
    EXPECT_EQ(Full(), second.text());

    // Enter moves on without changing the line.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&first, &enter);
    EXPECT_EQ(Full(), first.text());

    // Backspace in an empty line goes back and cuts a full line by one.
    TQUOREdit& third = *dialog.VwzEdits()[2];
    // The third line starts empty, so backspace moves into the full second line and removes its
    // last character: 28 becomes 27.
    Type(third, Qt::Key_Backspace);
    EXPECT_EQ(TChangePurposeDlg::cLineLength - 1, second.text().size());
    second.setText(QStringLiteral("KURZ"));
    third.clear();
    Type(third, Qt::Key_Backspace);
    EXPECT_EQ(QStringLiteral("KURZ"), second.text());

    dialog.accept();
    // The list has 14 entries although only three lines are shown; entry 1 holds the second line.
    EXPECT_EQ(14, dialog.PurposesList().size());
    EXPECT_EQ(QStringLiteral("KURZ"), dialog.PurposesList()[1]);
}
// A SEPA account's purposes keep the set's parentheses; the old format has none. Signs outside
// either set are spelt as the file spells them, in the dialog's capitals.
struct TPurposeCharsCase
{
    const char* Name;
    bool SEPA;
    const char16_t* Typed;
    const char16_t* Shown;
};

class PurposeCharactersTest : public PurposeDialogTest,
                              public ::testing::WithParamInterface<TPurposeCharsCase>
{};

TEST_P(PurposeCharactersTest, TypedSignsAreKeptOrSpelt)
{
    TChangePurposeDlg purposes(nullptr, GetParam().SEPA);
    TDiscountForm discount(nullptr, GetParam().SEPA);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(purposes.VwzEdits()[0]),
                            static_cast<QLineEdit*>(discount.RnNrEd)})
    {
        // Both edits get the same length limit, so only their handling of signs decides the
        // result.
        edit->setMaxLength(27);
        for (const QChar c : QString::fromUtf16(GetParam().Typed))
            Type(*edit, 0, QString(c));
        EXPECT_EQ(QString::fromUtf16(GetParam().Shown), edit->text()) << edit->objectName().toStdString();
    }
}

// In the SEPA case "§" becomes "PAR." and the brackets become parentheses; in the old format the
// parentheses are dropped as well.
INSTANTIATE_TEST_SUITE_P(
    Accounts, PurposeCharactersTest,
    ::testing::Values(TPurposeCharsCase{"SEPA", true, u"Rg (12) § 3 [a]", u"RG (12) PAR. 3 (A)"},
                      TPurposeCharsCase{"OldFormat", false, u"Rg (12) § 3", u"RG 12 PAR. 3"}),
    [](const ::testing::TestParamInfo<TPurposeCharsCase>& pInfo) { return pInfo.param.Name; });
} // namespace
