#pragma once

#include "payments/records/TSingleton.h"
#include "payments/rules/IMandates.h"

#include <QString>

#include <memory>

// The one way the program reaches the mandate store: it keeps the store of the creditor whose
// mandates are cached (switching creditor empties the caches), counts the creditor's mandates
// and makes new mandate references. User-interface thread only.
class TMandateManager : public TSingleton<TMandateManager>
{
public:
    explicit TMandateManager(TInternalCreate pKey);

    // The instance, made on first use. A non-empty pCreditorId other than the current one
    // (letter case ignored) becomes current and empties the caches; an empty one keeps it.
    static TMandateManager* GetInstance(const QString& pCreditorId);
    using TSingleton::DestroyInstance;

    // Mandates stored for the current own account's creditor.
    int Count() const;
    QString CreditorId() const { return fCreditorId; }

    // "<IBAN without country and check digits, or AutoReferenz>/<ddmmyyyyhhmm>/<counter>", at most
    // 35 characters; the counter runs from 000 to 999 and then starts again.
    QString GenerateReference(const QString& pIBAN);

    bool TryFindMandate(const QString& pIBAN, QString& pMandateReference);
    std::shared_ptr<IMandateData> GetMandateByRef(const QString& pMandateRef);
    bool IsMultiMandate(const QString& pMandateRef);
    void DeleteMandate(const QString& pReference);
    void InsertOrUpdateMandate(const QString& pIBAN, const QString& pMandateReference,
                               TDateTime pGrantDate, bool pMulti,
                               bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges);
    void InsertOrUpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                               bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges);
    void InsertMandate(const std::shared_ptr<IMandateData>& pMandate);
    void UpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                       bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges);
    void UpdateCapitalizationOfExistingMandateReference(
        const std::shared_ptr<IMandateData>& pMandateWithNewReference,
        const std::shared_ptr<IMandateData>& pExistingMandate);
    void ModifyMandate(const QString& pMandateReference, const QString& pField,
                       const QVariant& pValue, bool pForce);
    void DeleteCache();

private:
    int fCounter = 0;
    QString fCreditorId;
    std::unique_ptr<IMandates> fMandatesForCurrentCreditorID;
};
