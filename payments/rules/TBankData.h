#pragma once

#include "payments/rules/IBankData.h"

#include <QString>

#include <functional>
#include <memory>

class IBACBankInfo;
class TBankDataTable;

// The bank directory over the banking component's bank information. Asking the component bank by
// bank is slow, so the first GetInstance hands the component's directory (or, for a component
// without one in memory, the whole bank list as XML) to a background thread that turns it into an
// in-memory list with hash indexes; until that has finished every lookup
// goes to the component. All state is process-wide; instances only choose the route.
// GetInstance and the lookups may be called from any thread: the component's object is used by
// one thread at a time, and once the list is loaded (WaitForBankList) lookups answer from it
// without waiting for each other. Shutdown and the factory setters are not run beside lookups.
class TBankData : public IBankData
{
public:
    TBankData() = default;
    // Freeing an instance leaves loading and the list alone: instances only choose the route, and
    // a short-lived one must not free the list that every other instance goes on reading once the
    // loaded flag is set. Shutdown stops loading instead.
    ~TBankData() override = default;

    // The directory to use now: while the list loads an instance that asks the component, after
    // the loader has been seen finished the instance that answers from the list.
    static const std::shared_ptr<IBankData>& GetInstance();
    // Waits until the loader has made the bank list or given up, so that a long run of lookups,
    // as an import makes, answers from the list from its first lookup on instead of asking the
    // component, which costs many times more per lookup. Workers that build bookings beside the
    // user-interface thread start after it, so that none of them goes to the component for a
    // bank the list knows.
    static void WaitForBankList();

    void LoadBankDataFromXML(const QString& pXML) override;
    // The bank list every instance answers from once loaded.
    static void InstallTable(std::shared_ptr<const TBankDataTable> pTable);
    QString GetXMLBankInformation() override;
    std::shared_ptr<IBankInfoOnline> GetInfomationForBLZ(const QString& pBLZ) override;
    std::shared_ptr<IBankInfoOnline> GetInfomationForBIC(const QString& pBIC) override;
    QString FindBIC(const QString& pIBAN_BLZ) override;
    QString GenerateIBAN(const QString& pCountryCode, const QString& pValue1_BLZ,
                         const QString& pValue2_KTO, const QString& pValue3,
                         const QString& pValue4) override;
    bool IsIBANValid(const QString& pIBAN) override;
    bool GetBankDataForPAN(const QString& pPAN, QString& pBLZ, QString& pBIC,
                           QString& pBankName) override;

    // Makes the component's bank-information object; CoBlzInfo::Create unless set (tests put a
    // component of their own here). An empty function restores the default.
    static void SetBankInfoFactory(std::function<std::shared_ptr<IBACBankInfo>()> pFactory);
    // Shown when the component is broken: the program installs its reinstall dialog here. Without
    // one the failure is only written to the debug log.
    static void SetReinstallErrorHandler(std::function<void()> pHandler);
    // Stops loading (waiting for the loader) and releases both instances, the bank list and the
    // component's object; the next GetInstance starts afresh. Called at the end of the program.
    static void Shutdown();

private:
    static std::shared_ptr<IBankInfoOnline> EntryFromXML(const QString& pXML);
};
