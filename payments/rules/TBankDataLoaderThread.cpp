#include "payments/rules/TBankDataLoaderThread.h"

#include "core/log/TCommonMessageManager.h"
#include "payments/rules/IBankData.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TBankDataTable.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

TBankDataLoaderThread::TBankDataLoaderThread(QObject* pParent) : QThread(pParent)
{
    setObjectName(QStringLiteral("TBankDataLoaderThread"));
}

TBankDataLoaderThread::~TBankDataLoaderThread()
{
    // Freeing the thread waits for it, so that the list it fills is never freed under it.
    requestInterruption();
    wait();
}

void TBankDataLoaderThread::run()
{
    // Thread entry: nothing may escape. A failed load leaves the work undone, so every lookup
    // keeps asking the banking component, which is slower but right.
    try
    {
        if (fDirectory && !fDirectory->Banks().isEmpty())
        {
            if (!fBankData)
                return;
            TBankData::InstallTable(TBankDataTable::FromDirectory(*fDirectory));
            fWorkDone.store(true, std::memory_order_release);
            return;
        }
        if (fXML.trimmed().isEmpty())
        {
            TCommonMessageManager::WriteDebug(QStringLiteral(
                "No XML bank data present. Remitra might be very slow or will not work at all."));
            return;
        }
        if (!fBankData)
            return;
        fBankData->LoadBankDataFromXML(fXML);
        fWorkDone.store(true, std::memory_order_release);
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TBankDataLoaderThread.Execute: loading the bank list failed"), e);
    }
}
