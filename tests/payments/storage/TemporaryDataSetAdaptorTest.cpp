#include "payments/storage/TTemporaryDataSetAdaptor.h"

#include "core/cmdline/TProcessParameters.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/payments/records/SettingsAccountTestSupport.h"
#include "tests/payments/storage/BookingsTestSupport.h"
#include "tests/support/PrintQString.h"

namespace
{
class TLimitedAccount : public TTestSettingsAccount
{
public:
    explicit TLimitedAccount(int pLimit) : fLimit(pLimit) {}
    int GetMaximumAmountOfBookingsToExportAtOnce() const override { return fLimit; }
    int fLimit;
};

class TNamingBridge : public IBankingBridge
{
public:
    QString GenerateBLZ(const QString&) override { return {}; }
    QString GenerateKTO(const QString&) override { return {}; }
    bool EnsureBICforIBAN(const QString&, QString&) override { return false; }
    QString getBankName(const QString& pBicOrBlz) override
    {
        return pBicOrBlz == QStringLiteral("BYLADEM1001") ? QStringLiteral("Bayerische Bank")
                                                          : QString();
    }
    bool IsKnownBIC(const QString&) override { return false; }
};

class TemporaryDataSetAdaptorTest : public TBookingsDatabaseTest
{
protected:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Testkonto"));
        fStore = std::make_shared<TMemoryAccountStore>();
        SetAccountStore(fStore);
        for (int row = 1; row <= 25; ++row)
            fIds << InsertBooking({QStringLiteral("Name %1").arg(row, 2, 10, QChar(u'0'))});
        fSource = std::make_unique<TRecordSet>(fDb);
        fSource->SetCommandText(QStringLiteral("SELECT * FROM Buchungen ORDER BY ID"));
    }
    void TearDown() override
    {
        SetBankingBridge(nullptr);
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
        TBookingsDatabaseTest::TearDown();
    }

    void UseLimit(int pLimit)
    {
        auto account = std::make_shared<TLimitedAccount>(pLimit);
        account->fAccountName = QStringLiteral("Testkonto");
        fStore->Add(account);
        TCurrentAccount::DestroyInstance();
    }

    std::shared_ptr<TMemoryAccountStore> fStore;
    std::unique_ptr<TRecordSet> fSource;
    QList<qint64> fIds;
};

struct TLimitCase
{
    const char* Name;
    bool OnlySpecificAmount;
    int Limit;
    int Expected;
};

class AdaptorLimitTest : public TemporaryDataSetAdaptorTest,
                         public ::testing::WithParamInterface<TLimitCase>
{
};

TEST_P(AdaptorLimitTest, CopiesUpToTheAccountsLimit)
{
    UseLimit(GetParam().Limit);
    TTemporaryDataSetAdaptor adaptor(*fSource, GetParam().OnlySpecificAmount);
    EXPECT_FALSE(adaptor.Active());
    EXPECT_FALSE(fSource->Active());
    adaptor.Open();
    EXPECT_EQ(GetParam().Expected, adaptor.RecordCount());
    adaptor.Last();
    EXPECT_EQ(fIds[GetParam().Expected - 1], adaptor.AsInteger(QStringLiteral("ID")));
}

INSTANTIATE_TEST_SUITE_P(Cases, AdaptorLimitTest,
                         ::testing::Values(TLimitCase{"LimitOfTen", true, 10, 10},
                                           TLimitCase{"NoLimit", true, 0, 25},
                                           TLimitCase{"LimitNotAsked", false, 10, 25}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(TemporaryDataSetAdaptorTest, CopyIsEditableWithoutTouchingTheDatabase)
{
    fSource->Open();
    TTemporaryDataSetAdaptor adaptor(*fSource);
    // A source that was open stays open.
    EXPECT_TRUE(fSource->Active());
    adaptor.Open();
    EXPECT_EQ(fSource->FieldNames(), adaptor.FieldNames());
    EXPECT_EQ(QStringLiteral("Name 01"), adaptor.AsString(QStringLiteral("EmpfaengerName")));
    adaptor.Edit();
    adaptor.SetValue(QStringLiteral("EmpfaengerKtoNr"), QStringLiteral("1234"));
    adaptor.Post();
    adaptor.Delete();
    adaptor.InvalidIDList() << fIds[0];
    EXPECT_EQ(24, adaptor.RecordCount());
    EXPECT_EQ(25, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE EmpfaengerKtoNr = "
                                       "'DE02120300000000202051'")));
    EXPECT_EQ(TDatasetIDList{fIds[0]}, adaptor.InvalidIDList());
}

TEST_F(TemporaryDataSetAdaptorTest, FillsTheBankNameColumn)
{
    SetBankingBridge(std::make_shared<TNamingBridge>());
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("UPDATE Buchungen SET EmpfaengerBLZ = 'XXXXDEXX' "
                                          "WHERE ID = :id"),
                           {{QStringLiteral("id"), fIds[1]}});
    TTemporaryDataSetAdaptor adaptor(*fSource);
    adaptor.FillBankNameField(QStringLiteral("Ausfuehrungsart"), QStringLiteral("EmpfaengerBLZ"));
    EXPECT_FALSE(adaptor.Active());
    adaptor.Open();
    EXPECT_EQ(QStringLiteral("Bayerische Bank"),
              adaptor.AsString(QStringLiteral("Ausfuehrungsart")));
    adaptor.Next();
    EXPECT_EQ(QString(), adaptor.AsString(QStringLiteral("Ausfuehrungsart")));
}
} // namespace
