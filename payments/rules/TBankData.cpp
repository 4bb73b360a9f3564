#include "payments/rules/TBankData.h"

#include "core/errors/Exceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/system/TThreadTakenValue.h"
#include "payments/rules/TBankDataLoaderThread.h"
#include "payments/rules/TBankDataTable.h"
#include "payments/rules/TBankInfoOnline.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <mutex>

namespace
{
// The COM failure of a missing object (E_POINTER), raised when the component's object could not
// be made, so that callers handle it like any other component failure.
constexpr qint32 cE_POINTER = qint32(0x80004003);

// The directory's process-wide state. Lookups come from the user-interface thread and from the
// workers that build bookings beside it: the instances, the loader and the component's object
// change only under fLock, and the component's object, which keeps parsed documents of its own,
// is used under it too. The list is installed by the loader thread and read once fLoaded is
// set; fReady is set when the answering instance no longer changes, so that a lookup then reads
// it without the lock.
struct TBankDataState
{
    ~TBankDataState() { StopLoading(); }

    void StopLoading()
    {
        // Freeing the thread asks it to end and waits for it.
        fLoader.reset();
    }

    std::recursive_mutex fLock;
    std::shared_ptr<IBankData> fLoadingInstance;
    std::shared_ptr<IBankData> fDirectInstance;
    std::atomic<bool> fLoaded = false;
    std::atomic<bool> fReady = false;
    std::unique_ptr<TBankDataLoaderThread> fLoader;
    std::shared_ptr<IBACBankInfo> fBankInfo;
    // The component's object is our own, which checks an IBAN by the rules alone: workers
    // checking every booking's IBAN then need neither the object nor the lock.
    std::atomic<bool> fRulesCheckIBAN = false;
    std::function<std::shared_ptr<IBACBankInfo>()> fBankInfoFactory;
    std::function<void()> fReinstallErrorHandler;
    // Making the component's object failed: it is not tried again in this run, as every IBAN
    // check of an import would otherwise retry it.
    bool fBankInfoFailed = false;
    // The reinstall message is shown once per run, not once per lookup.
    bool fReinstallErrorShown = false;

    // Workers making bookings look up every account.
    TThreadTakenValue<const TBankDataTable, TBankDataState> fTable;
};

TBankDataState& State()
{
    static TBankDataState state;
    return state;
}

// The bank list when the directory answers from it; null while lookups go to the component.
const TBankDataTable* LoadedTable()
{
    TBankDataState& state = State();
    return state.fLoaded ? state.fTable.Get().get() : nullptr;
}

bool IsUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void ShowReinstallErrorMessage()
{
    TBankDataState& state = State();
    const std::lock_guard lock(state.fLock);
    if (state.fReinstallErrorShown)
        return;
    state.fReinstallErrorShown = true;
    // The handler shows a window, which a worker must not; the failure is logged instead.
    if (state.fReinstallErrorHandler && IsUserInterfaceThread())
        state.fReinstallErrorHandler();
    else
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TBankData: the banking component is not usable"));
}

// The component's bank-information object, made on first need and kept. When it cannot be made
// the component is broken for the rest of the run: the reinstall dialog shows once, and every
// lookup that needs the object fails at once with a component error, which it handles as any
// other, instead of trying to make it again. The caller holds the state's lock while it uses
// the object.
IBACBankInfo& BankInfo()
{
    TBankDataState& state = State();
    if (!state.fBankInfo && !state.fBankInfoFailed)
    {
        try
        {
            state.fBankInfo =
                state.fBankInfoFactory ? state.fBankInfoFactory() : CoBlzInfo::Create();
            state.fRulesCheckIBAN = state.fBankInfo && !state.fBankInfoFactory;
        }
        catch (const EOleSysError& e)
        {
            TCommonMessageManager::WriteDebug(
                QStringLiteral("TBankData: creating the bank-information object failed"), e);
            state.fBankInfoFailed = true;
            ShowReinstallErrorMessage();
        }
        catch (const std::exception& e)
        {
            TCommonMessageManager::WriteDebug(
                QStringLiteral("TBankData: creating the bank-information object failed"), e);
            throw;
        }
    }
    if (!state.fBankInfo)
    {
        state.fBankInfoFailed = true;
        throw EOleSysError(QStringLiteral("TBankData: the bank-information object of the "
                                          "banking component is missing"),
                           cE_POINTER);
    }
    return *state.fBankInfo;
}

// pUse applied to the component's object under the state's lock: the object is made for and
// used by one thread at a time.
template <typename TUse> auto WithBankInfo(TUse pUse)
{
    const std::lock_guard lock(State().fLock);
    return pUse(BankInfo());
}

// The directory behind the component's object, when it has one in memory.
std::shared_ptr<const TBankDirectory> BankDirectory()
{
    return WithBankInfo([](IBACBankInfo& pInfo) { return pInfo.Directory(); });
}

std::shared_ptr<IBankInfoOnline> EmptyEntry()
{
    return std::make_shared<TBankInfoOnline>();
}

std::shared_ptr<IBankInfoOnline> EntryFromRow(const TBankDataTable& pTable,
                                              const TBankDataRow* pRow)
{
    return pRow ? pTable.EntryOf(*pRow) : EmptyEntry();
}

// A query value that contains its own delimiter cannot be a bank's value; quoting it would
// change the query instead, so such a value is answered as unknown without asking.
bool IsQuotable(const QString& pValue, QChar pQuote)
{
    return !pValue.contains(pQuote);
}
} // namespace

