/*
 * Drives the main window and the stripe dialog with simulated key presses and scripted chip cards,
 * then checks the open bookings in the database, the dialogs shown, the card reader log and the
 * balloon hint. CardMainFormTest builds the window lazily, so a test can first set global options
 * or scripted card answers. CardBookings posts any pending edit and then reads the card bookings
 * back through SQL. The parameterised suites vary the card's expiry month and the way a chip card
 * fails to read, while StripeDialogTest runs the dialog alone in its own event loop. The fixtures
 * destroy the parser singleton on teardown so no buffered keystrokes carry over into the next
 * test.
 */
#include "app/cards/TECCardOnTheFlyParser.h"
#include "app/cards/TGiroCardListeners.h"
#include "app/cards/TMainFormCards.h"
#include "app/cards/TecForm.h"
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/grid/TXDBGrid.h"
#include "app/mainform/TMainForm.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/cards/StripeDialogWatch.h"
#include "tests/app/cards/StripeSamples.h"
#include "tests/app/cards/TScriptedConnector.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "ui/controls/TBalloonHint.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>

namespace
{
// The last day of the month pMonths away from today's.
QDate MonthEnd(int pMonths)
{
    // addMonths may clamp the day to fit the target month, but only the year and month of the
    // result are used, so today's day never matters; daysInMonth then gives 28 to 31.
    const QDate first = QDate::currentDate().addMonths(pMonths);
    return QDate(first.year(), first.month(), first.daysInMonth());
}

// Sends a press and a release for each character, with the character as the event text; a carriage
// return becomes Key_Return and every other character Key_unknown, so receivers must go by the
// event text rather than the key code.
void Type(QWidget& pTarget, const QString& pText)
{
    for (QChar c : pText)
    {
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&pTarget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&pTarget, &release);
    }
}

class CardMainFormTest : public TAppDatabaseTest
{
protected:
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        // Automatic detection stays off by default so the window starts no card listeners; tests
        // that need them switch it on before calling Window().
        TGlobalOptions::GetInstance()->SetAutoGiroCardDetectionEnabled(false);
    }
    void TearDown() override
    {
        // The window goes before the parser singleton and the database base class, so nothing it
        // holds outlives them; destroying the parser also gives the next test an empty buffer.
        fWindow.reset();
        TECCardOnTheFlyParser::DestroyInstance();
        TAppDatabaseTest::TearDown();
    }

    TMainForm& Window()
    {
        // Built on first use, so options and scripted card answers set earlier in a test are
        // already in place when the window starts.
        if (!fWindow)
            fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
        return *fWindow;
    }

    // Name, account field and bank field of the open bookings made from a card, the one in the
    // editor stored first.
    QStringList CardBookings()
    {
        const TRecordSet& bookings = fDatamod->BetterADODataSetBuchungen();
        // The query below reads the database directly, so a booking still being edited or inserted
        // in the record set must be posted first or it would be missing from the result.
        if (bookings.State() == TRecordSet::dsEdit || bookings.State() == TRecordSet::dsInsert)
            fDatamod->DoPost();
        QStringList rows;
        QSqlQuery query(Connection());
        // Only open rows whose name starts with Kunde count as card bookings; ordering by ID keeps
        // them in the order they were stored.
        query.exec(QStringLiteral("SELECT EmpfaengerName, EmpfaengerKtoNr, EmpfaengerBLZ FROM "
                                  "Buchungen WHERE Offen = 1 AND EmpfaengerName LIKE 'Kunde%' "
                                  "ORDER BY ID"));
        while (query.next())
            rows << QStringLiteral("%1|%2|%3")
                        .arg(query.value(0).toString(), query.value(1).toString(),
                             query.value(2).toString());
        return rows;
    }

    // Scripted chip cards: Answers maps card commands to replies for the cards made later, and
    // Made collects the cards made, the newest last.
    TScriptedCards fCards;
    std::unique_ptr<TMainForm> fWindow;
};

