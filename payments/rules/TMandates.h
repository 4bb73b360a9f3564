#pragma once

#include "payments/records/TCustomCaseInsensitiveStringComparer.h"
#include "payments/rules/IMandates.h"

#include <QHash>
#include <QStringList>

#include <unordered_map>

// The mandate store in front of the storage layer. It caches mandates by reference (letter case
// ignored, as references are) and, for each debtor IBAN asked for, the references stored for it.
// The first lookup that misses after the caches were deleted reads all of the creditor's
// mandates at once if they fit, so that an import does not ask the database once per debtor;
// any other miss asks for the one key, as a mandate may have been stored meanwhile. The caches
// hold at most the capacity's entries each and are emptied when full, without being read whole
// again, so that an import of any size keeps its memory.
class TMandates : public IMandates
{
public:
    // About 450 bytes a mandate: a club's whole register is read at once, a larger one is
    // looked up key by key through the database's indexes.
    static constexpr std::size_t cDefaultCapacity = 10000;

    explicit TMandates(std::size_t pCapacity = cDefaultCapacity);

    bool TryFindMandate(const QString& pIBAN, QString& pMandateReference) override;
    std::shared_ptr<IMandateData> GetMandateByRef(const QString& pMandateRef) override;
    bool IsMultiMandate(const QString& pMandateRef) override;
    void DeleteMandate(const QString& pReference) override;
    void InsertOrUpdateMandate(const QString& pIBAN, const QString& pMandateReference,
                               TDateTime pGrantDate, bool pMulti,
                               bool pAllowCreditorAndDebitorChanges,
                               bool pAllowMultiChanges) override;
    void InsertOrUpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                               bool pAllowCreditorAndDebitorChanges,
                               bool pAllowMultiChanges) override;
    // Raises EArgumentException for a debtor IBAN under 15 characters. A mandate whose reference
    // is stored in other letter case only takes the new spelling.
    void InsertMandate(const std::shared_ptr<IMandateData>& pMandate) override;
    // Raises EArgumentException for a debtor IBAN under 15 characters, and
    // EMandatePredictableException when pAllowMultiChanges is false and the mandate would change
    // its creditor, its debtor or between single and multi use.
    void UpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                       bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges) override;
    void UpdateCapitalizationOfExistingMandateReference(
        const std::shared_ptr<IMandateData>& pMandateWithNewReference,
        const std::shared_ptr<IMandateData>& pExistingMandate) override;
    void ModifyMandate(const QString& pMandateReference, const QString& pField,
                       const QVariant& pValue, bool pForce) override;
    void DeleteCache() override;

private:
    void DoUpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                         bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges,
                         bool pCheckCreditorAndDebitor);
    void CacheMandate(const std::shared_ptr<IMandateData>& pMandate);
    void AddToIBANCache(const QString& pIBAN, const QString& pReference);
    void RemoveFromIBANCache(const std::shared_ptr<IMandateData>& pMandate);
    void UncacheReference(const QString& pReference);
    void EmptyCaches();
    void WarmCaches();

    std::unordered_map<QString, std::shared_ptr<IMandateData>,
                       TCustomCaseInsensitiveStringComparer::THash,
                       TCustomCaseInsensitiveStringComparer::TEqual>
        fMandateCache;
    // Debtor IBANs compared exactly; the references in a list without regard to case.
    QHash<QString, QStringList> fIBANsForMandatesCache;
    const std::size_t fCapacity;
    // The creditor's mandates were read whole, or found too many, since the caches were deleted.
    bool fCachesWarm = false;
};
