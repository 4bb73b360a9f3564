/*
 * Wraps a banking-component customer so the rest of the program can read and write its settings as
 * named text properties and ask the banking layer about it. Every typed accessor in the header
 * goes through Get and Set, which pass the property name straight to the customer object. ToString
 * reads all of them back for a text dump. Online work hands the same customer pointer to the
 * object from GetBankingOnline, so the adaptor keeps no state beyond that pointer.
 */
#include "files/banking/TCustomerAdaptorOnline.h"

#include "core/log/TCommonMessageManager.h"
#include "files/banking/TBankingOnline.h"
#include "platform/bac/IBACContact3.h"
#include "platform/bac/IBACCustomer4.h"

TCustomerAdaptorOnline::TCustomerAdaptorOnline(std::shared_ptr<IBACCustomer4> pCustomer)
    : FCustomer(std::move(pCustomer))
{}

QString TCustomerAdaptorOnline::Get(const QString& pName) const
{
    // The name is passed through unchanged, so it must match the customer's property spelling
    // exactly, as the header accessors supply it.
    return FCustomer->GetProperty(pName);
}

void TCustomerAdaptorOnline::Set(const QString& pName, const QString& pValue)
{
    if (FCustomer)
        FCustomer->SetProperty(pName, pValue);
}

bool TCustomerAdaptorOnline::NeedSynchronisation() const
{
    // Any other text reads as false, including an empty value or "true". SetNeedSynchronisation
    // writes only "1" or "0", so values written here round-trip.
    return Get(QStringLiteral("NeedSynchronisation")) == QLatin1String("1");
}

void TCustomerAdaptorOnline::SetNeedSynchronisation(bool pValue)
{
    Set(QStringLiteral("NeedSynchronisation"), pValue ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TCustomerAdaptorOnline::ToString() const
{
    // Every line ends in CRLF, the last one included, and the order is fixed, so two dumps can be
    // compared line by line. Each entry is a fresh property read through its accessor.
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("Contact : ") + Contact() + crlf;
    text += QStringLiteral("SecurityProgID : ") + SecurityProgID() + crlf;
    text += QStringLiteral("SecurityMediaID : ") + SecurityMediaID() + crlf;
    text += QStringLiteral("SecurityMediaType : ") + SecurityMediaType() + crlf;
    text += QStringLiteral("CustomerSystemStatus : ") + CustomerSystemStatus() + crlf;
    text += QStringLiteral("BankName : ") + BankName() + crlf;
    text += QStringLiteral("UserID : ") + UserID() + crlf;
    text += QStringLiteral("CustomerID : ") + CustomerID() + crlf;
    text += QStringLiteral("BankUserID : ") + BankUserID() + crlf;
    text += QStringLiteral("CommunicationsService : ") + CommunicationsService() + crlf;
    text += QStringLiteral("CommunicationsAddress : ") + CommunicationsAddress() + crlf;
    text += QStringLiteral("CommunicationsAddressSuffix : ") + CommunicationsAddressSuffix() + crlf;
    text += QStringLiteral("CustomerSystemID : ") + CustomerSystemID() + crlf;
    text += QStringLiteral("SignatureID : ") + SignatureID() + crlf;
    text += QStringLiteral("HBCIVersion : ") + HBCIVersion() + crlf;
    // This is the one entry shown as True or False instead of its stored text, so a stored "0" and
    // a stored "yes" both print False.
    text += QStringLiteral("NeedSynchronisation : ") + (NeedSynchronisation() ? QStringLiteral("True") : QStringLiteral("False")) + crlf;
    text += QStringLiteral("ManualUPD : ") + ManualUPD() + crlf;
    text += QStringLiteral("UPDVersion : ") + UPDVersion() + crlf;
    text += QStringLiteral("BPDVersion : ") + BPDVersion() + crlf;
    text += QStringLiteral("HKVVBVersion : ") + HKVVBVersion() + crlf;
    text += QStringLiteral("ManualITan : ") + ManualITan() + crlf;
    text += QStringLiteral("ITanSupported : ") + ITanSupported() + crlf;
    text += QStringLiteral("ITANVerfahren : ") + ITANVerfahren() + crlf;
    text += QStringLiteral("Sicherheitsfunktion : ") + Sicherheitsfunktion() + crlf;
    text += QStringLiteral("ProductName : ") + ProductName() + crlf;
    text += QStringLiteral("ProductVersion : ") + ProductVersion() + crlf;
    text += QStringLiteral("SecurityMediaDescription : ") + SecurityMediaDescription() + crlf;
    text += QStringLiteral("MinPinLength : ") + MinPinLength() + crlf;
    text += QStringLiteral("MaxPinLength : ") + MaxPinLength() + crlf;
    text += QStringLiteral("PinOnlyNumeric : ") + PinOnlyNumeric() + crlf;
    text += QStringLiteral("PinRequirements : ") + PinRequirements() + crlf;
    text += QStringLiteral("CanChangeKeys : ") + CanChangeKeys() + crlf;
    text += QStringLiteral("CanUpgradeKeys : ") + CanUpgradeKeys() + crlf;
    return text;
}

bool TCustomerAdaptorOnline::Synchronize()
{
    // The shared customer pointer itself is passed, so whatever the banking layer changes on it
    // shows through this adaptor's accessors at once.
    return GetBankingOnline()->SynchronizeCustomer(FCustomer);
}

void TCustomerAdaptorOnline::Save()
{
    try
    {
        // Only a customer that also implements IBACContact3 is saved. For any other, the call
        // returns having done nothing and logged nothing.
        if (const auto contact = std::dynamic_pointer_cast<IBACContact3>(FCustomer))
            contact->Save();
    }
    catch (const std::exception& e)
    {
        // Only std::exception types are caught here; anything else thrown by Save still reaches
        // the caller.
        TCommonMessageManager::WriteDebug(QStringLiteral("TCustomerAdaptorOnline.Save: "), e);
    }
}

bool TCustomerAdaptorOnline::GetAccountBalance(const std::shared_ptr<IBACAccount1>& pAccount,
                                               QString& pResult, const QString& pPassphrase)
{
    // Cleared first so that if the bank call writes nothing, the caller sees empty text rather
    // than a balance from an earlier call.
    pResult.clear();
    return GetBankingOnline()->GetAccountBalance(FCustomer, pAccount, pResult, pPassphrase);
}

bool TCustomerAdaptorOnline::GetAccountBalance(const QString& pAccountNo, QString& pResult,
                                               const QString& pPassphrase)
{
    pResult.clear();
    return GetBankingOnline()->GetAccountBalance(FCustomer, pAccountNo, pResult, pPassphrase);
}

bool TCustomerAdaptorOnline::SupportsBalance()
{
    return GetBankingOnline()->SupportesTransactionSegment(FCustomer, QStringLiteral("HKSAL"));
}

bool TCustomerAdaptorOnline::SupportsSEPA()
{
    const auto bank = GetBankingOnline();
    // Either segment is enough. Because || stops at the first true, the second segment is asked
    // about only when the first is missing.
    return bank->SupportesTransactionSegment(FCustomer, QStringLiteral("HKCCM")) ||
           bank->SupportesTransactionSegment(FCustomer, QStringLiteral("HKCCS"));
}

bool TCustomerAdaptorOnline::SupportsDTAZV()
{
    const auto bank = GetBankingOnline();
    // The same either-or test as SupportsSEPA, on the HKAUB and HKSTP segments.
    return bank->SupportesTransactionSegment(FCustomer, QStringLiteral("HKAUB")) ||
           bank->SupportesTransactionSegment(FCustomer, QStringLiteral("HKSTP"));
}
