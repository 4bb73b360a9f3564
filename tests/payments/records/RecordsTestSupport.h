/*
 * Shared gtest support for the record tests. A printer names each fault kind in a TErrors set, and
 * a banking bridge answers bank questions from the bank directory. The RecordsTest fixture sets up
 * the process parameters, that bridge, a fixed clock and a fixed random source. SetUp and TearDown
 * work as a pair over global state (the process parameters, current account, global options,
 * account store, bridge, record clock and random source), so each test starts from the same state
 * and leaves none behind. UseCurrentAccount installs an own account in a memory store and makes it
 * the current one.
 */
#pragma once

#include "core/cmdline/TProcessParameters.h"
#include "core/rtl/DateTime.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TError.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TResolveVariables.h"
#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"

#include <gtest/gtest.h>

#include <ostream>

// Fault sets print as the names of their kinds, so that a failing comparison says which differ.
inline void PrintTo(const TErrors& pErrors, std::ostream* pStream)
{
    // Indexed by TError ordinal, so names[i] must follow the enum's order. The static_assert below
    // checks only the count, not the order.
    static const char* const names[] = {"deBankUnknown",
                                        "deBIC",
                                        "deBLZ",
                                        "deCreditorID",
                                        "deIBAN",
                                        "deKTO",
                                        "deName",
                                        "deNameAltered",
                                        "deIBANBICMismatch",
                                        "deAccountNameInvalid",
                                        "deUnsupportedSEPAVersionForCOR1",
                                        "deCreditorAddress",
                                        "deAmount",
                                        "deEndToEndId",
                                        "deExecutionDateNotRecognized",
                                        "deMandateMismatch",
                                        "dePurposeMissing",
                                        "dePurposeDTAAltered",
                                        "dePurposeSEPAAltered",
                                        "deUnknownVariable",
                                        "deMandateExpired",
                                        "deMandateFirstBeforeGrant",
                                        "deMandateGrantDateInFuture",
                                        "deMandateReference",
                                        "deMandateUsedSingle",
                                        "deMandateNotRecurring",
                                        "dePaymentInformationID",
                                        "deMandateDateCorrected",
                                        "deMandateDoesNotMatch",
                                        "deExecutionDate",
                                        "deMandateTypeNotRecognized",
                                        "deDebitTypeInvalidReset",
                                        "deOnlineBankingNotSupported",
                                        "deBankUnsupportedSEPAVersionAltered",
                                        "deEmpty"};
    // Adding a fault kind without adding its name here fails the build instead of reading past the
    // array.
    static_assert(std::size(names) == cErrorCount);
    *pStream << '[';
    // Empty before the first name, so a set prints as e.g. [deBIC, deIBAN] with no leading
    // separator, and an empty set prints as [].
    const char* separator = "";
    // Walks every ordinal in order, so names always appear in enum order, whatever order the set
    // was built in.
    for (std::size_t i = 0; i < cErrorCount; ++i)
        if (pErrors.Contains(TError(i)))
        {
            *pStream << separator << names[i];
            separator = ", ";
        }
    *pStream << ']';
}

// The banking bridge's bank functions answered from the bank directory, as the program's bridge
// answers them; the payments library cannot use the program's bridge, which lives above it.
class TDirectoryBankingBridge : public IBankingBridge
{
public:
    // A German IBAN carries the bank code at characters 4 to 11: DE89370400440532013000 gives
    // 37040044. Any other country gives an empty string.
    QString GenerateBLZ(const QString& pIBAN) override
    {
        return IsGerman(pIBAN) ? pIBAN.mid(4, 8) : QString();
    }
    QString GenerateKTO(const QString& pIBAN) override
    {
        if (!IsGerman(pIBAN))
            return {};
        // The ten characters after the bank code are the zero-padded account number: 0532013000
        // becomes 532013000, and a field of all zeros becomes empty.
        QString accountNo = pIBAN.mid(12, 10);
        while (accountNo.startsWith(u'0'))
            accountNo.remove(0, 1);
        return accountNo;
    }
    // True only when the directory's BIC equals pBIC, or equals pBIC with XXX appended, so an
    // eight-character BIC matches its eleven-character form. A different BIC is written into pBIC
    // and the result is false. When the directory knows none, pBIC is left alone and the result is
    // false.
    bool EnsureBICforIBAN(const QString& pIBAN, QString& pBIC) override
    {
        const QString found = TBankData::GetInstance()->FindBIC(pIBAN);
        if (found.isEmpty())
            return false;
        if (found == pBIC || found == pBIC + QLatin1String("XXX"))
            return true;
        pBIC = found;
        return false;
    }
    QString getBankName(const QString& pBicOrBlz) override
    {
        // pBicOrBlz goes to the bank-code lookup as it is, whether it holds a BIC or a bank code.
        return TBankData::GetInstance()->GetInfomationForBLZ(pBicOrBlz)->Name();
    }
    bool IsKnownBIC(const QString& pBIC) override
    {
        // A BIC counts as known when the directory's record for it carries a non-empty BIC.
        return !TBankData::GetInstance()->GetInfomationForBIC(pBIC)->BIC().isEmpty();
    }

private:
    // Case-insensitive, so a lower-case de prefix also counts as German.
    static bool IsGerman(const QString& pIBAN)
    {
        return pIBAN.startsWith(QLatin1String("DE"), Qt::CaseInsensitive);
    }
};

