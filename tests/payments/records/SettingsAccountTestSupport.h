/*
 * Provides test implementations of the banking component interfaces. Bank parameter data answers
 * from segment tables that a test fills. Contacts keep settable properties. A banking bridge hands
 * back preset contacts and accounts and writes each call it receives as a text line. A log handler
 * collects messages under a lock, and a settings account exposes protected fields for direct
 * setting. A test fills a contact's fData, puts contacts and accounts into the bridge's fields,
 * runs the code under test, and then inspects fCalls, fFinds and the collected log lines.
 */
#pragma once

#include "core/log/IMessageHandler.h"
#include "payments/records/TSettingsAccountData.h"
#include "platform/bac/IBACBankParameterData.h"
#include "platform/bac/IBACContact3.h"
#include "platform/bac/IBACCustomer4.h"
#include "payments/rules/IBankingBridge.h"
#include "platform/bac/CoBACAccount.h"

#include <QMap>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

// Bank parameter data with the values of the segments a test names. A missing value raises, as
// the component does for a position the segment lacks.
class TFakeBankParameterData : public IBACBankParameterData
{
public:
    // Values 1, 2, ... of a segment; std::nullopt is a position that cannot be read.
    void AddSegment(const QString& pName, std::vector<std::optional<QString>> pValues)
    {
        // fNames and fValues grow together, so the index FindSegment returns for a name is also
        // the row that SegmentValue reads.
        fNames << pName;
        fValues.push_back(std::move(pValues));
    }

    // Searches forward from pStart, so a later segment with the same name is reached by passing
    // the previous hit plus one; -1 means none. Every call is counted in fFinds, including calls
    // made through FindSegmentVersion.
    int FindSegment(const QString& pName, int pStart) override
    {
        ++fFinds;
        for (int i = pStart; i < fNames.size(); ++i)
            if (fNames[i] == pName)
                return i;
        return -1;
    }
    QString SegmentValue(int pSegment, int pElement, int pPart) override
    {
        // at() throws out_of_range for an index that is not a stored segment, including -1, which
        // becomes a huge size_t.
        const auto& values = fValues.at(std::size_t(pSegment));
        // Only part 5 is served, and elements are 1-based. With values {"A", nullopt, "C"},
        // element 3 gives "C", while element 2 (unreadable) and elements 0 and 4 (out of range)
        // all throw.
        if (pPart != 5 || pElement < 1 || std::size_t(pElement) > values.size() ||
            !values[std::size_t(pElement - 1)])
            throw std::out_of_range("no such value in the segment");
        return *values[std::size_t(pElement - 1)];
    }
    // Always searches from the first segment, so the version lookup finds the first segment of
    // that name, and SegmentVersion reports 1 for any segment.
    int FindSegmentVersion(const QString& pName, int) override { return FindSegment(pName, 0); }
    int SegmentVersion(int) override { return 1; }

    // Counts lookups so a test can check how often segments were searched, for example whether a
    // value is read once or on every use.
    int fFinds = 0;

private:
    QStringList fNames;
    std::vector<std::vector<std::optional<QString>>> fValues;
};

// A contact of the older kind, without its own account list.
class TFakeContact : public IBACCustomer4
{
public:
    // Each contact starts with its own empty parameter data. A test fills it through fData, and
    // BankParameterData returns that same object.
    TFakeContact(const QString& pUserID, const QString& pBankCode)
        : fUserID(pUserID), fBankCode(pBankCode), fData(std::make_shared<TFakeBankParameterData>())
    {}
    QString UserID() const override { return fUserID; }
    QString BankCode() const override { return fBankCode; }
    std::shared_ptr<IBACBankParameterData> BankParameterData() const override { return fData; }
    // A property that was never set reads as an empty string, and SetProperty overwrites an
    // earlier value.
    QString GetProperty(const QString& pName) const override { return fProperties.value(pName); }
    void SetProperty(const QString& pName, const QString& pValue) override
    {
        fProperties.insert(pName, pValue);
    }
    // Both dialog factories return empty pointers.
    std::shared_ptr<IBACDialog> NewDialog(const QString&) override { return {}; }
    std::shared_ptr<IBACDialog> NewDialogUI() override { return {}; }

    QString fUserID;
    QString fBankCode;
    std::shared_ptr<TFakeBankParameterData> fData;
    QMap<QString, QString> fProperties;
};

// A contact of the newer kind.
class TFakeContact3 : public TFakeContact, public IBACContact3
{
public:
    using TFakeContact::TFakeContact;
    void Save() override {}
    void Delete() override {}
    // Reports success and changes nothing.
    void Synchronize(int, bool& pFailed) override { pFailed = false; }
    // The list is always empty, so account lookups have to go through the bridge.
    QList<std::shared_ptr<IBACAccount1>> Accounts() const override { return {}; }
};