const std::shared_ptr<IBankData>& TBankData::GetInstance()
{
    TBankDataState& state = State();
    if (state.fReady.load(std::memory_order_acquire))
        return state.fLoadingInstance;
    const std::lock_guard lock(state.fLock);
    if (!state.fLoadingInstance)
    {
        state.fLoadingInstance = std::make_shared<TBankData>();
        state.fLoaded = false;
        try
        {
            state.fLoader = std::make_unique<TBankDataLoaderThread>();
            state.fLoader->SetBankData(state.fLoadingInstance);
            // The component's directory in memory spares writing every bank as XML here and
            // parsing it again in the thread.
            if (std::shared_ptr<const TBankDirectory> directory = BankDirectory())
                state.fLoader->SetDirectory(std::move(directory));
            else
                state.fLoader->SetXML(state.fLoadingInstance->GetXMLBankInformation());
            state.fLoader->start();
        }
        catch (const std::exception& e)
        {
            TCommonMessageManager::WriteDebug(
                QStringLiteral("TBankData.GetInstance: starting the bank list loader failed"), e);
        }
    }

    if (state.fLoaded)
    {
        state.fLoader.reset();
        state.fReady.store(true, std::memory_order_release);
        return state.fLoadingInstance;
    }

    if (!state.fDirectInstance)
        state.fDirectInstance = std::make_shared<TBankData>();
    if (state.fLoader && state.fLoader->WorkDone())
        state.fLoaded = true; // the next call answers from the list
    return state.fDirectInstance;
}

void TBankData::WaitForBankList()
{
    GetInstance();
    TBankDataState& state = State();
    {
        // The loader takes only the list's lock, so waiting under this one cannot block it.
        const std::lock_guard lock(state.fLock);
        if (!state.fLoaded && state.fLoader)
        {
            state.fLoader->wait();
            if (state.fLoader->WorkDone())
                state.fLoaded = true;
        }
    }
    // Settles the instance, so that lookups on any thread answer from the list without the lock.
    GetInstance();
}

void TBankData::LoadBankDataFromXML(const QString& pXML)
{
    InstallTable(TBankDataTable::FromXML(pXML));
}

