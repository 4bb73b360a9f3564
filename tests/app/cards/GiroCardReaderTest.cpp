/*
 * Tests the girocard reader and its listeners against scripted card readers: each test first makes
 * a TScriptedCards, so that the connector factory hands out its connectors, then starts a reader,
 * inserts a card or unplugs the reader by hand, and checks the commands sent and the callback that
 * fired. The parameterised cases pair a table of card answers with the expected command sequence
 * and one outcome. Further tests check that a card's values last until the next insertion, that an
 * unplugged reader is reported and closed, and that the listeners make one reader per listed card
 * reader.
 */
#include "app/cards/TGiroCardListeners.h"
#include "app/cards/TGiroCardReader.h"
#include "tests/app/cards/TScriptedConnector.h"

#include <gtest/gtest.h>

namespace
{
// oNothing is the start value in each run, so a case expects it when neither read callback fires.
enum TOutcome : quint8
{
    oRead,
    oReadError,
    oNothing
};

// Answers maps a command as upper-case hex to the card's answer; Sent is the whole command
// sequence expected, in order; Account, PAN and Expiry are only set by OnReadGiroCard and stay
// empty otherwise.
struct TDialogueCase
{
    const char* Name;
    QHash<QString, QString> Answers;
    TOutcome Outcome;
    QString Account;
    QString PAN;
    QDate Expiry;
    QStringList Sent;
};

class CardDialogueTest : public ::testing::TestWithParam<TDialogueCase>
{
};

TEST_P(CardDialogueTest, AnswersDecideTheNextCommandAndTheEvent)
{
    const TDialogueCase& row = GetParam();
    TScriptedCards cards;
    cards.Answers = row.Answers;
    // The factory was installed by cards just above, so this connector is cards.Made.front();
    // built before cards, the reader would not get a scripted connector.
    TGiroCardReader reader(TPCSCConnectorFactory::Create());
    reader.SetReaderNum(0);
    TOutcome outcome = oNothing;
    QString account;
    QString pan;
    QDate expiry;
    reader.OnReadGiroCard = [&](const QString& pAccountNo, const QString& pPAN,
                                const QDate& pExpireDate) {
        outcome = oRead;
        account = pAccountNo;
        pan = pPAN;
        expiry = pExpireDate;
    };
    reader.OnReadGiroCardError = [&](TGiroCardReader& pSender) {
        EXPECT_EQ(&reader, &pSender);
        outcome = oReadError;
    };
    reader.Start();
    // InsertCard only signals a card when the connector is open, so Start must come first.
    cards.Made.front()->InsertCard();

    EXPECT_EQ(row.Sent, cards.Sent);
    EXPECT_EQ(row.Outcome, outcome);
    EXPECT_EQ(row.Account, account);
    EXPECT_EQ(row.PAN, pan);
    EXPECT_EQ(row.Expiry, expiry);
}

// These are the same strings the scripted connector compares each command against, so a row's keys
// and Sent entries match what it records.
const QString cGiro = TScriptedCards::SelectGiro();
const QString cVPay = TScriptedCards::SelectVPay();
const QString cFile = TScriptedCards::SelectFile();
const QString cRecord3 = TScriptedCards::ReadRecord3();
const QString cRecord4 = TScriptedCards::ReadRecord4();
const QString cOk = QStringLiteral("9000");
const QString cNotFound = QStringLiteral("6A82");

// The expiry is read as a month and reported as its last day, as 2027-12-31 and 2026-05-31 show.
// The VPay selection is sent only after the girocard selection answers 6A82. A missing info file
// (NoInfoFile) ends the dialogue without any event, while failed selections or an unusable record
// 3 give a read error.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardDialogueTest,
    ::testing::Values(
        TDialogueCase{"Girocard",
                      {{cGiro, cOk},
                       {cFile, cOk},
                       {cRecord3, QStringLiteral("70185A0A6721234500012345670D27129000")}},
                      oRead,
                      QStringLiteral("1234567"),
                      QStringLiteral("12345"),
                      QDate(2027, 12, 31),
                      {cGiro, cFile, cRecord3}},
        TDialogueCase{"VPayAccountFromRecord4",
                      {{cGiro, cNotFound},
                       {cVPay, cOk},
                       {cFile, cOk},
                       {cRecord3, QStringLiteral("47112345FD26059000")},
                       {cRecord4, QStringLiteral("2605ABCDEF4711234500098765439000")}},
                      oRead,
                      QStringLiteral("9876543"),
                      QStringLiteral("12345"),
                      QDate(2026, 5, 31),
                      {cGiro, cVPay, cFile, cRecord3, cRecord4}},
        TDialogueCase{"VPayAccountInRecord3",
                      {{cGiro, cNotFound},
                       {cVPay, cOk},
                       {cFile, cOk},
                       {cRecord3, QStringLiteral("4711234512345678FD26059000")}},
                      oRead,
                      QStringLiteral("12345678"),
                      QStringLiteral("12345"),
                      QDate(2026, 5, 31),
                      {cGiro, cVPay, cFile, cRecord3}},
        TDialogueCase{"AllZeroAccountIsReadEmpty",
                      {{cGiro, cOk},
                       {cFile, cOk},
                       {cRecord3, QStringLiteral("672504000000000000FD30029000")}},
                      oRead,
                      QString(),
                      QStringLiteral("50400"),
                      QDate(2030, 2, 28),
                      {cGiro, cFile, cRecord3}},
        TDialogueCase{"NeitherApplication",
                      {{cGiro, cNotFound}, {cVPay, cNotFound}},
                      oReadError,
                      {},
                      {},
                      {},
                      {cGiro, cVPay}},
        // A card that does not answer gives empty answers.
        TDialogueCase{"Mute", {}, oReadError, {}, {}, {}, {cGiro, cVPay}},
        TDialogueCase{
            "NoInfoFile", {{cGiro, cOk}, {cFile, cNotFound}}, oNothing, {}, {}, {}, {cGiro, cFile}},
        // Reported as a read error: as a card of date 0 it would be called expired.
        TDialogueCase{"RecordWithoutCardData",
                      {{cGiro, cOk}, {cFile, cOk}, {cRecord3, QStringLiteral("6A83")}},
                      oReadError,
                      {},
                      {},
                      {},
                      {cGiro, cFile, cRecord3}},
        TDialogueCase{"RecordWithMonthThirteen",
                      {{cGiro, cOk},
                       {cFile, cOk},
                       {cRecord3, QStringLiteral("6721234500012345670D27139000")}},
                      oReadError,
                      {},
                      {},
                      {},
                      {cGiro, cFile, cRecord3}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The second insertion gets empty answers, so it must clear the first card's account and date
// rather than keep them.
TEST(CardDialogue, TheLastCardsValuesStayUntilTheNextInsertion)
{
    TScriptedCards cards;
    cards.GiroCard(QDate(2027, 12, 1));
    TGiroCardReader reader(TPCSCConnectorFactory::Create());
    reader.SetReaderNum(0);
    reader.Start();
    cards.Made.front()->InsertCard();
    EXPECT_EQ(QStringLiteral("1234567"), reader.AccountNo());
    cards.Answers.clear();
    cards.Made.front()->InsertCard();
    EXPECT_EQ(QString(), reader.AccountNo());
    EXPECT_EQ(QDate(), reader.Date());
}

// Unplug raises esWatch with cReaderGone on the watching connector; the reader must call
// OnReaderError exactly once and close that connector.
TEST(CardDialogue, AnUnpluggedReaderIsReportedAndClosed)
{
    TScriptedCards cards;
    TGiroCardReader reader(TPCSCConnectorFactory::Create());
    reader.SetReaderNum(0);
    reader.Start();
    int reported = 0;
    reader.OnReaderError = [&](TGiroCardReader& pSender) {
        EXPECT_EQ(&reader, &pSender);
        ++reported;
    };
    ASSERT_TRUE(reader.Connector().IsOpen());
    cards.Made.front()->Unplug();
    EXPECT_EQ(1, reported);
    EXPECT_FALSE(reader.Connector().IsOpen());
}

// Made[0] only counted the readers; Made[1] to Made[3] belong to readers A, B and C, with reader
// numbers 0 to 2.
TEST(CardListeners, OneReaderPerCardReaderInListOrder)
{
    TScriptedCards cards;
    cards.Readers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    TGiroCardListeners listeners;
    ASSERT_EQ(3, listeners.Count());
    // The first connector only counted the readers.
    ASSERT_EQ(size_t(4), cards.Made.size());
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(index, cards.Made[size_t(index) + 1]->ReaderNum());

    int read = 0;
    listeners.OnReadGiroCard = [&](const QString&, const QString&, const QDate&) { ++read; };
    listeners.Start();
    EXPECT_TRUE(listeners.IsRunning());
    cards.GiroCard(QDate(2027, 12, 1));
    // The card goes into reader C only, so exactly one read is expected.
    cards.Made[3]->InsertCard();
    EXPECT_EQ(1, read);
    listeners.Stop();
    EXPECT_FALSE(listeners.IsRunning());
    // After Stop, the connector of reader B is checked as closed.
    EXPECT_FALSE(cards.Made[2]->IsOpen());
}

// With no readers listed, Count is 0, Start leaves the listeners not running, and Stop must still
// be callable.
TEST(CardListeners, WithoutCardReadersStartAndStopDoNothing)
{
    TScriptedCards cards;
    cards.Readers.clear();
    TGiroCardListeners listeners;
    EXPECT_EQ(0, listeners.Count());
    listeners.Start();
    EXPECT_FALSE(listeners.IsRunning());
    listeners.Stop();
}
} // namespace