// A bridge whose component holds the contacts and accounts a test puts there, and which notes
// what it was asked.
class TFakeBankingBridge : public IBankingBridge
{
public:
    QString GenerateBLZ(const QString&) override { return {}; }
    QString GenerateKTO(const QString&) override { return {}; }
    bool EnsureBICforIBAN(const QString&, QString&) override { return false; }
    QString getBankName(const QString&) override { return {}; }
    bool IsKnownBIC(const QString&) override { return false; }

    std::shared_ptr<IBACCustomer4> getContact(const QString& pBankCode, const QString& pUserID,
                                              const QString& pContactName,
                                              const QString& pAccountNo, bool pCreateNonExisting,
                                              int pDTASecurityType) override
    {
        // The first four arguments fill %1 to %4; the flag and the security type then fill %5 and
        // %6.
        fCalls << QStringLiteral("getContact(%1,%2,%3,%4,%5,%6)")
                      .arg(pBankCode, pUserID, pContactName, pAccountNo)
                      .arg(pCreateNonExisting)
                      .arg(pDTASecurityType);
        // fContact comes back whatever the arguments are, so pCreateNonExisting has no effect
        // here.
        return fContact;
    }
    std::shared_ptr<IBACAccount1> GetContactAccount(const std::shared_ptr<IBACCustomer4>& pContact,
                                                    const QString& pAccountNo,
                                                    const QString& pBankCode) override
    {
        fCalls << QStringLiteral("GetContactAccount(%1,%2)").arg(pAccountNo, pBankCode);
        // Matches by pointer identity. When both pContact and fContact are null they compare
        // equal, and fContactAccount is returned.
        return pContact == fContact ? fContactAccount : nullptr;
    }
    std::shared_ptr<IBACAccount1>
    TryGetAccountWithoutContact(std::shared_ptr<IBACCustomer4>& pContact, const QString& pIBAN,
                                const QString& pBIC, const QString& pKTO,
                                const QString& pBLZ) override
    {
        fCalls << QStringLiteral("TryGetAccountWithoutContact(%1,%2,%3,%4)")
                      .arg(pIBAN, pBIC, pKTO, pBLZ);
        // The caller's pContact is overwritten on every call, even when fOtherAccount is null.
        pContact = fOtherContact;
        return fOtherAccount;
    }

    static std::shared_ptr<IBACAccount1> Account(const QString& pName, const QString& pIBAN)
    {
        // Creates a real account object with only its name and IBAN set.
        auto account = CoBACAccount::Create();
        account->SetName1(pName);
        account->SetIBAN(pIBAN);
        return account;
    }

    // One line per bridge lookup, in call order.
    QStringList fCalls;
    // The contact getContact finds and its account.
    std::shared_ptr<IBACCustomer4> fContact;
    std::shared_ptr<IBACAccount1> fContactAccount;
    // What the search over all contacts finds.
    std::shared_ptr<IBACCustomer4> fOtherContact;
    std::shared_ptr<IBACAccount1> fOtherAccount;
};

// Collects the lines of the message log.
class TLogLines : public IMessageHandler
{
public:
    QStringList GetCategories() const override { return {}; }
    TMessageLevel GetMessageLevel() const override { return mlDebug; }
    void SetCategories(const QStringList&) override {}
    void SetMessageLevel(TMessageLevel) override {}
    void Write(const QString& pMessage, const QString&, TMessageLevel, const QString&) override
    {
        // Write may be called from several threads, so fLines is only touched under the lock.
        const std::lock_guard lock(fLock);
        fLines << pMessage;
    }
    QStringList Lines() const
    {
        const std::lock_guard lock(fLock);
        // Returns a copy taken under the lock, so the caller can keep reading while writes
        // continue.
        return fLines;
    }

private:
    // Declared mutable so that the const Lines() can lock it.
    mutable std::mutex fLock;
    QStringList fLines;
};

// An own account whose settings a test sets directly.
class TTestSettingsAccount : public TSettingsAccountData
{
public:
    using TSettingsAccountData::DefaultPAINVersions;
    using TSettingsAccountData::EncryptEMailPassword;
    using TSettingsAccountData::fAccountName;
    using TSettingsAccountData::fBIC;
    using TSettingsAccountData::fBLZ;
    using TSettingsAccountData::fConvertToIBAN;
    using TSettingsAccountData::fDBID;
    using TSettingsAccountData::fEMailPassword;
    using TSettingsAccountData::fHBCIType;
    using TSettingsAccountData::fHBCIUserID;
    using TSettingsAccountData::fIBAN;
    using TSettingsAccountData::fKTO;
    using TSettingsAccountData::fPAINVersion;
    using TSettingsAccountData::fSupportedPAINVersions;
};