void TBankData::InstallTable(std::shared_ptr<const TBankDataTable> pTable)
{
    std::shared_ptr<const TBankDataTable> table = std::move(pTable);
    TBankDataState& state = State();
    state.fTable.Set(std::move(table));
}

QString TBankData::GetXMLBankInformation()
{
    // The answer is the bank list inside one enclosing element "<BAC>...</BAC>".
    const QString answer =
        WithBankInfo([](IBACBankInfo& pInfo) { return pInfo.QueryBanksXML(QStringLiteral("/*")); });
    if (answer.size() <= 11)
        return {};
    return answer.mid(5, answer.size() - 11);
}

std::shared_ptr<IBankInfoOnline> TBankData::EntryFromXML(const QString& pXML)
{
    if (pXML.trimmed().isEmpty())
        return EmptyEntry();
    const std::lock_guard lock(State().fLock);
    IBACBankInfo& info = BankInfo();
    const auto read = [&](const char* pXPath) {
        return info.GetXPathText(pXML, QLatin1String(pXPath));
    };
    const QString bic = read("//BANK/BIC");
    const QString name = read("//BANK/NAME");
    const QString hbciIP = read("//BANK/HBCI/IP");
    const QString hbciVer = read("//BANK/HBCI/VER");
    const QString hbciID = read("//BANK/HBCI/ID");
    const QString ptanURL = read("//BANK/PTAN/URL");
    const QString ptanVer = read("//BANK/PTAN/VER");
    const QString ptanUsr = read("//BANK/PTAN/USR");
    const QString ptanID = read("//BANK/PTAN/ID");
    const QString blz = read("//BANK/BLZ");
    return std::make_shared<TBankInfoOnline>(blz, bic, name, hbciIP, hbciVer, hbciID, ptanURL,
                                             ptanVer, ptanUsr, ptanID);
}

std::shared_ptr<IBankInfoOnline> TBankData::GetInfomationForBLZ(const QString& pBLZ)
{
    if (const TBankDataTable* table = LoadedTable())
        return EntryFromRow(*table, table->LocateBLZ(pBLZ));

    QString xml;
    try
    {
        xml = WithBankInfo([&](IBACBankInfo& pInfo) { return pInfo.GetBankInfoXML(pBLZ); });
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TBankData.GetInfomationForBLZ: no bank data for \"%1\"").arg(pBLZ), e);
    }
    return EntryFromXML(xml);
}

std::shared_ptr<IBankInfoOnline> TBankData::GetInfomationForBIC(const QString& pBIC)
{
    const bool shortBIC = pBIC.size() == 8;
    if (const TBankDataTable* table = LoadedTable())
        return EntryFromRow(*table,
                            table->LocateBIC(shortBIC ? pBIC + QStringLiteral("XXX") : pBIC));

    // Without a BIC the query would select the banks that have none.
    if (pBIC.trimmed().isEmpty() || !IsQuotable(pBIC, shortBIC ? u'\'' : u'"'))
        return EmptyEntry();
    QString xml;
    try
    {
        const QString xpath = shortBIC ? QStringLiteral("//BANK[starts-with(BIC,'%1')]").arg(pBIC)
                                       : QStringLiteral("//BANK[BIC=\"%1\"]").arg(pBIC);
        xml = WithBankInfo([&](IBACBankInfo& pInfo) { return pInfo.QueryBanksXML(xpath); });
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TBankData.GetInfomationForBIC: no bank data for \"%1\"").arg(pBIC), e);
    }
    return EntryFromXML(xml);
}

QString TBankData::FindBIC(const QString& pIBAN_BLZ)
{
    const QString blz = TIbanRules::BankCodeOfIBANOrBLZ(pIBAN_BLZ);
    if (blz.isEmpty())
        return {};

    if (const TBankDataTable* table = LoadedTable())
    {
        // This thread's copy of the row's texts: the rows' own are shared by every thread.
        const TBankDataRow* row = table->LocateBLZ(blz);
        return row ? table->EntryOf(*row)->BIC() : QString();
    }
    try
    {
        return WithBankInfo([&](IBACBankInfo& pInfo) { return pInfo.GetBIC(pIBAN_BLZ); });
    }
    catch (const EOleSysError& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TBankData.FindBIC: no BIC for \"%1\"").arg(pIBAN_BLZ), e);
        return {};
    }
}

