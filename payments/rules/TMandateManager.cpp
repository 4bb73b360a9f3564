/*
 * Gives the program one shared entry to the mandate store for the current creditor, plus reference
 * generation and a mandate count. GetInstance sets the creditor and empties the store's caches
 * when a different creditor is named. Most methods pass straight to the TMandates store owned by
 * the instance, so they share its caches. GenerateReference keeps a counter in the instance that
 * persists across creditor switches. Count goes to the database itself, using the creditor from
 * the storage options.
 */
#include "payments/rules/TMandateManager.h"

#include "core/rtl/DateTimeText.h"
#include "core/rtl/Format.h"
#include "payments/records/TRecordClock.h"
#include "payments/rules/TMandates.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageOptions.h"

namespace
{
// The counter wraps at 1000, so the %.3d field always has three digits, 000 to 999.
constexpr int cCounterLimit = 1000;
// A trimmed IBAN shorter than this gets the fixed prefix "AutoReferenz" instead.
constexpr int cMinimumIBANLength = 15;
// Keeps the reference within the 35 characters SEPA allows.
constexpr int cMaximumIBANPart = 18;
// 15 characters plus "..." make 18, so a shortened part never exceeds cMaximumIBANPart.
constexpr int cShortenedIBANPart = 15;
} // namespace

TMandateManager::TMandateManager(TInternalCreate pKey)
    : TSingleton(pKey), fMandatesForCurrentCreditorID(std::make_unique<TMandates>())
{}

TMandateManager* TMandateManager::GetInstance(const QString& pCreditorId)
{
    TMandateManager* instance = TSingleton::GetInstance();
    // Only a non-empty, different id switches. A switch empties the caches before the new id is
    // stored, so no entries of the old creditor remain.
    if (!pCreditorId.isEmpty() &&
        pCreditorId.compare(instance->fCreditorId, Qt::CaseInsensitive) != 0)
    {
        instance->DeleteCache();
        instance->fCreditorId = pCreditorId;
    }
    return instance;
}

int TMandateManager::Count() const
{
    // Filters by the creditor in the storage options, not by fCreditorId.
    return TQuorSqlQuery::SelectValue(
               TDatamod::GetInstance().Connection(),
               QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE creditor_id = :creditor_id"),
               {{QStringLiteral(":creditor_id"), TStorageOptions::Get()->GetCurrentCreditorID()}})
        .toInt();
}

QString TMandateManager::GenerateReference(const QString& pIBAN)
{
    QString ibanPart = QStringLiteral("AutoReferenz");
    // The length test uses the trimmed text, while mid(4) cuts the text as given and drops its
    // first four characters.
    if (pIBAN.trimmed().length() >= cMinimumIBANLength)
    {
        ibanPart = pIBAN.mid(4);
        if (ibanPart.length() > cMaximumIBANPart)
            ibanPart = ibanPart.left(cShortenedIBANPart) + QStringLiteral("...");
    }
    // The format yields 12 characters. With an 18-character IBAN part: 18+1+12+1+3 = 35
    // characters.
    const QString timePart = FormatDateTime(QStringLiteral("ddmmyyyyhhnn"), TRecordClock::Now());
    const QString reference = Format(QStringLiteral("%s/%s/%.3d"), {ibanPart, timePart, fCounter});
    // Advances after every call, so two references made in the same minute still differ unless
    // 1000 come between them.
    fCounter = (fCounter + 1) % cCounterLimit;
    return reference;
}

bool TMandateManager::TryFindMandate(const QString& pIBAN, QString& pMandateReference)
{
    // The out value is empty whenever nothing is found.
    pMandateReference.clear();
    return fMandatesForCurrentCreditorID->TryFindMandate(pIBAN, pMandateReference);
}

std::shared_ptr<IMandateData> TMandateManager::GetMandateByRef(const QString& pMandateRef)
{
    return fMandatesForCurrentCreditorID->GetMandateByRef(pMandateRef);
}

bool TMandateManager::IsMultiMandate(const QString& pMandateRef)
{
    return fMandatesForCurrentCreditorID->IsMultiMandate(pMandateRef);
}

void TMandateManager::DeleteMandate(const QString& pReference)
{
    fMandatesForCurrentCreditorID->DeleteMandate(pReference);
}

void TMandateManager::InsertOrUpdateMandate(const QString& pIBAN, const QString& pMandateReference,
                                            TDateTime pGrantDate, bool pMulti,
                                            bool pAllowCreditorAndDebitorChanges,
                                            bool pAllowMultiChanges)
{
    fMandatesForCurrentCreditorID->InsertOrUpdateMandate(pIBAN, pMandateReference, pGrantDate,
                                                         pMulti, pAllowCreditorAndDebitorChanges,
                                                         pAllowMultiChanges);
}

void TMandateManager::InsertOrUpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                                            bool pAllowCreditorAndDebitorChanges,
                                            bool pAllowMultiChanges)
{
    fMandatesForCurrentCreditorID->InsertOrUpdateMandate(pMandate, pAllowCreditorAndDebitorChanges,
                                                         pAllowMultiChanges);
}

void TMandateManager::InsertMandate(const std::shared_ptr<IMandateData>& pMandate)
{
    fMandatesForCurrentCreditorID->InsertMandate(pMandate);
}

void TMandateManager::UpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                                    bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges)
{
    fMandatesForCurrentCreditorID->UpdateMandate(pMandate, pAllowCreditorAndDebitorChanges,
                                                 pAllowMultiChanges);
}

void TMandateManager::UpdateCapitalizationOfExistingMandateReference(
    const std::shared_ptr<IMandateData>& pMandateWithNewReference,
    const std::shared_ptr<IMandateData>& pExistingMandate)
{
    fMandatesForCurrentCreditorID->UpdateCapitalizationOfExistingMandateReference(
        pMandateWithNewReference, pExistingMandate);
}

void TMandateManager::ModifyMandate(const QString& pMandateReference, const QString& pField,
                                    const QVariant& pValue, bool pForce)
{
    fMandatesForCurrentCreditorID->ModifyMandate(pMandateReference, pField, pValue, pForce);
}

void TMandateManager::DeleteCache()
{
    // Also makes the store read the creditor's mandates in bulk again on its next miss.
    fMandatesForCurrentCreditorID->DeleteCache();
}
