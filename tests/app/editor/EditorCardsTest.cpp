// Bank cards in the editor: a stripe typed into its fields, the stripe-card dialog and a chip card
// each give the booking the editor shows; the keys the window sees first.
#include "app/cards/TECCardOnTheFlyParser.h"
#include "app/cards/TMainFormCards.h"
#include "app/cards/TecForm.h"
#include "app/editor/TBookingEditor.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/cards/StripeDialogWatch.h"
#include "tests/app/cards/StripeSamples.h"
#include "tests/app/cards/TScriptedConnector.h"
#include "tests/app/editor/EditorTestSupport.h"
#include "ui/controls/TQuorDBFilterEdit.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace
{
const QString cIBAN = QStringLiteral("DE48100205002345678901");
const QString cBIC = QStringLiteral("BFSWDE33BER");
// The account of the stripe sample.
const QString cCardIBAN = QStringLiteral("DE89370400440532013000");
const QString cCardBIC = QStringLiteral("COBADEFFXXX");

class EditorCardsTest : public TEditorTest
{
protected:
    void SetUp() override
    {
        TEditorTest::SetUp();
        TGlobalOptions::GetInstance()->SetAutoGiroCardDetectionEnabled(false);
    }
    void TearDown() override
    {
        TEditorTest::TearDown();
        TECCardOnTheFlyParser::DestroyInstance();
    }

    const TRecordSet& Bookings() const { return fDatamod->BetterADODataSetBuchungen(); }

    TScriptedCards fCards;
};

TEST_F(EditorCardsTest, ASwipeIntoTheNameOfATypedBookingStartsTheNextBooking)
{
    TBookingEditor& editor = Editor();
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("10"),
                QStringLiteral("Miete"));
    editor.NameEdit().setFocus();
    editor.NameEdit().end(false);
    Type(StripeSamples::WithTrackCharacters());

    // Anna's booking keeps its name as it was before the reader typed into it.
    EXPECT_EQ(1, OpenCount());
    EXPECT_EQ(QStringLiteral("Anna Abel"), Stored(NewestID(), QStringLiteral("EmpfaengerName")));
    EXPECT_EQ(cIBAN, Stored(NewestID(), QStringLiteral("EmpfaengerKtoNr")));
    EXPECT_EQ(TRecordSet::dsInsert, Bookings().State());
    EXPECT_EQ(QStringLiteral("Kunde ") + cCardIBAN, editor.NameEdit().text());
    EXPECT_EQ(cCardIBAN, editor.AccountEdit().text());
    EXPECT_EQ(cCardBIC, editor.BankEdit().text());
    EXPECT_EQ(&editor.AmountEdit(), Focused());
    EXPECT_TRUE(editor.TransactionChanged());
    EXPECT_FALSE(ECCardParser().IsReading());
}

TEST_F(EditorCardsTest, ASwipeIntoAnEmptyEditorFillsItsBooking)
{
    InsertBooking(TBooking(QStringLiteral("Karl Kunde")));
    TBookingEditor& editor = Editor();
    Trigger(QStringLiteral("ANewBooking"));
    // A new booking of an empty editor is typed into the empty row the editor shows.
    editor.PurposeEdit(1).setFocus();
    Type(StripeSamples::WithTrackCharacters());

    EXPECT_EQ(QString(), editor.PurposeEdit(1).text());
    EXPECT_EQ(QStringLiteral("Kunde ") + cCardIBAN, editor.NameEdit().text());
    EXPECT_EQ(cCardIBAN, editor.AccountEdit().text());
    EXPECT_EQ(&editor.AmountEdit(), Focused());
    Type(QStringLiteral("25"));
    editor.PurposeEdit(1).setFocus();
    Type(QStringLiteral("Beitrag"));
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_EQ(2, OpenCount());
    EXPECT_EQ(cCardIBAN, Stored(NewestID(), QStringLiteral("EmpfaengerKtoNr")));
    EXPECT_EQ(QStringLiteral("Beitrag"), Stored(NewestID(), QStringLiteral("Vwz1")));
}

// A reader that types no track characters leaves no start to go back to: the field it typed into
// is emptied before the card fills the booking.
TEST_F(EditorCardsTest, ASwipeOfDigitsOnlyEmptiesTheFieldItWentInto)
{
    TBookingEditor& editor = Editor();
    editor.AmountEdit().setFocus();
    Type(StripeSamples::DigitsOnly());
    EXPECT_EQ(QString(), editor.AmountEdit().text());
    EXPECT_EQ(QStringLiteral("Kunde ") + cCardIBAN, editor.NameEdit().text());
    EXPECT_EQ(cCardIBAN, editor.AccountEdit().text());
}

