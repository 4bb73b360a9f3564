#pragma once

#include "payments/records/IBookingData.h"

#include <QString>
#include <QStringList>

// A booking filled from loose input: the accounts (already filled), amount, date, purpose, type,
// mandate and end-to-end id. The purpose comes either as one text (the SEPA form, from which the
// DTA lines are cut) or as lines (the DTA form, joined into the SEPA text). When both forms are
// given they are taken as they are.
class ISmartBookingData : public virtual IBookingData
{
public:
    const ISmartBookingData* AsSmartBooking() const override { return this; }
    // The purpose was built from lines.
    virtual bool GetRawDataWasDTA() const = 0;
    // The purpose was built from one text.
    virtual bool GetRawDataWasSEPA() const = 0;

    // pPurposeDTA: lines taken as they are with pPurpose; empty to cut them from pPurpose.
    virtual void FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                             const std::shared_ptr<IAccountData>& pOtherAccount, Currency pAmount,
                             TDateTime pExecutionDate, const QString& pPurpose,
                             TBookingType pBookingType,
                             const std::shared_ptr<IMandateData>& pMandate,
                             const QString& pEndToEndId, bool pResolveVars,
                             const QStringList& pPurposeDTA) = 0;
    // pPurposeSEPA: a text taken as it is with the lines; blank to join it from the lines.
    virtual void FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                             const std::shared_ptr<IAccountData>& pOtherAccount, Currency pAmount,
                             TDateTime pExecutionDate, const QStringList& pPurpose,
                             TBookingType pBookingType,
                             const std::shared_ptr<IMandateData>& pMandate,
                             const QString& pEndToEndId, bool pResolveVars,
                             const QString& pPurposeSEPA) = 0;
    // Amount and date as texts: an unusable amount is 0 with deAmount, an unusable date today
    // with deExecutionDateNotRecognized.
    virtual void FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                             const std::shared_ptr<IAccountData>& pOtherAccount,
                             const QString& pAmount, const QString& pExecutionDate,
                             const QString& pPurpose, TBookingType pBookingType,
                             const std::shared_ptr<IMandateData>& pMandate,
                             const QString& pEndToEndId, bool pResolveVars,
                             const QStringList& pPurposeDTA) = 0;
    virtual void FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                             const std::shared_ptr<IAccountData>& pOtherAccount,
                             const QString& pAmount, const QString& pExecutionDate,
                             const QStringList& pPurpose, TBookingType pBookingType,
                             const std::shared_ptr<IMandateData>& pMandate,
                             const QString& pEndToEndId, bool pResolveVars,
                             const QString& pPurposeSEPA) = 0;
    // No fill sets the kind; it stays bkBooking unless set here.
    virtual void SetBookingKind(TBookingKind pBookingKind) = 0;
};
