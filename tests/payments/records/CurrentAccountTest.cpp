/*
 * Checks how TCurrentAccount picks the current account from the installed account store, using the
 * account name held in TGlobalOptions. SetUp installs a fresh TMemoryAccountStore and drops any
 * cached instance. TearDown drops the instance, the store, the options and the process parameters
 * again, so no test sees another test's account. The cached instance stays until DestroyInstance,
 * even after the store gets a newer account under the same name.
 */
#include "payments/records/TCurrentAccount.h"

#include "core/cmdline/TProcessParameters.h"
#include "payments/records/ESelectAccountDBException.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "tests/payments/records/SettingsAccountTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class CurrentAccountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        fStore = std::make_shared<TMemoryAccountStore>();
        SetAccountStore(fStore);
        // Drops any instance left cached by another test, so the first GetInstance call looks in
        // this store.
        TCurrentAccount::DestroyInstance();
    }
    void TearDown() override
    {
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
    }

    std::shared_ptr<ISettingsAccountData> AddAccount(const QString& pName)
    {
        auto account = std::make_shared<TTestSettingsAccount>();
        account->fAccountName = pName;
        fStore->Add(account);
        return account;
    }

    std::shared_ptr<TMemoryAccountStore> fStore;
};

TEST_F(CurrentAccountTest, IsTheAccountTheOptionNames)
{
    // Added first but not chosen: with nothing set, the option names "Konto 1".
    AddAccount(QStringLiteral("Anderkonto"));
    const auto named = AddAccount(QStringLiteral("Konto 1"));
    EXPECT_EQ(TCurrentAccount::GetInstance(), named);
    EXPECT_EQ(TCurrentAccount::GetInstance(), named);
    EXPECT_EQ(TGlobalOptions::GetInstance()->KontoAktuell(), QStringLiteral("Konto 1"));
}

TEST_F(CurrentAccountTest, DeletedAccountGivesWayToTheFirstByName)
{
    TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Gelöscht"));
    AddAccount(QStringLiteral("Zahlungen"));
    const auto first = AddAccount(QStringLiteral("Beiträge"));
    EXPECT_EQ(TCurrentAccount::GetInstance(), first);
    // "Beiträge" wins although it was added second, because its name sorts before "Zahlungen", and
    // the option is rewritten to it.
    EXPECT_EQ(TGlobalOptions::GetInstance()->KontoAktuell(), QStringLiteral("Beiträge"));
}

TEST_F(CurrentAccountTest, NoAccountAtAllKeepsNone)
{
    EXPECT_THROW(TCurrentAccount::GetInstance(), ESelectAccountDBException);
    EXPECT_FALSE(TCurrentAccount::HasInstance());
    // A failed lookup leaves the option's name unchanged.
    EXPECT_EQ(TGlobalOptions::GetInstance()->KontoAktuell(), QStringLiteral("Konto 1"));
}

TEST_F(CurrentAccountTest, DroppedAccountIsLoadedAgain)
{
    const auto old = AddAccount(QStringLiteral("Konto 1"));
    EXPECT_EQ(TCurrentAccount::GetInstance(), old);
    const auto renewed = AddAccount(QStringLiteral("Konto 1"));
    EXPECT_EQ(TCurrentAccount::GetInstance(), old) << "kept until dropped";
    TCurrentAccount::DestroyInstance();
    // Only after the drop does the lookup find the newer account.
    EXPECT_EQ(TCurrentAccount::GetInstance(), renewed);
}

// The thread's own count holds the account the held reference holds, follows it when it is
// loaded again, and keeps the one a booking still holds alive after it was dropped.
TEST_F(CurrentAccountTest, ThreadsCountFollowsTheHeldAccountAndKeepsWhatItGaveOut)
{
    // Held only weakly, so the test itself does not keep the old account alive.
    const std::weak_ptr<ISettingsAccountData> oldAlive = AddAccount(QStringLiteral("Konto 1"));
    std::shared_ptr<ISettingsAccountData> kept = TCurrentAccount::GetInstanceOfThread();
    EXPECT_EQ(kept, oldAlive.lock());
    std::shared_ptr<ISettingsAccountData> onWorker;
    std::thread([&] { onWorker = TCurrentAccount::GetInstanceOfThread(); }).join();
    EXPECT_EQ(onWorker, oldAlive.lock());

    const auto renewed = AddAccount(QStringLiteral("Konto 1"));
    TCurrentAccount::DestroyInstance();
    // After the drop, the thread's call follows the reloaded account, while kept can still read
    // its values.
    EXPECT_EQ(TCurrentAccount::GetInstanceOfThread(), renewed);
    EXPECT_EQ(TCurrentAccount::GetInstance(), renewed);
    EXPECT_EQ(kept->GetAccountName(), QStringLiteral("Konto 1"));

    // The new store holds neither account, so only the test's own pointers keep the old one alive.
    fStore = std::make_shared<TMemoryAccountStore>();
    SetAccountStore(fStore);
    onWorker.reset();
    EXPECT_FALSE(oldAlive.expired()) << "still held by a booking";
    kept.reset();
    EXPECT_TRUE(oldAlive.expired());
}
} // namespace