// A booking made from a template gets the card's account; no second booking is started.
TEST_F(EditorCardsTest, AChipCardAfterATemplateFillsTheTemplatesBooking)
{
    StoreTemplate(QStringLiteral("Mitgliedsbeitrag"), QStringLiteral("Beitrag 2027"));
    TBookingEditor& editor = Editor();
    ChooseInWindow({0});
    Trigger(QStringLiteral("ATemplates"));
    ASSERT_EQ(QStringLiteral("Mitgliedsbeitrag"), editor.NameEdit().text());
    const qint64 booking = NewestID();

    // Sparkasse KölnBonn's short bank number.
    Window().Cards().DoReadGiroCard(QStringLiteral("1234567"), QStringLiteral("37050"),
                                    QDate::currentDate().addMonths(6));
    EXPECT_EQ(QStringLiteral("Mitgliedsbeitrag"), editor.NameEdit().text());
    EXPECT_EQ(QStringLiteral("DE15370501980001234567"), editor.AccountEdit().text());
    EXPECT_EQ(QStringLiteral("COLSDE33XXX"), editor.BankEdit().text());
    EXPECT_EQ(QStringLiteral("Beitrag 2027"), editor.PurposeEdit(1).text());
    EXPECT_EQ(&editor.AmountEdit(), Focused());
    Trigger(QStringLiteral("ACheckAndSave"));
    EXPECT_EQ(1, OpenCount());
    EXPECT_EQ(QStringLiteral("DE15370501980001234567"),
              Stored(booking, QStringLiteral("EmpfaengerKtoNr")));
}

struct TDialogCase
{
    const char* Name;
    // The keys typed into the dialog; empty: Escape.
    QString Typed;
    bool Booked;
};

class StripeDialogFocusTest : public EditorCardsTest,
                              public ::testing::WithParamInterface<TDialogCase>
{
};

// After the dialog the amount follows a filled name; an empty name is typed first.
TEST_P(StripeDialogFocusTest, LeavesTheFocusOnAmountOrName)
{
    TBookingEditor& editor = Editor();
    editor.PurposeEdit(1).setFocus();
    WhenTheStripeDialogShows(Window(), [](TecForm& pDialog) {
        if (GetParam().Typed.isEmpty())
        {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                             QStringLiteral("\x1b"));
            QApplication::sendEvent(&pDialog.CancelButton(), &escape);
        }
        else
            TypeInto(pDialog.CancelButton(), GetParam().Typed);
    });
    Trigger(QStringLiteral("AReadCard"));
    EXPECT_FALSE(Window().Cards().ECDialog());
    EXPECT_EQ(GetParam().Booked ? QStringLiteral("Kunde ") + cCardIBAN : QString(),
              editor.NameEdit().text());
    EXPECT_EQ(GetParam().Booked ? cCardIBAN : QString(), editor.AccountEdit().text());
    QWidget* expected = GetParam().Booked ? static_cast<QWidget*>(&editor.AmountEdit())
                                          : static_cast<QWidget*>(&editor.NameEdit());
    // The window is active again once the dialog has gone; its focus waits there.
    EXPECT_EQ(expected, Window().focusWidget());
}

INSTANTIATE_TEST_SUITE_P(
    Cards, StripeDialogFocusTest,
    ::testing::Values(TDialogCase{"Swiped", StripeSamples::WithTrackCharacters(), true},
                      TDialogCase{"Cancelled", QString(), false},
                      TDialogCase{"NoCard", QStringLiteral("0815\r"), false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(EditorCardsTest, CtrlAStartsEditingTheShownBooking)
{
    InsertBooking(TBooking(QStringLiteral("Anna Abel")));
    TBookingEditor& editor = Editor();
    ASSERT_EQ(TRecordSet::dsBrowse, Bookings().State());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(&editor.NameEdit(), &press);
    EXPECT_EQ(TRecordSet::dsEdit, Bookings().State());
    EXPECT_TRUE(editor.TransactionChanged());
    EXPECT_EQ(QStringLiteral("Anna Abel"), editor.NameEdit().text());
}

TEST_F(EditorCardsTest, CheckingABookingForgetsStripeCharactersTypedBefore)
{
    Editor();
    TypeBooking(QStringLiteral("Anna Abel"), cIBAN, cBIC, QStringLiteral("10"),
                QStringLiteral("Rechnung 0815"));
    ASSERT_TRUE(ECCardParser().IsReading());
    // As when another row is chosen in the grid.
    Editor().ValidateBuchung();
    EXPECT_FALSE(ECCardParser().IsReading());
}
} // namespace