QString TBankData::GenerateIBAN(const QString& pCountryCode, const QString& pValue1_BLZ,
                                const QString& pValue2_KTO, const QString& pValue3,
                                const QString& pValue4)
{
    const QString accountNo = pValue2_KTO.rightJustified(10, u'0');
    try
    {
        return WithBankInfo([&](IBACBankInfo& pInfo) {
            return pInfo.CreateIBAN(pCountryCode, pValue1_BLZ, accountNo, pValue3, pValue4);
        });
    }
    catch (const EOleSysError& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TBankData.GenerateIBAN: failed"), e);
        ShowReinstallErrorMessage();
        return {};
    }
}

bool TBankData::IsIBANValid(const QString& pIBAN)
{
    if (pIBAN.isEmpty())
        return false;
    if (State().fRulesCheckIBAN.load(std::memory_order_acquire))
        return TIbanRules::IsValid(pIBAN);
    try
    {
        return WithBankInfo([&](IBACBankInfo& pInfo) { return pInfo.IsValidIBAN(pIBAN); });
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TBankData.IsIBANValid: failed"), e);
        ShowReinstallErrorMessage();
        return false;
    }
}

bool TBankData::GetBankDataForPAN(const QString& pPAN, QString& pBLZ, QString& pBIC,
                                  QString& pBankName)
{
    pBLZ.clear();
    pBIC.clear();
    pBankName.clear();
    if (const TBankDataTable* table = LoadedTable())
    {
        const TBankDataRow* row = table->LocatePAN(pPAN);
        if (!row)
            return false;
        pBLZ = row->BLZ;
        pBIC = row->BIC;
        pBankName = row->NAME;
        return true;
    }

    // Without a card number the query would select the banks that have none.
    if (pPAN.trimmed().isEmpty() || !IsQuotable(pPAN, u'"'))
        return false;
    try
    {
        const std::lock_guard lock(State().fLock);
        IBACBankInfo& info = BankInfo();
        const QString xml = info.QueryBanksXML(QStringLiteral("//BANK[PAN=\"%1\"]").arg(pPAN));
        if (xml.trimmed().isEmpty())
            return false;
        pBLZ = info.GetXPathText(xml, QStringLiteral("//BANK/BLZ"));
        pBIC = info.GetXPathText(xml, QStringLiteral("//BANK/BIC"));
        pBankName = info.GetXPathText(xml, QStringLiteral("//BANK/NAME"));
        return true;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TBankData.GetBankDataForPAN: card number lookup failed"), e);
        pBLZ.clear();
        pBIC.clear();
        pBankName.clear();
        return false;
    }
}

void TBankData::SetBankInfoFactory(std::function<std::shared_ptr<IBACBankInfo>()> pFactory)
{
    const std::lock_guard lock(State().fLock);
    State().fBankInfoFactory = std::move(pFactory);
}

void TBankData::SetReinstallErrorHandler(std::function<void()> pHandler)
{
    const std::lock_guard lock(State().fLock);
    State().fReinstallErrorHandler = std::move(pHandler);
}

void TBankData::Shutdown()
{
    TBankDataState& state = State();
    const std::lock_guard stateLock(state.fLock);
    state.fReady = false;
    state.StopLoading();
    state.fLoaded = false;
    state.fLoadingInstance.reset();
    state.fDirectInstance.reset();
    state.fRulesCheckIBAN = false;
    state.fBankInfo.reset();
    state.fBankInfoFailed = false;
    state.fReinstallErrorShown = false;
    state.fTable.Set(nullptr);
}
