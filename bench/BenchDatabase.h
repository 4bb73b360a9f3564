/*
 * Sets up, for as long as one object lives, the process-wide state that a benchmark on the
 * application database uses, and takes it down again. The constructor goes through four steps in
 * order: the application, the clock and the bank data; a schema built in a temporary folder;
 * storage options pointed at that folder with the data module connected; and the own account
 * stored and made current. The destructor destroys the singletons and clears the factory, clock
 * and parameters. Copying is deleted.
 */
#pragma once

#include "core/cmdline/TProcessParameters.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TGlobalStorageOptions.h"
#include "payments/storage/TStorageAccountStore.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include "bench/BenchApplication.h"

#include <QTemporaryDir>
#include <QThread>

// The world of a benchmark on the application database: the program's bank directory loaded,
// the records' clock on a Monday morning, options made afresh and never written (benchmarks run
// in the user's own HOME), a new database in a temporary folder with the data module connected,
// and the own account "Verein" (a CORE creditor) stored and current. Everything is put back when
// it goes.
class TBenchDatabase
{
public:
    TBenchDatabase()
    {
        // Comes first, so that HOME is redirected and an application object exists before options
        // or the database driver are touched.
        EnsureApplication();
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        // Every call to the records' clock returns this one moment, so dates worked out from "now"
        // are the same in every run.
        const TDateTime now = EncodeDateTime(2026, 12, 14, 10, 15, 0, 0);
        TRecordClock::SetNow([now] { return now; });
        fDirectory = TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
        // Drops any instance built by an earlier factory, so the next GetInstance uses the factory
        // set below.
        TBankData::Shutdown();
        const auto directory = fDirectory;
        TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
        // The first instance is replaced once the loader has finished; the loop polls in 1 ms
        // steps until the pointer differs, with no upper bound on the wait.
        const std::shared_ptr<IBankData> first = TBankData::GetInstance();
        while (TBankData::GetInstance() == first)
            QThread::msleep(1);

        {
            // The block closes this connection after the schema is built, before the data module
            // opens the database on its own.
            TDatabaseConnection connection(fFolder.path() + QStringLiteral("/legaro.db"));
            TUpdateDB().Execute(connection.Database());
        }
        TStorageOptions::Install(std::make_shared<TGlobalStorageOptions>());
        // Set before OpenConnection, which then finds the database in the temporary folder.
        TStorageOptions::Get()->SetDBPath(fFolder.path());
        TDatamod::GetInstance().OpenConnection();

        fOwnAccount = std::make_shared<TDullSettingsaccountData>();
        fOwnAccount->SetAccountName(QStringLiteral("Verein"));
        fOwnAccount->SetName(QStringLiteral("Sportverein 1890 e.V."));
        fOwnAccount->SetIBAN(QStringLiteral("DE89370400440532013000"));
        fOwnAccount->SetBIC(QStringLiteral("COBADEFFXXX"));
        fOwnAccount->SetDebitType(2);
        fOwnAccount->SetCreditorID(QStringLiteral("DE98ZZZ09999999999"));
        fOwnAccount->SetConvertToIBAN(true);
        fOwnAccount->SetPAINVersion(ss00100303);
        // Stored in the database before the storage account store is installed and the account is
        // made current by its name.
        TStorageDB::GetInstance()->InsertAccount(fOwnAccount);
        SetAccountStore(std::make_shared<TStorageAccountStore>());
        TGlobalOptions::GetInstance()->SetKontoAktuell(fOwnAccount->GetAccountName());
    }

    ~TBenchDatabase()
    {
        // Teardown runs roughly in reverse order of setup; the factory, clock and parameters are
        // cleared too, so later benchmarks start without them.
        TMandateManager::DestroyInstance();
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TStorageDB::DestroyInstance();
        TDatamod::DestroyInstance();
        TGlobalOptions::DestroyInstance();
        TStorageOptions::Reset();
        TBankData::Shutdown();
        TBankData::SetBankInfoFactory({});
        TRecordClock::SetNow({});
        TProcessParameters::Reset();
    }

    TBenchDatabase(const TBenchDatabase&) = delete;
    TBenchDatabase& operator=(const TBenchDatabase&) = delete;

    QString Folder() const { return fFolder.path(); }
    QSqlDatabase Connection() const { return TDatamod::GetInstance().Connection(); }
    const std::shared_ptr<const TBankDirectory>& Directory() const { return fDirectory; }
    const std::shared_ptr<TDullSettingsaccountData>& OwnAccount() const { return fOwnAccount; }

private:
    // Declared first and destroyed after the destructor body, so the folder and its database file
    // are removed only after the data module is gone.
    QTemporaryDir fFolder;
    std::shared_ptr<const TBankDirectory> fDirectory;
    std::shared_ptr<TDullSettingsaccountData> fOwnAccount;
};
