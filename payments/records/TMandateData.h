#pragma once

#include "payments/records/IMandateData.h"
#include "payments/records/TBaseData.h"

// A mandate record that holds and copies values; the raw-input and plain mandates fill it.
class TMandateData : public TBaseData, public virtual IMandateData
{
public:
    TMandateData();

    void Assign(const std::shared_ptr<IBaseData>& pData) override;
    void Reset() override;

    QString GetCreditorID() const override { return fCreditorID; }
    QString GetDebitorIBAN() const override { return fDebitorIBAN; }
    TDateTime GetExpiryDate() const override { return fExpiryDate; }
    TDateTime GetFirstDate() const override { return fFirstDate; }
    TDateTime GetGrantDate() const override { return fGrantDate; }
    bool GetIsMulti() const override { return fMandateType != mtOneOff; }
    QString GetReference() const override { return fReference; }
    TMandateType GetMandateType() const override { return fMandateType; }
    // Raises EArgumentOutOfRangeException "Unknown mandate type: <n>" for a type outside the four.
    QString ToString() const override;

protected:
    QString fCreditorID;
    QString fDebitorIBAN;
    TDateTime fExpiryDate = NoDateTime;
    TDateTime fFirstDate = NoDateTime;
    TDateTime fGrantDate = NoDateTime;
    QString fReference; // up to 35 characters
    TMandateType fMandateType = mtOneOff;
};
