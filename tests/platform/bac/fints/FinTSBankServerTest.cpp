/*
 * Tests the simulated FinTS bank server by sending it hand-built PIN/TAN messages and reading back
 * its answers. ClientMessage wraps job segments in a signature head and signature end, packs them
 * into the HNVSD envelope and adds an HNHBK head that names the dialogue. Open unpacks the
 * envelope of an answer, and Codes collects its return codes, so each test checks codes and
 * segments without the transport. The dialogue id from a first answer must be sent with every
 * later message of that dialogue.
 */
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/fints/TFinTSBankServer.h"
#include "platform/bac/fints/TFinTSSyntax.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A client message of a PIN/TAN dialogue: the segments signed with the PIN, inside the
// encryption envelope as FinTS over HTTP sends it.
QByteArray ClientMessage(const QByteArray& pDialog, const QList<TFinTSSegment>& pJobs,
                         const QByteArray& pPin)
{
    // Segment numbers run in message order: head 1, signature head 2, jobs from 3 on, then the
    // signature end.
    TFinTSSegment signatureHead;
    signatureHead.fName = "HNSHK";
    signatureHead.fNumber = 2;
    signatureHead.fVersion = 4;
    for (int i = 0; i < 10; ++i)
        signatureHead.Add("1");
    signatureHead.AddGroup({"280", "37040044", "kunde7", "S", "0", "0"});
    QList<TFinTSSegment> inner{signatureHead};
    int number = 3;
    // The job is taken by value so that renumbering leaves the caller's list untouched; with three
    // jobs they get 3, 4 and 5 and HNSHA gets 6.
    for (TFinTSSegment job : pJobs)
    {
        job.fNumber = number++;
        inner << job;
    }
    TFinTSSegment signature;
    signature.fName = "HNSHA";
    signature.fNumber = number;
    signature.fVersion = 2;
    // The PIN travels as the only component of the third element; the server compares it with the
    // scenario's "pin".
    signature.Add("1").Add({}).AddGroup({pPin});
    inner << signature;
    TFinTSSegment head;
    head.fName = "HNHBK";
    head.fNumber = 1;
    head.fVersion = 3;
    // The dialogue id is the third element, which DialogId reads back as Value(2); "0" opens a new
    // dialogue.
    head.Add("000000000000").Add("300").Add(pDialog).Add("1");
    TFinTSSegment data;
    data.fName = "HNVSD";
    // The envelope keeps number 999 whatever the inner count; its one element is the inner message
    // as binary data.
    data.fNumber = 999;
    data.fVersion = 1;
    data.AddBinary(FinTS::Serialize(inner));
    return FinTS::Serialize(QList<TFinTSSegment>{head, data});
}

// The segment number is left unset here; ClientMessage gives it.
TFinTSSegment Job(const QByteArray& pName, int pVersion, const QList<QByteArray>& pValues = {})
{
    TFinTSSegment job;
    job.fName = pName;
    job.fVersion = pVersion;
    for (const QByteArray& value : pValues)
        job.Add(value);
    return job;
}

// The answer's segments, the encrypted part opened.
QList<TFinTSSegment> Open(const QByteArray& pAnswer)
{
    const auto outer = FinTS::Parse(pAnswer);
    const TFinTSSegment* data = FinTS::Find(outer, "HNVSD");
    // An answer without HNVSD, such as one that could not be parsed, gives an empty list, so Codes
    // then returns an empty string.
    return data ? FinTS::Parse(data->Value(0)) : QList<TFinTSSegment>{};
}

// "code" of every return of every segment of the name, joined.
QByteArray Codes(const QList<TFinTSSegment>& pSegments, const QByteArray& pName)
{
    // Every element of a matching segment counts as one return, and its first component is the
    // code; two returns give "0020 3040".
    QList<QByteArray> codes;
    for (const auto& segment : pSegments)
        if (segment.fName == pName)
            for (const auto& group : segment.fElements)
                codes << group.value(0).fValue;
    return codes.join(' ');
}

class FinTSBankServerTest : public ::testing::Test
{
protected:
    // pChanges replace whole top-level keys, so a "transactions" object given here takes the place
    // of the default one instead of being merged with it.
    QJsonObject Scenario(const QJsonObject& pChanges = {}) const
    {
        QJsonObject scenario = TBACSimulatedBank::DefaultScenario();
        scenario.insert(QStringLiteral("pin"), QStringLiteral("12345"));
        scenario.insert(QStringLiteral("journal"), fDir.filePath(QStringLiteral("journal.txt")));
        for (auto it = pChanges.begin(); it != pChanges.end(); ++it)
            scenario.insert(it.key(), it.value());
        return scenario;
    }

