/*
 * Declares an adaptor that exposes one banking-component customer as typed text properties, plus a
 * few online queries. Each named getter and setter is a one-line wrapper around the private Get
 * and Set, with the property name equal to the accessor name. The customer object therefore holds
 * all values, and the adaptor holds only a shared pointer to it. Flags other than
 * NeedSynchronisation stay as raw text, leaving their meaning to callers.
 */
#pragma once

#include <QString>

#include <memory>

// Only pointers to these types appear here, so forward declarations are enough.
class IBACAccount1;
class IBACCustomer4;

// One contact of the banking component with its text properties under typed names, read and
// written by the property's own name. Writing does nothing without a contact.
class TCustomerAdaptorOnline
{
public:
    // The adaptor shares ownership with the caller, so the customer stays alive at least as long
    // as the adaptor does.
    explicit TCustomerAdaptorOnline(std::shared_ptr<IBACCustomer4> pCustomer);

    // Returns a reference to the held pointer, which is whatever the constructor received, an
    // empty one included. The reference is valid only while this adaptor exists.
    const std::shared_ptr<IBACCustomer4>& Customer() const { return FCustomer; }

    // The string literal in each accessor is the key the customer stores. Changing the literal
    // reads a different property, while renaming only the method changes nothing stored.
    QString Contact() const { return Get(QStringLiteral("Contact")); }
    void SetContact(const QString& pValue) { Set(QStringLiteral("Contact"), pValue); }
    QString SecurityProgID() const { return Get(QStringLiteral("SecurityProgID")); }
    void SetSecurityProgID(const QString& pValue) { Set(QStringLiteral("SecurityProgID"), pValue); }
    QString SecurityMediaID() const { return Get(QStringLiteral("SecurityMediaID")); }
    void SetSecurityMediaID(const QString& pValue) { Set(QStringLiteral("SecurityMediaID"), pValue); }
    QString SecurityMediaType() const { return Get(QStringLiteral("SecurityMediaType")); }
    void SetSecurityMediaType(const QString& pValue) { Set(QStringLiteral("SecurityMediaType"), pValue); }
    QString CustomerSystemStatus() const { return Get(QStringLiteral("CustomerSystemStatus")); }
    void SetCustomerSystemStatus(const QString& pValue) { Set(QStringLiteral("CustomerSystemStatus"), pValue); }
    QString BankName() const { return Get(QStringLiteral("BankName")); }
    void SetBankName(const QString& pValue) { Set(QStringLiteral("BankName"), pValue); }
    QString UserID() const { return Get(QStringLiteral("UserID")); }
    void SetUserID(const QString& pValue) { Set(QStringLiteral("UserID"), pValue); }
    QString CustomerID() const { return Get(QStringLiteral("CustomerID")); }
    void SetCustomerID(const QString& pValue) { Set(QStringLiteral("CustomerID"), pValue); }
    QString BankUserID() const { return Get(QStringLiteral("BankUserID")); }
    void SetBankUserID(const QString& pValue) { Set(QStringLiteral("BankUserID"), pValue); }
    QString CommunicationsService() const { return Get(QStringLiteral("CommunicationsService")); }
    void SetCommunicationsService(const QString& pValue) { Set(QStringLiteral("CommunicationsService"), pValue); }
    QString CommunicationsAddress() const { return Get(QStringLiteral("CommunicationsAddress")); }
    void SetCommunicationsAddress(const QString& pValue) { Set(QStringLiteral("CommunicationsAddress"), pValue); }
    QString CommunicationsAddressSuffix() const { return Get(QStringLiteral("CommunicationsAddressSuffix")); }
    void SetCommunicationsAddressSuffix(const QString& pValue) { Set(QStringLiteral("CommunicationsAddressSuffix"), pValue); }
    QString CustomerSystemID() const { return Get(QStringLiteral("CustomerSystemID")); }
    void SetCustomerSystemID(const QString& pValue) { Set(QStringLiteral("CustomerSystemID"), pValue); }
    QString SignatureID() const { return Get(QStringLiteral("SignatureID")); }
    void SetSignatureID(const QString& pValue) { Set(QStringLiteral("SignatureID"), pValue); }
    QString HBCIVersion() const { return Get(QStringLiteral("HBCIVersion")); }
    void SetHBCIVersion(const QString& pValue) { Set(QStringLiteral("HBCIVersion"), pValue); }
    QString ManualUPD() const { return Get(QStringLiteral("ManualUPD")); }
    void SetManualUPD(const QString& pValue) { Set(QStringLiteral("ManualUPD"), pValue); }
    QString UPDVersion() const { return Get(QStringLiteral("UPDVersion")); }
    void SetUPDVersion(const QString& pValue) { Set(QStringLiteral("UPDVersion"), pValue); }
    QString BPDVersion() const { return Get(QStringLiteral("BPDVersion")); }
    void SetBPDVersion(const QString& pValue) { Set(QStringLiteral("BPDVersion"), pValue); }
    QString HKVVBVersion() const { return Get(QStringLiteral("HKVVBVersion")); }
    void SetHKVVBVersion(const QString& pValue) { Set(QStringLiteral("HKVVBVersion"), pValue); }
    QString ManualITan() const { return Get(QStringLiteral("ManualITan")); }
    void SetManualITan(const QString& pValue) { Set(QStringLiteral("ManualITan"), pValue); }
    QString ITanSupported() const { return Get(QStringLiteral("ITanSupported")); }
    void SetITanSupported(const QString& pValue) { Set(QStringLiteral("ITanSupported"), pValue); }
    QString ITANVerfahren() const { return Get(QStringLiteral("ITANVerfahren")); }
    void SetITANVerfahren(const QString& pValue) { Set(QStringLiteral("ITANVerfahren"), pValue); }
    QString Sicherheitsfunktion() const { return Get(QStringLiteral("Sicherheitsfunktion")); }
    void SetSicherheitsfunktion(const QString& pValue) { Set(QStringLiteral("Sicherheitsfunktion"), pValue); }
    QString ProductName() const { return Get(QStringLiteral("ProductName")); }
    void SetProductName(const QString& pValue) { Set(QStringLiteral("ProductName"), pValue); }
    QString ProductVersion() const { return Get(QStringLiteral("ProductVersion")); }
    void SetProductVersion(const QString& pValue) { Set(QStringLiteral("ProductVersion"), pValue); }
    // These seven properties have getters only, so this class never writes them; ToString still
    // lists them.
    QString SecurityMediaDescription() const { return Get(QStringLiteral("SecurityMediaDescription")); }
    QString MinPinLength() const { return Get(QStringLiteral("MinPinLength")); }
    QString MaxPinLength() const { return Get(QStringLiteral("MaxPinLength")); }
    QString PinOnlyNumeric() const { return Get(QStringLiteral("PinOnlyNumeric")); }
    QString PinRequirements() const { return Get(QStringLiteral("PinRequirements")); }
    QString CanChangeKeys() const { return Get(QStringLiteral("CanChangeKeys")); }
    QString CanUpgradeKeys() const { return Get(QStringLiteral("CanUpgradeKeys")); }
    // True only for the text "1".
    bool NeedSynchronisation() const;
    // Stores "1" for true and "0" for false, the texts the getter above maps back.
    void SetNeedSynchronisation(bool pValue);

    // One line "Name : value" per property.
    QString ToString() const;
    // Fetches the bank's data into the contact without saving it; false when the bank refused.
    bool Synchronize();
    // Saves the contact; a failure only goes to the debug log.
    void Save();
    // Both overloads empty pResult before asking the bank and return the banking layer's answer.
    // pPassphrase is passed through unchanged.
    bool GetAccountBalance(const std::shared_ptr<IBACAccount1>& pAccount, QString& pResult,
                           const QString& pPassphrase);
    bool GetAccountBalance(const QString& pAccountNo, QString& pResult, const QString& pPassphrase);
    // Each asks the banking layer whether this customer's bank offers particular transaction
    // segments. The adaptor caches nothing, so every call goes to the banking layer again.
    bool SupportsBalance();
    bool SupportsDTAZV();
    bool SupportsSEPA();

private:
    // Get reads and Set writes one named property on the customer; all typed accessors are built
    // on these two.
    QString Get(const QString& pName) const;
    void Set(const QString& pName, const QString& pValue);

    // This pointer is the only state. Two adaptors over one customer therefore see each other's
    // writes.
    std::shared_ptr<IBACCustomer4> FCustomer;
};
