#pragma once

#include "core/log/IMessageHandler.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The banking component's bank information with a count of the calls that reach it, so that a
// test sees whether a lookup asked the component or answered from the loaded list. A test may
// replace the whole-list answer to feed the loader other XML.
class TCountingBankInfo : public IBACBankInfo
{
public:
    explicit TCountingBankInfo(std::shared_ptr<IBACBankInfo> pInner) : fInner(std::move(pInner)) {}

    QString GetBankInfoXML(const QString& pBLZ) override
    {
        ++fCalls;
        return fInner->GetBankInfoXML(pBLZ);
    }
    QString QueryBanksXML(const QString& pXPath) override
    {
        ++fCalls;
        if (pXPath == QLatin1String("/*") && fWholeList)
            return *fWholeList;
        return fInner->QueryBanksXML(pXPath);
    }
    // Reading inside an XML the directory already has is no lookup; it is not counted.
    QString GetXPathText(const QString& pXML, const QString& pXPath) override
    {
        return fInner->GetXPathText(pXML, pXPath);
    }
    QString CreateIBAN(const QString& pCountryCode, const QString& pBankCode,
                       const QString& pAccountNo, const QString& pValue3,
                       const QString& pValue4) override
    {
        ++fCalls;
        return fInner->CreateIBAN(pCountryCode, pBankCode, pAccountNo, pValue3, pValue4);
    }
    QString GetBIC(const QString& pIBAN_BLZ) override
    {
        ++fCalls;
        return fInner->GetBIC(pIBAN_BLZ);
    }
    bool IsValidIBAN(const QString& pIBAN) override
    {
        ++fCalls;
        return fInner->IsValidIBAN(pIBAN);
    }

    int Calls() const { return fCalls; }
    void SetWholeList(const QString& pAnswer) { fWholeList = std::make_unique<QString>(pAnswer); }

private:
    std::shared_ptr<IBACBankInfo> fInner;
    std::unique_ptr<QString> fWholeList;
    int fCalls = 0;
};

// Collects the lines of the message log, from any thread.
class TLogRecorder : public IMessageHandler
{
public:
    QStringList GetCategories() const override { return {}; }
    TMessageLevel GetMessageLevel() const override { return mlDebug; }
    void SetCategories(const QStringList&) override {}
    void SetMessageLevel(TMessageLevel) override {}
    void Write(const QString& pMessage, const QString&, TMessageLevel, const QString&) override
    {
        const std::lock_guard lock(fLock);
        fLines << pMessage;
    }

    bool Contains(const QString& pText) const
    {
        const std::lock_guard lock(fLock);
        for (const QString& line : fLines)
            if (line.contains(pText))
                return true;
        return false;
    }

private:
    mutable std::mutex fLock;
    QStringList fLines;
};

// Waits until pCondition holds; false when it does not within a generous time. Used to wait for
// the loader thread, never to measure it.
inline bool WaitFor(const std::function<bool()>& pCondition)
{
    QDeadlineTimer deadline(60000);
    while (!pCondition())
    {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The instance that answers from the loaded list: the first GetInstance starts the loader, and
// the instance changes once the loader has been seen finished. Null when it never changes.
inline std::shared_ptr<IBankData> WaitForLoadedInstance()
{
    const std::shared_ptr<IBankData> direct = TBankData::GetInstance();
    std::shared_ptr<IBankData> current = direct;
    if (!WaitFor([&] {
            current = TBankData::GetInstance();
            return current != direct;
        }))
        return nullptr;
    return current;
}