    QByteArray JournalText() const
    {
        QFile file(fDir.filePath(QStringLiteral("journal.txt")));
        // An empty result means no order was executed, because the server writes a journal line
        // only for each executed order.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray DialogId(const QByteArray& pAnswer)
    {
        return FinTS::Find(FinTS::Parse(pAnswer), "HNHBK")->Value(2);
    }

    QTemporaryDir fDir;
};

TEST_F(FinTSBankServerTest, DialogueInitialisationAnswersParameterDataAndSystemId)
{
    TFinTSBankServer::TBank bank(Scenario(), QStringLiteral("37040044"));
    const QByteArray answer = bank.Answer(ClientMessage(
        "0",
        {Job("HKIDN", 2, {"280:37040044", "kunde7", "0", "1"}), Job("HKVVB", 3, {"0", "0"}),
         Job("HKSYN", 3, {"0"})},
        "12345"));
    // A dialogue opened with "0" must be given a new id by the bank.
    EXPECT_NE(DialogId(answer), "0");
    const auto segments = Open(answer);
    EXPECT_EQ(Codes(segments, "HIRMG"), "3060"); // 3920 is a note
    EXPECT_TRUE(Codes(segments, "HIRMS").contains("3920"));
    for (const char* name : {"HIBPA", "HIPINS", "HITANS", "HISPAS", "HICCSS", "HIUPA", "HIUPD",
                             "HISYN"})
        EXPECT_NE(FinTS::Find(segments, name), nullptr) << name;
    // The fourth element of HISPAS must carry more than three components.
    EXPECT_TRUE(FinTS::Find(segments, "HISPAS")->fElements.at(3).size() > 3);
    EXPECT_EQ(FinTS::Find(segments, "HIUPD")->Value(2), "kunde7");
}

TEST_F(FinTSBankServerTest, WrongPinEndsTheDialogue)
{
    TFinTSBankServer::TBank bank(Scenario(), QStringLiteral("37040044"));
    const auto segments =
        Open(bank.Answer(ClientMessage("0", {Job("HKIDN", 2, {"280:37040044", "kunde7"})}, "999")));
    EXPECT_EQ(Codes(segments, "HIRMG"), "9800");
    EXPECT_EQ(Codes(segments, "HIRMS"), "9931");
}

TEST_F(FinTSBankServerTest, GarbageAndUnknownDialoguesAreRefused)
{
    TFinTSBankServer::TBank bank(Scenario(), QStringLiteral("37040044"));
    // Input that is not FinTS gets a bare answer with code 9010; an unknown dialogue id gets 9800
    // even with the right PIN.
    EXPECT_EQ(Codes(Open(bank.Answer("no FinTS at all")), "HIRMG"), "9010");
    EXPECT_EQ(Codes(Open(bank.Answer(ClientMessage("DLG99", {Job("HKEND", 1, {"DLG99"})},
                                                   "12345"))),
                    "HIRMG"),
              "9800");
}

TEST_F(FinTSBankServerTest, OrdersFollowTheScenarioAndThePainVersions)
{
    const QJsonObject rules{
        {QStringLiteral("HKDSE"),
         QJsonObject{{QStringLiteral("codes"),
                      QJsonArray{QJsonArray{9210, QStringLiteral("Mandat unbekannt.")}}}}}};
    TFinTSBankServer::TBank bank(Scenario({{QStringLiteral("transactions"), rules}}),
                                 QStringLiteral("37040044"));
    // Later orders reuse the dialogue this answer opened.
    const QByteArray dialog =
        DialogId(bank.Answer(ClientMessage("0", {Job("HKIDN", 2, {"280:37040044", "kunde7"})}, "12345")));
    const auto order = [&](const QByteArray& pName, const QByteArray& pDescriptor) {
        TFinTSSegment job = Job(pName, 1, {"DE89370400440532013000:COBADEFFXXX", pDescriptor});
        job.AddBinary("<Document><MsgId>M-" + pName + "</MsgId></Document>");
        return Codes(Open(bank.Answer(ClientMessage(dialog, {job}, "12345"))), "HIRMS");
    };
    EXPECT_EQ(order("HKCCS", "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"), "0020");
    EXPECT_EQ(order("HKCCM", "urn:iso:std:iso:20022:tech:xsd:pain.001.009.09"), "9210");
    // The rule for the single debit holds for the batch a client may send instead.
    EXPECT_EQ(order("HKDME", "urn:iso:std:iso:20022:tech:xsd:pain.008.003.02"), "9210");
    // Only the executed order leaves a line, made of the segment name and the MsgId of its pain
    // document; the two refused ones leave none.
    EXPECT_EQ(JournalText(), "HKCCS M-HKCCS\n");
}

TEST_F(FinTSBankServerTest, ServesOverHttpOnLoopback)
{
    TFinTSBankServer server(Scenario(), QStringLiteral("37040044"));
    // The server binds to loopback only, and nothing is received before a client calls.
    EXPECT_TRUE(server.Url().startsWith(QLatin1String("http://127.0.0.1:")));
    EXPECT_TRUE(server.Received().isEmpty());
}
} // namespace