// The row that a swipe of the stripe sample must produce: name, account field and bank field
// joined by bars, as CardBookings formats them.
const QString cStripeBooking =
    QStringLiteral("Kunde DE89370400440532013000|DE89370400440532013000|COBADEFFXXX");

TEST_F(CardMainFormTest, ASwipeTypedIntoTheWindowMakesAnOpenBooking)
{
    TMainForm& window = Window();
    // The grid has the focus; the keys it leaves unused travel on to the window.
    Type(window.Grid(), StripeSamples::WithTrackCharacters());
    EXPECT_EQ(QStringList{cStripeBooking}, CardBookings());
    // The parser must have finished with the swipe rather than still be waiting for more
    // characters.
    EXPECT_FALSE(ECCardParser().IsReading());
}

// A DTA export may need the reader: the listeners rest while it runs and watch again afterwards.
TEST_F(CardMainFormTest, TheListenersRestWhileADTAExportRuns)
{
    TGlobalOptions::GetInstance()->SetAutoGiroCardDetectionEnabled(true);
    InsertBooking(TBooking(QStringLiteral("Anna Abel"), 12345));
    TMainForm& window = Window();
    TGiroCardListeners* listeners = window.Cards().GiroCardListeners();
    ASSERT_TRUE(listeners);
    ASSERT_TRUE(listeners->IsRunning());
    // Starts true so the check below fails unless the callback ran and saw the listeners stopped;
    // asked separately shows that the callback ran at all.
    bool runningDuringExport = true;
    bool asked = false;
    window.OnShowExportDialog = [&](TOffeneBuchungenForm&) {
        asked = true;
        runningDuringExport = listeners->IsRunning();
        // Rejecting the export dialog ends the export at once, yet the listeners must still be
        // running again afterwards.
        return int(QDialog::Rejected);
    };
    window.ASaveDTAExecute();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(runningDuringExport);
    EXPECT_TRUE(listeners->IsRunning());
}

TEST_F(CardMainFormTest, TheCardReaderLogGetsTheCardsAccountData)
{
    const QString log = Folder() + QStringLiteral("/Kartenleser.log");
    TGlobalOptions::GetInstance()->SetECCardLogFilePath(log);
    TMainForm& window = Window();
    // A message that is not about cards; the single-line check below shows that it does not reach
    // the card reader log.
    TCommonMessageManager::WriteDetail(QStringLiteral("not about cards"));
    Type(window.Grid(), StripeSamples::WithTrackCharacters());
    // The window is destroyed before the log is read, so the file is opened only after the window
    // and everything it owns are gone.
    fWindow.reset();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll())
            .split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    ASSERT_EQ(1, lines.size()) << lines.join(u'|').toStdString();
    // The line must end with the sample's account, bank number, IBAN and BIC, each after " - ";
    // nothing before them is checked apart from the T below.
    EXPECT_TRUE(lines.front().endsWith(
        QStringLiteral(" - 0532013000 - 37040044 - DE89370400440532013000 - COBADEFFXXX")))
        << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains(u'T')) << lines.front().toStdString();
}

TEST_F(CardMainFormTest, TypingThatIsNoCardMakesNoBooking)
{
    TMainForm& window = Window();
    // The line starts with 0, which can begin card data, but it is longer than twenty characters,
    // so the parser evaluates it, finds no card data and drops it without a booking.
    Type(window.Grid(), QStringLiteral("0123456789 Rechnung 4711 vom 01.02.\r"));
    EXPECT_EQ(QStringList{}, CardBookings());
    EXPECT_FALSE(ECCardParser().IsReading());
}

// One expiry case: how many months from now the card's month lies, and whether a booking is
// expected.
struct TExpiryCase
{
    const char* Name;
    int Months;
    bool Booked;
};

class CardExpiryTest : public CardMainFormTest, public ::testing::WithParamInterface<TExpiryCase>
{
};

