#pragma once

#include "payments/records/ISmartBookingData.h"
#include "payments/records/TBookingData.h"

// The raw-input booking: every payment that enters the program becomes a booking record here. It
// normalises amount, date and end-to-end id, computes the presentation lead time of a debit,
// builds both purpose forms (one SEPA text, DTA lines of 27 characters), resolves purpose
// placeholders and records the faults.
class TSmartBookingData : public TBookingData, public virtual ISmartBookingData
{
public:
    TSmartBookingData();

    bool GetRawDataWasDTA() const override { return fRawDataWasDTA; }
    bool GetRawDataWasSEPA() const override { return fRawDataWasSEPA; }

    void FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                     const std::shared_ptr<IAccountData>& pOtherAccount, Currency pAmount,
                     TDateTime pExecutionDate, const QString& pPurpose, TBookingType pBookingType,
                     const std::shared_ptr<IMandateData>& pMandate, const QString& pEndToEndId,
                     bool pResolveVars, const QStringList& pPurposeDTA) override;
    void FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                     const std::shared_ptr<IAccountData>& pOtherAccount, Currency pAmount,
                     TDateTime pExecutionDate, const QStringList& pPurpose,
                     TBookingType pBookingType, const std::shared_ptr<IMandateData>& pMandate,
                     const QString& pEndToEndId, bool pResolveVars,
                     const QString& pPurposeSEPA) override;
    void FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                     const std::shared_ptr<IAccountData>& pOtherAccount, const QString& pAmount,
                     const QString& pExecutionDate, const QString& pPurpose,
                     TBookingType pBookingType, const std::shared_ptr<IMandateData>& pMandate,
                     const QString& pEndToEndId, bool pResolveVars,
                     const QStringList& pPurposeDTA) override;
    void FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                     const std::shared_ptr<IAccountData>& pOtherAccount, const QString& pAmount,
                     const QString& pExecutionDate, const QStringList& pPurpose,
                     TBookingType pBookingType, const std::shared_ptr<IMandateData>& pMandate,
                     const QString& pEndToEndId, bool pResolveVars,
                     const QString& pPurposeSEPA) override;
    void SetBookingKind(TBookingKind pBookingKind) override { fBookingKind = pBookingKind; }

    // A day a booking may carry as its execution date: from 1898 to a hundred years ahead. A
    // booking dated otherwise has its date not recognised and is faulty.
    static bool RecognizedExecutionDate(TDateTime pDate);
    // The first of those days: a stored date before it was never read from anywhere (an import
    // stores a date it could not read as a day before it), and nothing may give such a booking
    // a date in its place.
    static TDateTime EarliestExecutionDate();

private:
    void FillCommon(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                    const std::shared_ptr<IAccountData>& pOtherAccount, Currency pAmount,
                    TDateTime pExecutionDate, TBookingType pBookingType,
                    const std::shared_ptr<IMandateData>& pMandate, const QString& pEndToEndId);
    // The text forms: amount and date from text, then pFill(amount, date) runs the typed form,
    // then the faults of unusable texts.
    template <typename TFill>
    void FillFromTexts(const QString& pAmount, const QString& pExecutionDate, TFill pFill);
    void CheckMandate();
    void SetEndToEndId(const QString& pEndToEndId);
    void SetExecutionDate(TDateTime pExecutionDate);
    int LeadTime() const;
    void BuildPurposeFromText(const QString& pPurpose);
    void BuildPurposeFromLines(const QStringList& pPurpose, bool pResolveVars);
    void AddDTALine(const QString& pLine);
    void AddEmptyFault();

    bool fRawDataWasDTA = false;
    bool fRawDataWasSEPA = false;
};
