/*
 * Tests how TBankingOnline sends SEPA and DTA files, queries balances and finds contacts. Most
 * tests run against the offline simulated test bank, and one suite runs through AqBanking against
 * a FinTS test bank server on loopback. The BankingSendTest fixture removes the contact store
 * before and after each test. Bank() writes a scenario with one account plus per-test changes,
 * then synchronises a contact of user kunde7 against it and keeps that contact and its first
 * account. Transfer() writes a credit-transfer file from the support header, and Journal() reads
 * the lines the test bank appended to the journal file, so a test can check which files reached
 * the bank.
 */
#include "files/banking/TBankingOnline.h"

#include "files/banking/TCustomerAdaptorOnline.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACSegment3.h"
#include "platform/bac/TBACBankParameterData.h"
#include "platform/bac/TBACBanking.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/fints/TFinTSBankServer.h"
#include "tests/files/banking/BankingSendTestSupport.h"
#include "tests/files/import/TransactionImportTestSupport.h"
#include "tests/platform/bac/online/TestBankSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace
{
// Wraps one code and text as a list of [code, text] pairs, the form the scenarios use for answer
// codes; Codes(9210, "Falsches Format.") gives [[9210, "Falsches Format."]].
QJsonArray Codes(int pCode, const QString& pText)
{
    return QJsonArray{QJsonArray{pCode, pText}};
}
} // namespace

// A contact of the offline test bank with one synchronised account, and SEPA files to send.
class BankingSendTest : public TTransactionImportTest
{
protected:
    void SetUp() override
    {
        TTransactionImportTest::SetUp();
        // Removing the contact store makes each test start without stored contacts, which
        // ContactsFoundByUserOrByAccount relies on when it counts them; the journal is created
        // empty so Journal() sees only this test's lines.
        QFile::remove(TBACContactStore::FilePath());
        fJournal = WriteFile(QStringLiteral("journal.txt"), {});
    }
    void TearDown() override
    {
        QFile::remove(TBACContactStore::FilePath());
        TTransactionImportTest::TearDown();
    }

    // pBpd: the business transactions the bank announces (all of the program's when empty).
    void Bank(const QJsonObject& pChanges, const QStringList& pBpd = {})
    {
        QJsonObject changes = pChanges;
        // pBpd is used only when a test names transactions and its changes carry no "bpd" of their
        // own; a "bpd" in pChanges always wins.
        if (!pBpd.isEmpty() && !changes.contains(QStringLiteral("bpd")))
        {
            QJsonArray bpd{TBACSimulatedBank::DefaultScenario()
                               .value(QStringLiteral("bpd"))
                               .toArray()
                               .at(0)}; // HISPAS
            // Each named business transaction is announced at version 1, after the default
            // scenario's first entry.
            for (const QString& name : pBpd)
                bpd.append(QJsonObject{{QStringLiteral("name"), name},
                                       {QStringLiteral("version"), 1}});
            changes.insert(QStringLiteral("bpd"), bpd);
        }
        // The scenario file is rewritten on every call, so a second Bank() in one test, as in
        // BalanceQuery, replaces the first scenario and the contact synchronised against it.
        const QString path = WriteTestBankScenario(
            WriteFile(QStringLiteral("scenario.json"), {}), fJournal,
            TestBankAccount(QStringLiteral("DE62370400440532013001"), QStringLiteral("532013001")),
            changes);
        auto contact = TestBankContact(QStringLiteral("kunde7"), path, false);
        // A failing ASSERT inside this helper returns only from Bank, leaving fContact and
        // fAccount as they were; the test itself goes on.
        ASSERT_TRUE(fBanking.SynchronizeContact(contact));
        fContact = contact;
        fAccount = contact->Accounts().at(0);
    }

    QString Transfer(const QString& pId, int pCount = 1, int pDaysAhead = 0)
    {
        // Writes "<pId>.xml" with pCount orders dated pDaysAhead days from today and returns the
        // path the send calls take; the id also marks the file in the journal, as in "HKCCS A".
        return WriteFile(pId + QStringLiteral(".xml"),
                         SEPATransferXml(pId, pCount, QDate::currentDate().addDays(pDaysAhead)));
    }