TEST_P(CardExpiryTest, ACardIsGoodToTheLastDayOfItsMonth)
{
    TMainForm& window = Window();
    // Calls the chip-read path directly with account, short bank number and an expiry on the last
    // day of the chosen month, with no card reader involved.
    window.Cards().DoReadGiroCard(QStringLiteral("532013000"), QStringLiteral("37040044"),
                                  MonthEnd(GetParam().Months));
    EXPECT_EQ(GetParam().Booked ? 1 : 0, CardBookings().size());
    const QList<TScriptedDialogService::TCall> calls = fDialogs->Calls();
    // A booked card shows no dialog, while an expired one shows exactly the message checked below;
    // Months -1 gives last month's end, which has passed, so there is one dialog and no booking,
    // while Months 0 still counts as valid.
    EXPECT_EQ(GetParam().Booked ? 0 : 1, calls.size());
    if (!GetParam().Booked && !calls.isEmpty())
    {
        EXPECT_EQ(QStringLiteral("Die eingelegte Karte ist nicht mehr gültig."),
                  calls.front().Text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, CardExpiryTest,
                         ::testing::Values(TExpiryCase{"ThisMonth", 0, true},
                                           TExpiryCase{"LastMonth", -1, false},
                                           TExpiryCase{"NextYear", 12, true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(CardMainFormTest, AnAllZeroAccountMakesNoBooking)
{
    TMainForm& window = Window();
    // An empty account with a bank number must neither book nor ask anything; the record test
    // AllZeroAccount shows that a zero account parses to an empty string.
    window.Cards().DoReadGiroCard(QString(), QStringLiteral("50400"), MonthEnd(3));
    EXPECT_EQ(QStringList{}, CardBookings());
    EXPECT_EQ(0, fDialogs->CallCount());
}

struct TUnreadableCase
{
    const char* Name;
    QHash<QString, QString> Answers;
};

class UnreadableCardTest : public CardMainFormTest,
                           public ::testing::WithParamInterface<TUnreadableCase>
{
};

// A record without card data is a read error too: the user is not told the card has expired.
TEST_P(UnreadableCardTest, ShowsTheBalloon)
{
    // Detection is on so the window starts listeners that notice the inserted card.
    TGlobalOptions::GetInstance()->SetAutoGiroCardDetectionEnabled(true);
    // Set before the window exists, so the card made for the listeners already has these answers.
    fCards.Answers = GetParam().Answers;
    TMainForm& window = Window();
    TGiroCardListeners* listeners = window.Cards().GiroCardListeners();
    ASSERT_TRUE(listeners);
    EXPECT_TRUE(listeners->IsRunning());
    // The newest scripted card is the one the listeners made; inserting it starts the read that
    // must fail.
    fCards.Made.back()->InsertCard();
    TBalloonHint* balloon = window.Cards().BalloonHint();
    ASSERT_TRUE(balloon);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(QStringLiteral("Kartenfehler"), balloon->Header());
    EXPECT_EQ(QStringLiteral("Die Karte konnte nicht gelesen werden."), balloon->Text());
    EXPECT_EQ(33, balloon->DefaultImageIndex());
    EXPECT_EQ(QStringList{}, CardBookings());
    // A failed read shows only the balloon: no expiry message and no other dialog.
    EXPECT_EQ(0, fDialogs->CallCount());
}

INSTANTIATE_TEST_SUITE_P(
    Cards, UnreadableCardTest,
    ::testing::Values(TUnreadableCase{"NeitherApplication",
                                      {{TScriptedCards::SelectGiro(), QStringLiteral("6A82")},
                                       {TScriptedCards::SelectVPay(), QStringLiteral("6A82")}}},
                      TUnreadableCase{"RecordWithoutCardData",
                                      {{TScriptedCards::SelectGiro(), QStringLiteral("9000")},
                                       {TScriptedCards::SelectFile(), QStringLiteral("9000")},
                                       {TScriptedCards::ReadRecord3(), QStringLiteral("6A83")}}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(CardMainFormTest, AChipCardInsertedWhileTheStripeDialogWaitsClosesIt)
{
    // Sparkasse KölnBonn's short bank number.
    fCards.GiroCard(MonthEnd(6), QStringLiteral("37050"));
    TMainForm& window = Window();
    // Detection is off, so no listeners exist until the read card action is used.
    EXPECT_FALSE(window.Cards().GiroCardListeners());
    bool dialogWasOpen = false;
    // Inserting the chip card from inside the dialog's show handler makes the card arrive while
    // the stripe dialog is waiting for a swipe.
    WhenTheStripeDialogShows(window, [&](TecForm&) {
        dialogWasOpen = true;
        fCards.Made.back()->InsertCard();
    });
    QAction* action = window.FindAction(QStringLiteral("AReadCard"));
    ASSERT_TRUE(action);
    EXPECT_EQ(QStringLiteral("&EC-Karte auslesen"), action->text());
    action->trigger();

    EXPECT_TRUE(dialogWasOpen);
    // The dialog is closed and gone, the listeners made for it are stopped, and the booking comes
    // from the chip card's data rather than a swipe.
    EXPECT_FALSE(window.Cards().ECDialog());
    ASSERT_TRUE(window.Cards().GiroCardListeners());
    EXPECT_FALSE(window.Cards().GiroCardListeners()->IsRunning());
    EXPECT_EQ(QStringList{QStringLiteral(
                  "Kunde DE15370501980001234567|DE15370501980001234567|COLSDE33XXX")},
              CardBookings());
}

TEST_F(CardMainFormTest, AnUnreadableChipCardClosesTheStripeDialogWithoutBalloon)
{
    TMainForm& window = Window();
    // No answers are set here and the card is expected to be unreadable; the dialog must still
    // close, and no balloon may be created at all.
    WhenTheStripeDialogShows(window, [&](TecForm&) { fCards.Made.back()->InsertCard(); });
    window.FindAction(QStringLiteral("AReadCard"))->trigger();
    EXPECT_FALSE(window.Cards().ECDialog());
    EXPECT_FALSE(window.Cards().BalloonHint());
}

class StripeDialogTest : public TAppDatabaseTest
{
protected:
    // Only the parser singleton needs resetting, since these tests make no window.
    void TearDown() override
    {
        TECCardOnTheFlyParser::DestroyInstance();
        TAppDatabaseTest::TearDown();
    }
};

TEST_F(StripeDialogTest, ReadsTheDigitsOfASwipeAndClosesWithOK)
{
    TecForm dialog;
    // A zero timer fires once exec() has started the dialog's event loop, so the keys arrive while
    // the dialog is modal.
    QTimer::singleShot(0, &dialog, [&] {
        // The keys go to the cancel button, and cancel must be disabled once a swipe is being
        // read.
        Type(dialog.CancelButton(), StripeSamples::WithTrackCharacters());
        EXPECT_FALSE(dialog.CancelButton().isEnabled());
        // Only digits and line ends reached the parser.
        EXPECT_FALSE(ECCardParser().RawData().contains(u'='));
    });
    // A complete swipe closes the dialog with Accepted and leaves the bank number and account in
    // BLZ and KtoNr.
    EXPECT_EQ(QDialog::Accepted, dialog.exec());
    EXPECT_EQ(QStringLiteral("37040044"), dialog.BLZ());
    EXPECT_EQ(QStringLiteral("0532013000"), dialog.KtoNr());
}

TEST_F(StripeDialogTest, ClosesWithOKAndNothingWhenTheSwipeIsNoCard)
{
    TecForm dialog;
    // Far fewer than twenty characters, yet the dialog still closes on the return and reports no
    // bank number or account.
    QTimer::singleShot(0, &dialog, [&] { Type(dialog.CancelButton(), QStringLiteral("0815\r")); });
    EXPECT_EQ(QDialog::Accepted, dialog.exec());
    EXPECT_EQ(QString(), dialog.BLZ());
    EXPECT_EQ(QString(), dialog.KtoNr());
}

TEST_F(StripeDialogTest, EscapeCancels)
{
    TecForm dialog;
    QTimer::singleShot(0, &dialog, [&] {
        // Escape sent to the cancel button must reject the dialog.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QApplication::sendEvent(&dialog.CancelButton(), &escape);
    });
    EXPECT_EQ(QDialog::Rejected, dialog.exec());
}
} // namespace
