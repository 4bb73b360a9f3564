#pragma once

#include "payments/records/IAccountData.h"
#include "payments/records/TBaseData.h"

// An account record that holds and copies values; the raw-input account fills it from loose text.
// The validity flags are stored as filled in, not computed here.
class TAccountData : public TBaseData, public virtual IAccountData
{
public:
    TAccountData();

    // Copies faults and account fields as they are from another account record.
    void Assign(const std::shared_ptr<IBaseData>& pData) override;
    void Reset() override;

    QString GetBankName() const override { return fBankName; }
    bool GetCentralBank() const override { return fCentralBank; }
    QString GetBIC() const override { return fBIC; }
    QString GetBLZ() const override { return fBLZ; }
    QString GetIBAN() const override { return fIBAN; }
    bool GetIsValidDTA() const override { return fIsValidDTA; }
    bool GetIsValidSEPA() const override { return fIsValidSEPA; }
    QString GetKTO() const override { return fKTO; }
    QString GetName() const override { return fName; }
    void SetCentralBank(bool pCentralBank) override { fCentralBank = pCentralBank; }

protected:
    QString fBankName;
    QString fKTO; // 1 to 10 digits when valid
    QString fName;
    QString fBIC;  // 8 or 11 characters when valid
    QString fIBAN; // upper case
    QString fBLZ;  // 8 digits when valid
    // Mutable: an own account computes them on first request.
    mutable bool fIsValidDTA = false;
    mutable bool fIsValidSEPA = false;
    bool fCentralBank = false;
};