// The records' world for one test: the real bank directory behind a bridge, a fixed clock and a
// fixed random source; everything is put back afterwards.
class RecordsTest : public ::testing::Test
{
protected:
    // Parameters first: TGlobalOptions, reached later through UseCurrentAccount and
    // SetResolveBICFromBLZ, is made from them, and /ForgetSettings keeps it from being written.
    void SetUp() override
    {
        // Options are made afresh for every test and never written.
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        // Drops any current account left from an earlier test, so UseCurrentAccount creates it
        // anew.
        TCurrentAccount::DestroyInstance();
        SetBankingBridge(std::make_shared<TDirectoryBankingBridge>());
        // Every record sees 03.04.2017 10:15. The variable tests expect exactly these values as
        // DATE and TIME.
        SetToday(EncodeDate(2017, 4, 3));
        // Every draw returns 42, whatever bound is asked for.
        TResolveVariables::SetRandomSource([](int) { return 42; });
    }
    // Undoes SetUp and UseCurrentAccount: the current account goes before its store, and the
    // options go before the parameters they were made from.
    void TearDown() override
    {
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
        TResolveVariables::SetRandomSource({});
        TRecordClock::SetNow({});
        SetBankingBridge(nullptr);
    }

    // Loads a current own account writing pain.001.001.03, or else one that needs a BIC unless
    // pBICCanBeOmitted.
    static std::shared_ptr<TDullSettingsaccountData>
    UseCurrentAccount(bool pBICCanBeOmitted, bool pUsesPain00100103 = false)
    {
        auto account = std::make_shared<TDullSettingsaccountData>();
        account->SetAccountName(QStringLiteral("Konto 1"));
        account->SetConvertToIBAN(true);
        // pUsesPain00100103 takes precedence: (false, false) gives ss001X03, (true, false) gives
        // ss00100303, and any call with true as the second argument gives ss00100103.
        account->SetPAINVersion(pUsesPain00100103  ? ss00100103
                                : pBICCanBeOmitted ? ss00100303
                                                   : ss001X03);
        auto store = std::make_shared<TMemoryAccountStore>();
        store->Add(account);
        // The store holds the account and the options name it before TCurrentAccount::GetInstance
        // creates the current account, so that account is created only after both are in place.
        SetAccountStore(store);
        TGlobalOptions::GetInstance()->SetKontoAktuell(account->GetAccountName());
        TCurrentAccount::GetInstance();
        return account;
    }

    // Writes straight into the per-test options, which TearDown destroys, so the setting does not
    // reach the next test.
    static void SetResolveBICFromBLZ(bool pResolve)
    {
        TGlobalOptions::GetInstance()->SetResolveBICFromBLZ(pResolve);
    }

    // The clock stands at 10:15 on pDate.
    static void SetToday(TDateTime pDate)
    {
        // For EncodeDate(2017, 4, 3) this is 03.04.2017 10:15. The lambda captures the finished
        // value, so every Now() returns exactly that instant and Today() its date.
        const TDateTime now = pDate + EncodeTime(10, 15, 0, 0);
        TRecordClock::SetNow([now] { return now; });
    }
};
