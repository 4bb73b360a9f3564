#pragma once

#include "core/rtl/DateTime.h"

#include <QString>
#include <QVariant>

#include <memory>

class IMandateData;

// The mandates of the current creditor with the rules for storing them: a mandate reference is
// one mandate whatever the letter case, a single-use mandate never becomes a multi-use one and
// back, and a mandate keeps its creditor and debtor unless the caller allows a change.
class IMandates
{
public:
    virtual ~IMandates() = default;

    // The first stored reference for the debtor IBAN.
    virtual bool TryFindMandate(const QString& pIBAN, QString& pMandateReference) = 0;
    // Null for a blank reference or when none is stored.
    virtual std::shared_ptr<IMandateData> GetMandateByRef(const QString& pMandateRef) = 0;
    virtual bool IsMultiMandate(const QString& pMandateRef) = 0;
    virtual void DeleteMandate(const QString& pReference) = 0;
    virtual void InsertOrUpdateMandate(const QString& pIBAN, const QString& pMandateReference,
                                       TDateTime pGrantDate, bool pMulti,
                                       bool pAllowCreditorAndDebitorChanges,
                                       bool pAllowMultiChanges) = 0;
    virtual void InsertOrUpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                                       bool pAllowCreditorAndDebitorChanges,
                                       bool pAllowMultiChanges) = 0;
    virtual void InsertMandate(const std::shared_ptr<IMandateData>& pMandate) = 0;
    virtual void UpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                               bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges) = 0;
    virtual void UpdateCapitalizationOfExistingMandateReference(
        const std::shared_ptr<IMandateData>& pMandateWithNewReference,
        const std::shared_ptr<IMandateData>& pExistingMandate) = 0;
    // pField: a column of table Mandates.
    virtual void ModifyMandate(const QString& pMandateReference, const QString& pField,
                               const QVariant& pValue, bool pForce) = 0;
    // Callers that changed table Mandates directly call this.
    virtual void DeleteCache() = 0;
};