    QStringList Journal() const
    {
        QFile file(fJournal);
        file.open(QIODevice::ReadOnly);
        // Empty parts are dropped, so a trailing newline or a truncated journal adds no blank
        // entries.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    TBankingOnline fBanking;
    std::shared_ptr<IBACCustomer4> fContact;
    std::shared_ptr<IBACAccount1> fAccount;
    QString fJournal;
};

struct TChoiceCase
{
    const char* name;
    bool debit;
    // Number of transfer orders and days until the execution date; both are ignored for a debit,
    // which is always a single order five days ahead.
    int orders;
    int daysAhead;
    QStringList bpd; // empty: everything
    const char* expected; // transaction sent, empty when none can be
};

class TransactionChoice : public BankingSendTest, public ::testing::WithParamInterface<TChoiceCase>
{
};

// The segment should depend on how many orders the file holds, whether its date is today, and
// which transactions the bank announces. When none fits, no segment comes back and the message
// says the bank does not support the request.
TEST_P(TransactionChoice, SegmentFollowsKindCountDateAndBank)
{
    const TChoiceCase& tc = GetParam();
    Bank({}, tc.bpd);
    const QString file =
        tc.debit ? WriteFile(QStringLiteral("debit.xml"),
                             SEPADebitXml(QStringLiteral("D1"), QDate::currentDate().addDays(5)))
                 : Transfer(QStringLiteral("T1"), tc.orders, tc.daysAhead);
    QString message;
    const auto segment = fBanking.CreateSegmentSendSEPAFile(fContact, fAccount, file, message);
    if (QByteArray(tc.expected).isEmpty())
    {
        EXPECT_FALSE(segment);
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Ihre Bank unterstützt den angeforderten Vorgang nicht")))
            << message.toStdString();
        return;
    }
    ASSERT_TRUE(segment) << message.toStdString();
    EXPECT_EQ(segment->Name(), QLatin1String(tc.expected));
    const QString pain = segment->Value(QStringLiteral("SEPAPainMessage1"), QStringLiteral("1"));
    // A transfer for today goes with the component's date for "at once".
    EXPECT_EQ(pain.contains(QLatin1String("1999-01-01")), !tc.debit && tc.daysAhead == 0);
}

// One transfer today gives HKCCS and one for later gives HKCSE; two orders give HKCCM today or
// HKCME when scheduled. A debit gives HKDSE, or the batch HKDME when the bank announces only
// HIDMES, and a bank that announces only HICCSS cannot take two orders.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransactionChoice,
    ::testing::Values(
        TChoiceCase{"TransferToday", false, 1, 0, {}, "HKCCS"},
        TChoiceCase{"TransferTomorrow", false, 1, 1, {}, "HKCSE"},
        TChoiceCase{"TwoTransfers", false, 2, 0, {}, "HKCCM"},
        TChoiceCase{"TwoScheduled", false, 2, 3, {}, "HKCME"},
        TChoiceCase{"CoreDebitOnlyBatch", true, 1, 0, {QStringLiteral("HIDMES")}, "HKDME"},
        TChoiceCase{"CoreDebitSingle", true, 1, 0, {}, "HKDSE"},
        TChoiceCase{"NothingSupported", false, 2, 0, {QStringLiteral("HICCSS")}, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

struct TDTACase
{
    const char* name;
    const char* file;
    // Whether the file should be sent as a scheduled order.
    bool future;
    // Business transactions the bank announces; empty means the scenario's full set.
    QStringList bpd;
    const char* expected; // empty: refused before any dialogue
};

class DTATransactionChoice : public BankingSendTest,
                             public ::testing::WithParamInterface<TDTACase>
{
};

TEST_P(DTATransactionChoice, SegmentFollowsFileTypeAndDate)
{
    // The DTA files are read from tests/data/dta under the source tree; a null segment is the only
    // thing checked when the case expects a refusal.
    const TDTACase& tc = GetParam();
    Bank({}, tc.bpd);
    QString message;
    const auto segment = fBanking.CreateSegmentSendDTAFile(
        fContact, fAccount,
        QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/dta/") + QLatin1String(tc.file), message,
        tc.future);
    if (QByteArray(tc.expected).isEmpty())
    {
        EXPECT_FALSE(segment);
        return;
    }
    ASSERT_TRUE(segment) << message.toStdString();
    EXPECT_EQ(segment->Name(), QLatin1String(tc.expected));
    EXPECT_TRUE(segment->Value(QStringLiteral("DTADatensatz1"), QStringLiteral("1"))
                    .startsWith(QLatin1String("0128A")));
}

// A transfer file gives HKSUB now or HKTSE when scheduled, and falls back to HKSUB when the bank
// announces only HISUBS and HISALS. A debit file gives HKSLA, and with that restricted set it is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DTATransactionChoice,
    ::testing::Values(
        TDTACase{"TransferNow", "gk_one_line.dta", false, {}, "HKSUB"},
        TDTACase{"TransferLater", "gk_one_line.dta", true, {}, "HKTSE"},
        TDTACase{"TransferLaterWithoutScheduled", "gk_one_line.dta", true,
                 {QStringLiteral("HISUBS"), QStringLiteral("HISALS")}, "HKSUB"},
        TDTACase{"Debits", "lk_fifteen_lines.dta", false, {}, "HKSLA"},
        TDTACase{"DebitsNotTaken", "lk_fifteen_lines.dta", false,
                 {QStringLiteral("HISUBS"), QStringLiteral("HISALS")}, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

struct TCodeCase
{
    const char* name;
    // Changes merged into the test bank's scenario, the TResultOnline expected from sending, and
    // text the message must contain.
    QJsonObject scenario;
    TResultOnline expected;
    const char* messagePart;
};

// The answers both backends, the offline and the FinTS test bank, give alike.
static TCodeCase SentCase()
{
    return {"Success", {}, hrSuccess, "Der aktuelle Kontostand beträgt:\r\n1.234,50 €"};
}

// Code 9210 on HKCCS is expected to give hrFailure, with the bank's text followed by "Unbekannter
// Code: 9210" in the message.
static TCodeCase RefusedCase()
{
    return {"Refused",
            {{QStringLiteral("transactions"),
              QJsonObject{{QStringLiteral("HKCCS"),
                           QJsonObject{{QStringLiteral("codes"),
                                        Codes(9210, QStringLiteral("Falsches Format."))}}}}}},
            hrFailure,
            "Falsches Format.\r\nUnbekannter Code: 9210"};
}

class ResultCodes : public BankingSendTest, public ::testing::WithParamInterface<TCodeCase>
{
};

TEST_P(ResultCodes, BankCodeBecomesResultAndMessage)
{
    const TCodeCase& tc = GetParam();
    Bank(tc.scenario);
    QString message;
    const TResultOnline result =
        fBanking.SendSepaFile(fContact, fAccount, Transfer(QStringLiteral("T1")), message, {});
    EXPECT_EQ(result, tc.expected) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(tc.messagePart))) << message.toStdString();
}

// Code 3000 is expected to give hrWarning with "Code: 3000", while 2500 counts as unknown and
// fails. A dialogue that will not open and an aborted HKCCS both end as hrUserCancel with the same
// cancellation text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultCodes,
    ::testing::Values(
        SentCase(),
        TCodeCase{"Warning",
                  {{QStringLiteral("transactions"),
                    QJsonObject{{QStringLiteral("HKCCS"),
                                 QJsonObject{{QStringLiteral("codes"),
                                              Codes(3000, QStringLiteral("Vorbehalt."))}}}}}},
                  hrWarning,
                  "Vorbehalt.\r\nCode: 3000"},
        RefusedCase(),
        TCodeCase{"UnknownCode",
                  {{QStringLiteral("transactions"),
                    QJsonObject{{QStringLiteral("HKCCS"),
                                 QJsonObject{{QStringLiteral("codes"),
                                              Codes(2500, QStringLiteral("Seltsam."))}}}}}},
                  hrFailure,
                  "Unbekannter Code: 2500"},
        TCodeCase{"NoDialogue",
                  {{QStringLiteral("dialog"), QJsonObject{{QStringLiteral("open"), false}}}},
                  hrUserCancel,
                  "Der Dialog wurde abgebrochen."},
        TCodeCase{"TanCancelled",
                  {{QStringLiteral("transactions"),
                    QJsonObject{{QStringLiteral("HKCCS"),
                                 QJsonObject{{QStringLiteral("abort"), true}}}}}},
                  hrUserCancel,
                  "Der Dialog wurde abgebrochen."}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(BankingSendTest, UnsupportedPainVersionAdvisesAnOlderOne)
{
    // HISPAS lists only pain.001.001.03, while Transfer() writes pain.001.003.03, so the bank
    // refuses the file.
    QJsonObject scenario{
        {QStringLiteral("bpd"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), "HISPAS"},
                                {QStringLiteral("version"), 1},
                                {QStringLiteral("parameters"), QJsonArray{"pain.001.001.03"}}},
                    QJsonObject{{QStringLiteral("name"), "HICCSS"}, {QStringLiteral("version"), 1}},
                    QJsonObject{{QStringLiteral("name"), "HISALS"},
                                {QStringLiteral("version"), 5}}}}};
    Bank(scenario);
    QList<int> unsent;
    QString message;
    EXPECT_EQ(fBanking.SendFiles(&unsent, fContact, fAccount, {Transfer(QStringLiteral("T1"))},
                                 message, false, true, {}),
              hrFailure);
    EXPECT_TRUE(message.contains(QStringLiteral("SEPA-Descriptor ungültig.\r\nCode: 9210")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(
        QStringLiteral("Bitte wählen Sie eine ältere SEPA-Version in der Einstellungen aus.")));
    // The first and only file, index 0, is reported unsent, and the journal stays empty because
    // nothing was accepted.
    EXPECT_EQ(unsent, QList<int>{0});
    EXPECT_TRUE(Journal().isEmpty());
}

// Three files and the balance query: the bank refuses the second segment. The first file went
// through; the second and third must stay open.
TEST_F(BankingSendTest, ErrorOnSegmentTwoOfFourLeavesTheLaterFilesUnsent)
{
    // The same run is made twice: once segment "1" answers with refusal code 9010, once with a
    // broken connection. The journal showing only A confirms that segments count from zero.
    for (const char* rule : {"codes", "error"})
    {
        SCOPED_TRACE(rule);
        // Both passes share one journal file, so it is truncated before each pass for Journal() to
        // see only that pass's lines.
        QFile::resize(fJournal, 0);
        const QJsonValue value = QByteArray(rule) == "codes"
                                     ? QJsonValue(Codes(9010, QStringLiteral("Abgelehnt.")))
                                     : QJsonValue(QStringLiteral("Verbindung unterbrochen."));
        Bank({{QStringLiteral("segments"),
               QJsonObject{{QStringLiteral("1"), QJsonObject{{QLatin1String(rule), value}}}}}});
        QList<int> unsent;
        QString message;
        const QStringList files{Transfer(QStringLiteral("A")), Transfer(QStringLiteral("B")),
                                Transfer(QStringLiteral("C"))};
        EXPECT_EQ(fBanking.SendFiles(&unsent, fContact, fAccount, files, message, false, true, {}),
                  hrFailure);
        // Indexes into files: B and C, which came after the failing segment, stay open.
        EXPECT_EQ(unsent, (QList<int>{1, 2}));
        EXPECT_EQ(Journal(), QStringList{QStringLiteral("HKCCS A")});
    }
}

TEST_F(BankingSendTest, FailedBalanceBehindAcceptedOrdersStillCountsAsSent)
{
    // Only the balance query after the orders fails; both orders were accepted, so the send is
    // expected to count as a success with nothing unsent and two journal lines.
    Bank({{QStringLiteral("transactions"),
           QJsonObject{{QStringLiteral("HKSAL"),
                        QJsonObject{{QStringLiteral("codes"),
                                     Codes(9999, QStringLiteral("Saldo gestört."))}}}}}});
    QList<int> unsent;
    QString message;
    EXPECT_EQ(fBanking.SendFiles(&unsent, fContact, fAccount,
                                 {Transfer(QStringLiteral("A")), Transfer(QStringLiteral("B"))},
                                 message, false, true, {}),
              hrSuccess)
        << message.toStdString();
    EXPECT_TRUE(unsent.isEmpty());
    EXPECT_EQ(Journal().size(), 2);
}

TEST_F(BankingSendTest, BalanceQuery)
{
    // The default scenario's balance is expected as "1.234,50 €".
    Bank({});
    QString result;
    EXPECT_TRUE(fBanking.GetAccountBalance(fContact, fAccount, result, {}));
    EXPECT_EQ(result, QStringLiteral("1.234,50 €"));

    // Value "12,5" with mark "D" is expected back as "-12,50 €": the D mark gives the minus sign
    // and the amount is shown with two decimals.
    Bank({{QStringLiteral("balance"),
           QJsonObject{{QStringLiteral("value"), "12,5"}, {QStringLiteral("mark"), "D"}}}});
    TCustomerAdaptorOnline adaptor(fContact);
    EXPECT_TRUE(adaptor.GetAccountBalance(QStringLiteral("DE62370400440532013001"), result, {}));
    EXPECT_EQ(result, QStringLiteral("-12,50 €"));
    EXPECT_TRUE(adaptor.SupportsBalance());
    EXPECT_TRUE(adaptor.SupportsSEPA());
    EXPECT_FALSE(adaptor.SupportsDTAZV());

    // An account number the contact does not hold fails, and the result string then carries advice
    // to synchronise the accounts.
    EXPECT_FALSE(fBanking.GetAccountBalance(fContact, QStringLiteral("999"), result, {}));
    EXPECT_EQ(result, QStringLiteral("Eine Accountsynchronisierung könnte das Problem beheben."));
}

TEST_F(BankingSendTest, ContactsFoundByUserOrByAccount)
{
    Bank({});
    // Found by bank code and user ID.
    EXPECT_EQ(fBanking.getContact(QStringLiteral("37040044"), QStringLiteral("kunde7"), {}, {},
                                  false, 0)
                  ->UserID(),
              QStringLiteral("kunde7"));
    // Another user ID, but the account is the contact's.
    const auto byAccount = fBanking.getContact(QStringLiteral("37040044"), QStringLiteral("other"),
                                               {}, QStringLiteral("00532013001"), false, 0);
    ASSERT_TRUE(byAccount);
    EXPECT_EQ(byAccount->UserID(), QStringLiteral("kunde7"));
    // By IBAN with another BIC, found in the retry without bank code.
    EXPECT_TRUE(fBanking.GetContactAccount(fContact, QStringLiteral("DE62370400440532013001"),
                                           QStringLiteral("BYLADEM1001")));
    // By account number only with the bank code.
    EXPECT_FALSE(fBanking.GetContactAccount(fContact, QStringLiteral("532013001"), {}));

    std::shared_ptr<IBACCustomer4> owner;
    EXPECT_TRUE(fBanking.TryGetAccountWithoutContact(owner, {}, {}, QStringLiteral("532013001"),
                                                     QStringLiteral("37040044")));
    EXPECT_EQ(owner->UserID(), QStringLiteral("kunde7"));

    // The new contact is expected to carry the TAN security program and suffix 64 as properties,
    // and to raise the store's count from the one Bank() made to two.
    const auto made = fBanking.CreateContact(QStringLiteral("37040044"), QStringLiteral("neu"),
                                             QStringLiteral("Kasse"), {}, 1, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetProperty(QStringLiteral("SecurityProgID")),
              QStringLiteral("DataDesign.BACSecurityTAN"));
    EXPECT_EQ(made->GetProperty(QStringLiteral("CommunicationsAddressSuffix")),
              QStringLiteral("64"));
    EXPECT_EQ(fBanking.Contacts()->Count(), 2);
    // DeleteContact is expected to clear the pointer it is given; deleting through the copy doomed
    // leaves made itself untouched, and the count falls back to one.
    auto doomed = made;
    fBanking.DeleteContact(doomed);
    EXPECT_FALSE(doomed);
    EXPECT_EQ(fBanking.Contacts()->Count(), 1);
}

TEST(BankingOnlineRules, SegmentVersionsAndAccountNumbers)
{
    auto contact = TBACContact::Create();
    // HICCSS is announced at versions 1 and 2, so HKCCS is expected to use the highest, 2; HKSAL
    // takes 12 from HISALS, and HKDME, with nothing announced, gives -1.
    contact->BPD()->SetSegments({{QStringLiteral("HICCSS"), 1, {}},
                                 {QStringLiteral("HICCSS"), 2, {}},
                                 {QStringLiteral("HISALS"), 12, {}}});
    TBankingOnline banking;
    EXPECT_EQ(banking.DetermineTransactionSegmentVersion(contact, nullptr, QStringLiteral("HKCCS")),
              2);
    EXPECT_EQ(banking.DetermineTransactionSegmentVersion(contact, nullptr, QStringLiteral("HKSAL")),
              12);
    EXPECT_EQ(banking.DetermineTransactionSegmentVersion(contact, nullptr, QStringLiteral("HKDME")),
              -1);
    // Account numbers compare equal when they differ only by leading zeros; the test expects
    // "0000" and "0" not to count as equal.
    EXPECT_TRUE(TBankingOnline::SameAccountNo(QStringLiteral("00123456"), QStringLiteral("123456")));
    EXPECT_FALSE(TBankingOnline::SameAccountNo(QStringLiteral("0000"), QStringLiteral("0")));
    TCustomerAdaptorOnline adaptor(contact);
    contact->SetProperty(QStringLiteral("NeedSynchronisation"), QStringLiteral("true"));
    EXPECT_FALSE(adaptor.NeedSynchronisation());
    EXPECT_TRUE(adaptor.ToString().contains(QLatin1String("NeedSynchronisation : False\r\n")));
}

namespace
{
// Gives the PIN when asked, as the user of a real bank would.
class TPinGivingUI : public IBACUserInterface
{
public:
    // The PIN matches the one AqBankingSendTest puts into the server's scenario, so the backend's
    // PIN prompt is answered without a person.
    bool AskPIN(const QString&, QString& pPIN) override
    {
        pPIN = QStringLiteral("24680");
        return true;
    }
    bool AskTAN(const TBACTanChallenge&, QString& pTAN) override
    {
        // Any TAN is expected to satisfy the FinTS test bank, as the WithTan case needs.
        pTAN = QStringLiteral("135791");
        return true;
    }
    // No contact wizard or contacts panel is wanted during these tests, so both do nothing.
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString&) override { return {}; }
    void RunContactsPanel() override {}
};
} // namespace

// The program's sending road with a real bank's backend: AqBanking against the FinTS test bank
// on loopback, driven by the same kind of scenario as the offline test bank.
class AqBankingSendTest : public BankingSendTest,
                          public ::testing::WithParamInterface<TCodeCase>
{
protected:
    void SetUp() override
    {
        BankingSendTest::SetUp();
        // Installed after the base SetUp and removed before the base TearDown, so no later test
        // finds this interface still set.
        SetBACUserInterface(std::make_shared<TPinGivingUI>());
    }
    void TearDown() override
    {
        SetBACUserInterface({});
        BankingSendTest::TearDown();
    }
};

TEST_P(AqBankingSendTest, SepaFileReachesTheBankThroughAqBanking)
{
    const TCodeCase& tc = GetParam();
    QJsonObject scenario = TBACSimulatedBank::DefaultScenario();
    scenario.insert(QStringLiteral("pin"), QStringLiteral("24680"));
    scenario.insert(QStringLiteral("journal"), fJournal);
    scenario.insert(QStringLiteral("accounts"),
                    QJsonArray{TestBankAccount(QStringLiteral("DE62370400440532013001"),
                                               QStringLiteral("532013001"))});
    // insert replaces whole top-level values, so a case's "transactions" object replaces the
    // default one rather than merging into it.
    for (auto it = tc.scenario.begin(); it != tc.scenario.end(); ++it)
        scenario.insert(it.key(), it.value());
    // The server serves bank code 37040044, and the contact is set up from its URL, so AqBanking
    // talks to this server only.
    TFinTSBankServer server(scenario, QStringLiteral("37040044"));
    auto contact = AqBankingTestContact(server.Url());
    ASSERT_TRUE(fBanking.SynchronizeContact(contact));
    ASSERT_EQ(contact->Accounts().size(), 1);

    QString message;
    const TResultOnline result = fBanking.SendSepaFile(contact, contact->Accounts().at(0),
                                                       Transfer(QStringLiteral("T1")), message, {});
    EXPECT_EQ(result, tc.expected) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(tc.messagePart))) << message.toStdString();
    // The journal should hold the one order unless the bank refused it.
    EXPECT_EQ(Journal().size(), tc.expected == hrFailure ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AqBankingSendTest,
    ::testing::Values(
        SentCase(),
        RefusedCase(),
        TCodeCase{"WithTan",
                  {{QStringLiteral("transactions"),
                    QJsonObject{{QStringLiteral("HKCCS"), QJsonObject{{QStringLiteral("tan"), true}}}}}},
                  hrSuccess,
                  "1.234,50 €"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
