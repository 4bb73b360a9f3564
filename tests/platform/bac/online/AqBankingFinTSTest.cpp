/*
 * Runs the AqBanking backend end to end against a TFinTSBankServer on loopback, through the
 * program's contact, dialogue and segment types. SetUp installs TAnsweringUI as the global user
 * interface, which answers PIN and TAN questions and records what it was asked, and TearDown
 * removes it together with the contact store file. Each test builds a scenario, synchronises a
 * contact against the server and sends order segments made from real pain documents. The server
 * writes a journal line for each executed order, so an empty journal proves that nothing was
 * executed. Further checks read the files AqBanking keeps for a contact.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/IBACBankParameterData.h"
#include "platform/bac/IBACBusinessTransaction.h"
#include "platform/bac/IBACDialog.h"
#include "platform/bac/IBACMessage2.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACBankParameterData.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/TBACSegment.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"
#include "platform/bac/fints/TFinTSBankServer.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaXmlWriter.h"
#include "tests/platform/bac/online/TestBankSupport.h"
#include "tests/support/ChipTanSample.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// The same PIN is set in the scenario and given by the interface, and the tests search AqBanking's
// files for its bytes to show it is never written there.
const QString cPin = QStringLiteral("24680");
const QString cTan = QStringLiteral("135791");

// Answers the PIN and TAN questions as a user would, and keeps what it was shown.
class TAnsweringUI : public IBACUserInterface
{
public:
    // Every call is counted, so the tests can tell a PIN kept for the dialogue from one asked for
    // again.
    bool AskPIN(const QString&, QString& pPIN) override
    {
        ++fPinQuestions;
        pPIN = cPin;
        return true;
    }
    // The challenge is recorded before the answer, and fGiveTan decides whether the question
    // counts as answered; with false the TAN is still filled in but must not be used.
    bool AskTAN(const TBACTanChallenge& pChallenge, QString& pTAN) override
    {
        fChallenges << pChallenge;
        pTAN = cTan;
        return fGiveTan;
    }
    // Contacts are built in code, so the wizard and the panel are never needed.
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString&) override { return {}; }
    void RunContactsPanel() override {}

    int fPinQuestions = 0;
    bool fGiveTan = true;
    QList<TBACTanChallenge> fChallenges;
};

class AqBankingFinTSTest : public ::testing::Test
{
protected:
    // The interface is installed before any contact is made, and each test gets a fresh one with
    // zeroed counters.
    void SetUp() override
    {
        fUI = std::make_shared<TAnsweringUI>();
        SetBACUserInterface(fUI);
    }
    // Clearing the global interface keeps the next test from reaching this one, and removing the
    // store file keeps contacts saved here out of later Load calls.
    void TearDown() override
    {
        SetBACUserInterface({});
        QFile::remove(TBACContactStore::FilePath());
    }

    // The account list is replaced by a single account, the one that Order debits and that HKSAL
    // queries by its account number.
    QJsonObject Scenario(const QJsonObject& pChanges = {}) const
    {
        QJsonObject scenario = TBACSimulatedBank::DefaultScenario();
        scenario.insert(QStringLiteral("pin"), cPin);
        scenario.insert(QStringLiteral("journal"), Journal());
        scenario.insert(QStringLiteral("accounts"),
                        QJsonArray{TestBankAccount(QStringLiteral("DE89370400440532013000"),
                                                   QStringLiteral("532013000"))});
        for (auto it = pChanges.begin(); it != pChanges.end(); ++it)
            scenario.insert(it.key(), it.value());
        return scenario;
    }

    // The journal lives in the temporary directory and disappears with the fixture.
    QString Journal() const { return fDir.filePath(QStringLiteral("journal.txt")); }

    // The contact is not synchronised yet and points at pServer's URL, so the server must outlive
    // every use of the contact.
    std::shared_ptr<TBACContact> Contact(const TFinTSBankServer& pServer) const
    {
        auto contact = TBACContact::Create();
        contact->SetProperty(QStringLiteral("Contact"), QStringLiteral("Verein"));
        contact->SetProperty(QStringLiteral("UserID"), QStringLiteral("kunde7"));
        contact->SetProperty(QStringLiteral("CustomerID"), QStringLiteral("kunde7"));
        contact->SetProperty(QStringLiteral("BankCode"), QStringLiteral("37040044"));
        contact->SetProperty(QStringLiteral("Backend"), TBACAqBankingBackend::BackendName());
        contact->SetProperty(QStringLiteral("ServerURL"), pServer.Url());
        return contact;
    }

    // Every file AqBanking keeps for the contact, as one text.
    static QByteArray AqBankingFiles(const TBACContact& pContact)
    {
        QByteArray all;
        QDirIterator it(TBACAqBankingBackend::ConfigFolder(pContact), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    // A synchronised contact of the bank behind pServer.
    std::shared_ptr<TBACContact> SynchronisedContact(const TFinTSBankServer& pServer) const
    {
        auto contact = Contact(pServer);
        bool failed = true;
        contact->Synchronize(0, failed);
        EXPECT_FALSE(failed);
        return contact;
    }

    // An order segment as the program makes it, with a pain message of pCount payments.
    static std::shared_ptr<IBACSegment3> Order(const QString& pName, bool pDebit, int pCount = 1)
    {
        TSepaDocument document(pDebit ? TSepaVersion::Pain00800302 : TSepaVersion::Pain00100303);
        TSepaPaymentInfo& info = document.AddPaymentInfo();
        info.fName = QStringLiteral("Verein");
        info.fIban = QStringLiteral("DE89370400440532013000");
        info.fAgentBic = QStringLiteral("COBADEFFXXX");
        if (pDebit)
        {
            info.fLocalInstrument = QStringLiteral("CORE");
            info.fSequenceType = QStringLiteral("OOFF");
            info.fRequestedDate = QDate::currentDate().addDays(7);
            info.fCreditorId = QStringLiteral("DE98ZZZ09999999999");
        }
        for (int i = 0; i < pCount; ++i)
        {
            TSepaTransaction order;
            order.fEndToEndId = QStringLiteral("E2E-%1").arg(i + 1);
            order.fAmount = *Currency::Parse(QStringLiteral("12,50"), u',');
            order.fName = QStringLiteral("Erika Mustermann");
            order.fIban = QStringLiteral("DE02120300000000202051");
            order.fAgentBic = QStringLiteral("BYLADEM1001");
            order.fRemittance = QStringLiteral("Beitrag 2026");
            if (pDebit)
            {
                order.fMandateId = QStringLiteral("M-%1").arg(i + 1);
                order.fSignatureDate = QDate(2024, 1, 15);
            }
            info.fTransactions.push_back(std::move(order));
        }
        document.FillIdentification();
        auto segment = TBACSegment::Create(pName, 1);
        segment->SetValue(QStringLiteral("AuftraggeberKontoverbindung1"), QStringLiteral("IBAN1"),
                          info.fIban);
        segment->SetValue(QStringLiteral("SEPADescriptor1"), QStringLiteral("1"),
                          QStringLiteral("urn:iso:std:iso:20022:tech:xsd:") +
                              document.Info().Descriptor());
        segment->SetValue(QStringLiteral("SEPAPainMessage1"), QStringLiteral("1"),
                          TSepaXmlWriter::DocumentXml(document));
        return segment;
    }

    // Opens a dialogue with the PIN, executes the segment and ends the dialogue.
    static std::shared_ptr<IBACMessage2> Send(const std::shared_ptr<TBACContact>& pContact,
                                              const std::shared_ptr<IBACSegment3>& pSegment,
                                              int* pState = nullptr)
    {
        const auto dialog = pContact->NewDialog(cPin);
        dialog->BeginDialog(1, pContact->UserID(), 0);
        const auto answer = dialog->ExecuteSegment(pSegment);
        if (pState)
            *pState = dialog->State();
        dialog->EndDialog();
        return answer;
    }

    // The text of all return codes, used only in failure messages.
    static QString Codes(const IBACMessage2& pMessage) { return TestBankCodes(pMessage); }

    QString JournalText() const
    {
        QFile file(Journal());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir fDir;
    std::shared_ptr<TAnsweringUI> fUI;
};

TEST_F(AqBankingFinTSTest, SynchronisationFetchesParameterDataAndAccounts)
{
    TFinTSBankServer server(Scenario(), QStringLiteral("37040044"));
    auto contact = Contact(server);
    bool failed = true;
    contact->Synchronize(0, failed);
    EXPECT_FALSE(failed);

    // A successful synchronisation marks the contact as no longer needing one.
    EXPECT_EQ(contact->GetProperty(QStringLiteral("NeedSynchronisation")), QStringLiteral("0"));
    const auto bpd = contact->BankParameterData();
    const int hispas = bpd->FindSegment(QStringLiteral("HISPAS"), 0);
    ASSERT_GE(hispas, 0);
    // The pain versions the bank accepts, as the program looks them up.
    QStringList formats;
    // If several HISPAS segments exist, the last one's parameters are used.
    for (const auto& segment : contact->BPD()->Segments())
        if (segment.name == QLatin1String("HISPAS"))
            formats = segment.parameters;
    EXPECT_TRUE(formats.contains(QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.003.02")))
        << formats.join(u' ').toStdString();
    EXPECT_GE(bpd->FindSegment(QStringLiteral("HICCSS"), 0), 0);
    EXPECT_GE(bpd->FindSegment(QStringLiteral("HIDMES"), 0), 0);
    ASSERT_EQ(contact->Accounts().size(), 1);
    EXPECT_EQ(contact->Accounts().at(0)->IBAN(), QStringLiteral("DE89370400440532013000"));
    // One PIN question covers the whole synchronisation, and the PIN must not be stored in any
    // AqBanking file.
    EXPECT_EQ(fUI->fPinQuestions, 1);
    EXPECT_FALSE(AqBankingFiles(*contact).contains(cPin.toLatin1()));
}

TEST_F(AqBankingFinTSTest, RefusedSynchronisationRaisesTheBanksText)
{
    TFinTSBankServer server(
        Scenario({{QStringLiteral("sync"),
                   QJsonObject{{QStringLiteral("fail"), true},
                               {QStringLiteral("text"), QStringLiteral("9800 Zugang gesperrt.")}}}}),
        QStringLiteral("37040044"));
    auto contact = Contact(server);
    try
    {
        // The backend's Synchronize is called directly so that the exception reaches the test; the
        // bank's text has to be part of its message.
        TBACAqBankingBackend().Synchronize(*contact);
        ADD_FAILURE() << "synchronised";
    }
    catch (const EOleException& e)
    {
        EXPECT_TRUE(e.Message().contains(QLatin1String("9800 Zugang gesperrt.")))
            << e.Message().toStdString();
    }
    EXPECT_NE(contact->GetProperty(QStringLiteral("NeedSynchronisation")), QStringLiteral("0"));
}

TEST_F(AqBankingFinTSTest, TransferReachesTheBank)
{
    TFinTSBankServer server(Scenario(), QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    const auto answer = Send(contact, Order(QStringLiteral("HKCCS"), false));
    ASSERT_TRUE(answer);
    // The tests count a code below 9000 in the second component of the return segment as success.
    EXPECT_LT(answer->ReturnSegment()->ReturnValue(2, 1)->toInt(), 9000) << Codes(*answer).toStdString();
    // AqBanking sends a single order as a batch of one when the bank takes batches.
    EXPECT_TRUE(JournalText().startsWith(QLatin1String("HKCC"))) << JournalText().toStdString();
    // No TAN rule is set, so no challenge may reach the interface.
    EXPECT_TRUE(fUI->fChallenges.isEmpty());
}

TEST_F(AqBankingFinTSTest, RejectedDebitComesBackWithTheBanksCodeAndText)
{
    const QJsonObject rules{
        {QStringLiteral("HKDSE"),
         QJsonObject{{QStringLiteral("codes"),
                      QJsonArray{QJsonArray{9210, QStringLiteral("Mandat unbekannt.")}}}}}};
    TFinTSBankServer server(Scenario({{QStringLiteral("transactions"), rules}}),
                            QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    const auto answer = Send(contact, Order(QStringLiteral("HKDSE"), true));
    ASSERT_TRUE(answer);
    // The HKDSE rule makes the server answer 9210, and the message as a whole comes back as 9050;
    // the refused order leaves the journal empty.
    EXPECT_EQ(answer->ReturnSegment()->ReturnValue(2, 1), QStringLiteral("9050"));
    EXPECT_TRUE(Codes(*answer).contains(QLatin1String("9210 Mandat unbekannt.")))
        << Codes(*answer).toStdString();
    EXPECT_TRUE(JournalText().isEmpty());
}

TEST_F(AqBankingFinTSTest, TanQuestionIsAnsweredThroughTheUserInterface)
{
    // The "tan" rule makes HKCCS need a TAN, and the scenario supplies the expected TAN and the
    // challenge code.
    const QJsonObject rules{{QStringLiteral("HKCCS"), QJsonObject{{QStringLiteral("tan"), true}}}};
    TFinTSBankServer server(
        Scenario({{QStringLiteral("transactions"), rules},
                  {QStringLiteral("tan"), cTan},
                  {QStringLiteral("hhdCode"), QString::fromLatin1(TestBankHhdChallenge)}}),
        QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    const auto answer = Send(contact, Order(QStringLiteral("HKCCS"), false));
    ASSERT_TRUE(answer);
    ASSERT_EQ(fUI->fChallenges.size(), 1);
    const TBACTanChallenge& challenge = fUI->fChallenges.first();
    EXPECT_EQ(challenge.Kind, TBACTanChallenge::TKind::ChipTanOptical);
    // AqBanking hands on the flicker code it made of the bank's challenge; the TAN window's
    // tests read the same code.
    EXPECT_EQ(challenge.HhdCode, QByteArray(AqBankingFlickerCode));
    EXPECT_TRUE(challenge.Text.contains(QStringLiteral("TAN für den Auftrag"))) << challenge.Text.toStdString();
    EXPECT_LT(answer->ReturnSegment()->ReturnValue(2, 1)->toInt(), 9000) << Codes(*answer).toStdString();
    EXPECT_TRUE(JournalText().startsWith(QLatin1String("HKCC")));
    const QByteArray files = AqBankingFiles(*contact);
    // Neither the PIN nor the TAN may end up in AqBanking's files.
    EXPECT_FALSE(files.contains(cPin.toLatin1()));
    EXPECT_FALSE(files.contains(cTan.toLatin1()));
}

TEST_F(AqBankingFinTSTest, PhotoTanChallengeCarriesTheBanksImage)
{
    // The length is given so the array holds exactly these 17 bytes; from them the challenge must
    // report the mime type image/png.
    const QByteArray image("\x89PNG\r\n\x1a\nsimulated", 17);
    const QJsonObject rules{{QStringLiteral("HKCCS"), QJsonObject{{QStringLiteral("tan"), true}}}};
    TFinTSBankServer server(Scenario({{QStringLiteral("transactions"), rules},
                                      {QStringLiteral("tanProcedure"), QStringLiteral("photoTAN")},
                                      {QStringLiteral("tanImage"),
                                       QString::fromLatin1(image.toBase64())}}),
                            QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    const auto answer = Send(contact, Order(QStringLiteral("HKCCS"), false));
    ASSERT_TRUE(answer);
    ASSERT_EQ(fUI->fChallenges.size(), 1);
    EXPECT_EQ(fUI->fChallenges.first().Kind, TBACTanChallenge::TKind::Image);
    EXPECT_EQ(fUI->fChallenges.first().Image, image);
    EXPECT_EQ(fUI->fChallenges.first().ImageMimeType, QStringLiteral("image/png"));
    EXPECT_TRUE(JournalText().startsWith(QLatin1String("HKCC")));
}

TEST_F(AqBankingFinTSTest, CancelledTanAbortsTheDialogueAndSendsNothing)
{
    const QJsonObject rules{{QStringLiteral("HKCCS"), QJsonObject{{QStringLiteral("tan"), true}}}};
    TFinTSBankServer server(Scenario({{QStringLiteral("transactions"), rules}}),
                            QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    // The TAN is refused only after synchronisation, which needs none.
    fUI->fGiveTan = false;
    int state = 0;
    // A cancelled TAN yields no answer and leaves the dialogue in dsAborted, with nothing
    // executed.
    EXPECT_FALSE(Send(contact, Order(QStringLiteral("HKCCS"), false), &state));
    EXPECT_EQ(state, dsAborted);
    EXPECT_TRUE(JournalText().isEmpty());
}

TEST_F(AqBankingFinTSTest, BatchTransferAndBalance)
{
    TFinTSBankServer server(Scenario(), QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    // Three payments go in one HKCCM, and the journal line must begin with that name.
    const auto batch = Send(contact, Order(QStringLiteral("HKCCM"), false, 3));
    ASSERT_TRUE(batch);
    EXPECT_LT(batch->ReturnSegment()->ReturnValue(2, 1)->toInt(), 9000) << Codes(*batch).toStdString();
    EXPECT_TRUE(JournalText().startsWith(QLatin1String("HKCCM "))) << JournalText().toStdString();

    // The balance query names the account by its account number, not by IBAN.
    auto balance = TBACSegment::Create(QStringLiteral("HKSAL"), 5);
    balance->SetValue(QStringLiteral("AuftraggeberKontoverbindung1"), QStringLiteral("Kontonummer1"),
                      QStringLiteral("532013000"));
    const auto answer = Send(contact, balance);
    ASSERT_TRUE(answer);
    const auto answers = answer->BusinessTransactions().at(0)->AnswerSegments();
    ASSERT_EQ(answers.size(), 1);
    // The booked balance must come back as "1234,50" with the mark "C", the values the simulated
    // bank gives for this account.
    EXPECT_EQ(answers.at(0)->Value(QStringLiteral("SaldoGebucht1"), QStringLiteral("Wert1")),
              QStringLiteral("1234,50"));
    EXPECT_EQ(answers.at(0)->Value(QStringLiteral("SaldoGebucht1"),
                                   QStringLiteral("SollHabenKennzeichen1")),
              QStringLiteral("C"));
}

TEST_F(AqBankingFinTSTest, OrderOfAnAccountTheBankDidNotReportIsRefused)
{
    TFinTSBankServer server(Scenario(), QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    // The IBAN is switched to one the bank never reported, so the backend must refuse before
    // sending.
    auto order = Order(QStringLiteral("HKCCS"), false);
    order->SetValue(QStringLiteral("AuftraggeberKontoverbindung1"), QStringLiteral("IBAN1"),
                    QStringLiteral("DE02120300000000202051"));
    EXPECT_THROW(Send(contact, order), EOleException);
    // A dated transfer must not go out as one executed at once.
    EXPECT_THROW(Send(contact, Order(QStringLiteral("HKCSE"), false)), EOleException);
    EXPECT_TRUE(JournalText().isEmpty());
}

TEST_F(AqBankingFinTSTest, WrongPinIsRefusedWithoutAskingAgain)
{
    TFinTSBankServer server(Scenario(), QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    // A wrong PIN is given straight to the dialogue; the test accepts a missing answer, an error
    // code or an exception as refusal, but a second PIN question must never follow.
    const auto dialog = contact->NewDialog(QStringLiteral("99999"));
    dialog->BeginDialog(1, contact->UserID(), 0);
    bool raised = false;
    try
    {
        const auto answer = dialog->ExecuteSegment(Order(QStringLiteral("HKCCS"), false));
        raised = !answer || answer->ReturnSegment()->ReturnValue(2, 1)->toInt() >= 9000;
    }
    catch (const EOleException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(fUI->fPinQuestions, 1); // the synchronisation's only
    EXPECT_TRUE(JournalText().isEmpty());
}
} // namespace

namespace
{
// The AqBanking users kept in the contact's folder, as "user id/customer id" with their unique
// ids in pIds.
QStringList AqBankingUsers(const TBACContact& pContact, QStringList* pIds = nullptr)
{
    QStringList users;
    QDirIterator it(TBACAqBankingBackend::ConfigFolder(pContact) +
                        QStringLiteral("/settings6/users"),
                    {QStringLiteral("*.conf")}, QDir::Files);
    while (it.hasNext())
    {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        static const QRegularExpression user(QStringLiteral("userId=\"([^\"]*)\""));
        static const QRegularExpression customer(QStringLiteral("customerId=\"([^\"]*)\""));
        users << user.match(text).captured(1) + u'/' + customer.match(text).captured(1);
        static const QRegularExpression unique(QStringLiteral("uniqueId=\"([^\"]*)\""));
        if (pIds)
            *pIds << unique.match(text).captured(1);
    }
    return users;
}

TEST_F(AqBankingFinTSTest, ChangedAccessDataReachTheAqBankingUserBeforeTheNextOrder)
{
    // The first server lives only inside this lambda, so the contact is left pointing at a server
    // that is gone.
    auto contact = [&] {
        TFinTSBankServer first(Scenario(), QStringLiteral("37040044"));
        return SynchronisedContact(first);
    }();
    QStringList before;
    ASSERT_EQ(AqBankingUsers(*contact, &before), QStringList{QStringLiteral("kunde7/kunde7")});

    // The bank moved its server, and the user got a new login; the first server is gone.
    const QString journal = fDir.filePath(QStringLiteral("second.txt"));
    TFinTSBankServer second(Scenario({{QStringLiteral("journal"), journal}}),
                            QStringLiteral("37040044"));
    contact->SetProperty(QStringLiteral("ServerURL"), second.Url());
    contact->SetProperty(QStringLiteral("UserID"), QStringLiteral("kunde8"));
    contact->SetProperty(QStringLiteral("CustomerID"), QStringLiteral("firma8"));
    // The order is sent without a new synchronisation, so the changed URL and login must reach
    // AqBanking on the way.
    const auto answer = Send(contact, Order(QStringLiteral("HKCCS"), false));
    ASSERT_TRUE(answer);
    EXPECT_LT(answer->ReturnSegment()->ReturnValue(2, 1)->toInt(), 9000) << Codes(*answer).toStdString();
    QFile sent(journal);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sent.readAll().startsWith("HKCC"));
    // The former user went with its accounts; only the new one is left.
    QStringList made;
    EXPECT_EQ(AqBankingUsers(*contact, &made), QStringList{QStringLiteral("kunde8/firma8")});
    // The new user has its own unique id, not the old one under new names.
    EXPECT_NE(made, before);

    // A synchronisation against the same data keeps the user as it is.
    bool failed = true;
    contact->Synchronize(0, failed);
    EXPECT_FALSE(failed);
    QStringList kept;
    EXPECT_EQ(AqBankingUsers(*contact, &kept), QStringList{QStringLiteral("kunde8/firma8")});
    // A synchronisation with unchanged data keeps the same unique id.
    EXPECT_EQ(kept, made);
    // Only the two synchronisations ask for the PIN; Send passes it in.
    EXPECT_EQ(fUI->fPinQuestions, 2); // the two synchronisations'
}

TEST_F(AqBankingFinTSTest, DeletingTheContactRemovesItsAqBankingFolderOnly)
{
    TFinTSBankServer server(Scenario(), QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    // Saving creates the store entry and the folder that Delete must remove.
    contact->Save();
    const QString folder = TBACAqBankingBackend::ConfigFolder(*contact);
    ASSERT_TRUE(QFileInfo::exists(folder));
    contact->Delete();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(TBACContactStore::Load().isEmpty());
    // Only the contact's own folder goes; its parent stays in place.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(folder).absolutePath()));

    // A folder that is a link to somewhere else loses the link, never what it points to.
    const auto linked = Contact(server);
    const QString elsewhere = fDir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QFile kept(elsewhere + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QString linkedFolder = TBACAqBankingBackend::ConfigFolder(*linked);
    // The contact's folder is replaced by a link to another directory before Delete.
    ASSERT_TRUE(QFile::link(elsewhere, linkedFolder));
    linked->Delete();
    EXPECT_FALSE(QFileInfo(linkedFolder).isSymLink());
    // Deleting removes the link itself, and the file in the linked directory survives.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/kept.txt")));
}

TEST_F(AqBankingFinTSTest, TanProcedureChosenByTheUserIsUsed)
{
    const QByteArray image("\x89PNG\r\n\x1a\nsimulated", 17);
    const QJsonObject rules{{QStringLiteral("HKCCS"), QJsonObject{{QStringLiteral("tan"), true}}}};
    TFinTSBankServer server(
        Scenario({{QStringLiteral("transactions"), rules},
                  {QStringLiteral("tanProcedures"),
                   QJsonArray{QStringLiteral("chipTAN"), QStringLiteral("photoTAN")}},
                  {QStringLiteral("tanImage"), QString::fromLatin1(image.toBase64())}}),
        QStringLiteral("37040044"));
    const auto contact = SynchronisedContact(server);
    // The scenario offers two procedures, which the contact must list in this order with the
    // bank's codes and names.
    const QList<TBACContact::TTanProcedure> offered{
        {QStringLiteral("942"), QStringLiteral("chipTAN optisch")},
        {QStringLiteral("902"), QStringLiteral("photoTAN-Verfahren")}};
    EXPECT_EQ(contact->TanProcedures(), offered);
    // Without a choice the bank's preferred procedure is used.
    EXPECT_EQ(contact->EffectiveTanProcedure(), QStringLiteral("942"));
    ASSERT_TRUE(Send(contact, Order(QStringLiteral("HKCCS"), false)));
    ASSERT_EQ(fUI->fChallenges.size(), 1);
    EXPECT_EQ(fUI->fChallenges.last().Kind, TBACTanChallenge::TKind::ChipTanOptical);

    // The choice is kept with the contact and reaches the bank with the next order.
    contact->SetTanProcedure(QStringLiteral("902"));
    contact->Save();
    const auto stored = TBACContactStore::Load();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->EffectiveTanProcedure(), QStringLiteral("902"));
    const auto answer = Send(stored.first(), Order(QStringLiteral("HKCCS"), false));
    ASSERT_TRUE(answer);
    ASSERT_EQ(fUI->fChallenges.size(), 2);
    EXPECT_EQ(fUI->fChallenges.last().Kind, TBACTanChallenge::TKind::Image);
    EXPECT_EQ(fUI->fChallenges.last().Image, image);
    EXPECT_LT(answer->ReturnSegment()->ReturnValue(2, 1)->toInt(), 9000) << Codes(*answer).toStdString();

    // A procedure the bank no longer allows falls back to its preferred one.
    stored.first()->SetTanProcedure(QStringLiteral("920"));
    EXPECT_EQ(stored.first()->EffectiveTanProcedure(), QStringLiteral("942"));
}
} // namespace
