#pragma once

#include "payments/records/ISmartAccountData.h"
#include "payments/records/TAccountData.h"

#include <memory>

class IBankData;
class IBankInfoOnline;

// The raw-input account: turns the loose text of an editor, an import or a bank card into a
// complete account record. It normalises what it recognises, derives the missing counterparts
// through the bank directory and the banking bridge, and keeps unusable input in marked form with
// a fault, so that it shows in the error list and never passes a check.
class TSmartAccountData : public TAccountData, public virtual ISmartAccountData
{
public:
    TSmartAccountData();

    void Reset() override;

    bool GetRawDataWasDTA() const override { return fRawDataWasDTA; }
    bool GetRawDataWasSEPA() const override { return fRawDataWasSEPA; }
    void FillRawData(const QString& pAccountNumber, const QString& pBankIdentifier,
                     const QString& pName, bool pUseSepaName, bool pCheckForPAN) override;

private:
    // Each takes the text when its normaliser accepts it; otherwise nothing changes. No rule
    // accepts an empty text, so that is refused without asking.
    bool TakeIBAN(const QString& pText);
    bool TakeKTO(const QString& pText);
    bool TakeBIC(const QString& pText);
    bool TakeBLZ(const QString& pText);
    bool TakePAN(const QString& pText);

    // The directory's entries, kept for the fill: several steps ask for the same bank. An entry
    // is reused only for the code it carries, so an unknown code is asked again.
    std::shared_ptr<IBankInfoOnline> EntryForBLZ(const QString& pBLZ);
    std::shared_ptr<IBankInfoOnline> EntryForBIC(const QString& pBIC);
    void ResolvePAN();
    void DeriveFromIBAN();
    void DeriveIBAN();
    void DeriveBICFromBLZ();
    void DeriveBLZFromBIC();
    void SetBankName();
    void SetDefaultBankName();
    void SetInternationalBankName();
    void EmptyUnknownGermanBank();
    void AddFaults(const QString& pAccountNumber, const QString& pBankIdentifier,
                   const QString& pName, bool pNameFits);
    void CrippleInvalidInput(const QString& pAccountNumber, const QString& pBankIdentifier);

    bool fIsIBAN = false;
    bool fIsBIC = false;
    bool fIsKTO = false;
    bool fIsBLZ = false;
    bool fIsPAN = false;
    QString fPAN;
    bool fRawDataWasDTA = false;
    bool fRawDataWasSEPA = false;
    // The bank directory during a fill, which the program keeps meanwhile; held without a
    // reference count, which the workers making bookings beside each other would all share.
    IBankData* fDirectory = nullptr;
    std::shared_ptr<IBankInfoOnline> fBLZEntry;
    std::shared_ptr<IBankInfoOnline> fBICEntry;
};
