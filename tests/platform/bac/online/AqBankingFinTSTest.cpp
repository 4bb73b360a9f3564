#include "core/errors/Exceptions.h"
#include "platform/bac/IBACBankParameterData.h"
#include "platform/bac/IBACBusinessTransaction.h"
#include "platform/bac/IBACDialog.h"
#include "platform/bac/IBACMessage2.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/TBACSegment.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"
#include "platform/bac/fints/TFinTSBankServer.h"
#include "tests/platform/bac/online/TestBankSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
const QString cPin = QStringLiteral("24680");
const QString cTan = QStringLiteral("135791");

// Answers the PIN and TAN questions as a user would, and keeps what it was shown.
class TAnsweringUI : public IBACUserInterface
{
public:
    bool AskPIN(const QString&, QString& pPIN) override
    {
        ++fPinQuestions;
        pPIN = cPin;
        return true;
    }
    bool AskTAN(const TBACTanChallenge& pChallenge, QString& pTAN) override
    {
        fChallenges << pChallenge;
        pTAN = cTan;
        return fGiveTan;
    }
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString&) override { return {}; }
    void RunContactsPanel() override {}

    int fPinQuestions = 0;
    bool fGiveTan = true;
    QList<TBACTanChallenge> fChallenges;
};

class AqBankingFinTSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fUI = std::make_shared<TAnsweringUI>();
        SetBACUserInterface(fUI);
    }
    void TearDown() override
    {
        SetBACUserInterface({});
        QFile::remove(TBACContactStore::FilePath());
    }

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

    QString Journal() const { return fDir.filePath(QStringLiteral("journal.txt")); }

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

    EXPECT_EQ(contact->GetProperty(QStringLiteral("NeedSynchronisation")), QStringLiteral("0"));
    const auto bpd = contact->BankParameterData();
    const int hispas = bpd->FindSegment(QStringLiteral("HISPAS"), 0);
    ASSERT_GE(hispas, 0);
    EXPECT_GE(bpd->FindSegment(QStringLiteral("HICCSS"), 0), 0);
    EXPECT_GE(bpd->FindSegment(QStringLiteral("HIDMES"), 0), 0);
    ASSERT_EQ(contact->Accounts().size(), 1);
    EXPECT_EQ(contact->Accounts().at(0)->IBAN(), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(fUI->fPinQuestions, 1);
    EXPECT_FALSE(AqBankingFiles(*contact).contains(cPin.toLatin1()));
}
} // namespace
