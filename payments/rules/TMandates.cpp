/*
 * Holds mandates for one creditor in front of the storage database, with two caches: mandates by
 * reference, and the reference lists of debtor IBANs. Each lookup tries the caches first. After
 * each DeleteCache, the first miss reads the creditor's mandates in bulk through WarmCaches, and
 * any later miss asks the database for the one key and caches the answer. Changes are written
 * through TStorageDB. An insert caches the new mandate, while updates and deletes drop the
 * reference so that the next lookup reads it fresh. When either cache reaches fCapacity, both are
 * emptied rather than trimmed. ModifyMandate rebuilds a whole mandate from the stored one with a
 * single field changed.
 */
#include "payments/rules/TMandates.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TMessageManager.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TCurrentAccountFacts.h"
#include "payments/records/TDullMandateData.h"
#include "payments/records/TSmartMandateData.h"
#include "payments/rules/EMandatePredictableException.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"

#include <algorithm>

namespace
{
// The shortest text that can be an IBAN (Norway's).
constexpr int cMinimumIBANLength = 15;

bool SameText(const QString& pLeft, const QString& pRight)
{
    return pLeft.compare(pRight, Qt::CaseInsensitive) == 0;
}

void CheckIBAN(const std::shared_ptr<IMandateData>& pMandate)
{
    // Only the length is checked, not the country or check digits.
    if (pMandate->GetDebitorIBAN().length() < cMinimumIBANLength)
        throw EArgumentException(QStringLiteral("Can not be an IBAN: ") +
                                 pMandate->GetDebitorIBAN());
}

bool ListContains(const QStringList& pList, const QString& pReference)
{
    return pList.contains(pReference, Qt::CaseInsensitive);
}

void ListRemove(QStringList& pList, const QString& pReference)
{
    // Removes every entry equal to pReference, ignoring letter case.
    pList.removeIf([&pReference](const QString& pItem) { return SameText(pItem, pReference); });
}

// Dates arrive from table cells and editors as serial numbers, dates or date-times.
TDateTime VariantToDateTime(const QVariant& pValue)
{
    switch (pValue.typeId())
    {
    case QMetaType::QDate:
        return QDateToDateTime(pValue.toDate());
    case QMetaType::QDateTime:
        return QDateTimeToDateTime(pValue.toDateTime());
    default:
        // Numbers are taken as serial date values. A value that cannot convert gives 0.
        return pValue.toDouble();
    }
}

std::shared_ptr<IMandateData> NewSmartMandate(const QString& pCreditorID, const QString& pIBAN,
                                              const QString& pReference, TMandateType pType,
                                              TDateTime pGrant, TDateTime pFirst, TDateTime pExpiry)
{
    auto mandate = std::make_shared<TSmartMandateData>();
    mandate->FillRawData(pCreditorID, pIBAN, pReference, pType, pGrant, pFirst, pExpiry);
    return mandate;
}

bool UsesSEPA3()
{
    // Decides between recurrent and first mandate types throughout the changes below.
    return TCurrentAccountFacts::CurrentAccountUsesPain00100103();
}
} // namespace

// A capacity of 0 is raised to 1.
TMandates::TMandates(std::size_t pCapacity) : fCapacity(std::max<std::size_t>(pCapacity, 1)) {}

// --- cache upkeep ---

void TMandates::CacheMandate(const std::shared_ptr<IMandateData>& pMandate)
{
    const QString reference = pMandate->GetReference();
    const auto cached = fMandateCache.find(reference);
    if (cached != fMandateCache.end())
    {
        // When a mandate's debtor changes, its reference moves from the old IBAN's list to the new
        // one.
        if (cached->second->GetDebitorIBAN() != pMandate->GetDebitorIBAN())
        {
            RemoveFromIBANCache(cached->second);
            AddToIBANCache(pMandate->GetDebitorIBAN(), reference);
        }
        // The key keeps its first spelling; the entry takes the new mandate.
        fMandateCache.erase(cached);
        fMandateCache.emplace(reference, pMandate);
        return;
    }
    // At capacity, both caches are emptied whole before the new entry is added.
    if (fMandateCache.size() >= fCapacity)
        EmptyCaches();
    fMandateCache.emplace(reference, pMandate);
    // The reference is appended only if that IBAN's list is already cached.
    AddToIBANCache(pMandate->GetDebitorIBAN(), reference);
}

void TMandates::AddToIBANCache(const QString& pIBAN, const QString& pReference)
{
    // Only the database's whole answer for a debtor is cached; a debtor not asked for yet is
    // left to the database, which may know references this store never saw.
    const auto entry = fIBANsForMandatesCache.find(pIBAN);
    if (entry != fIBANsForMandatesCache.end() && !ListContains(*entry, pReference))
        entry->append(pReference);
}

void TMandates::RemoveFromIBANCache(const std::shared_ptr<IMandateData>& pMandate)
{
    const auto entry = fIBANsForMandatesCache.find(pMandate->GetDebitorIBAN());
    if (entry == fIBANsForMandatesCache.end())
        return;
    // A list of zero or one entries is dropped whole, so the next lookup for that debtor goes to
    // the database.
    if (entry->size() < 2)
        fIBANsForMandatesCache.erase(entry);
    else
        ListRemove(*entry, pMandate->GetReference());
}

void TMandates::UncacheReference(const QString& pReference)
{
    const auto cached = fMandateCache.find(pReference);
    if (cached == fMandateCache.end())
    {
        // Not cached itself, it may still be listed for its debtor.
        for (QStringList& references : fIBANsForMandatesCache)
            ListRemove(references, pReference);
        return;
    }
    const std::shared_ptr<IMandateData> mandate = cached->second;
    fMandateCache.erase(cached);
    RemoveFromIBANCache(mandate);
}

void TMandates::DeleteCache()
{
    EmptyCaches();
    // The next miss reads the creditor's mandates in bulk again.
    fCachesWarm = false;
}

void TMandates::EmptyCaches()
{
    fMandateCache.clear();
    fIBANsForMandatesCache.clear();
}

void TMandates::WarmCaches()
{
    // Set first, so the bulk read runs once per DeleteCache even if it caches nothing.
    fCachesWarm = true;
    const QList<std::shared_ptr<IMandateData>> mandates =
        TStorageDB::GetInstance()->SelectMandates(qsizetype(fCapacity));
    // The database finds a debtor's IBAN in any letter case, so each spelling stored is given the
    // references of all spellings, in the order the lookup by IBAN lists them.
    QHash<QString, QStringList> referencesByIBAN;
    for (const std::shared_ptr<IMandateData>& mandate : mandates)
    {
        // What is cached already is kept: it is what a lookup would have answered anyway.
        if (fMandateCache.find(mandate->GetReference()) == fMandateCache.end())
            fMandateCache.emplace(mandate->GetReference(), mandate);
        if (!mandate->GetDebitorIBAN().isEmpty())
            referencesByIBAN[mandate->GetDebitorIBAN().toCaseFolded()].append(
                mandate->GetReference());
    }
    for (const std::shared_ptr<IMandateData>& mandate : mandates)
    {
        const QString& iban = mandate->GetDebitorIBAN();
        // Each exact spelling gets its group's list once. A list already cached for that spelling
        // is kept.
        if (!iban.isEmpty() && !fIBANsForMandatesCache.contains(iban))
            fIBANsForMandatesCache.insert(iban, referencesByIBAN.value(iban.toCaseFolded()));
    }
}

// --- lookups ---

bool TMandates::TryFindMandate(const QString& pIBAN, QString& pMandateReference)
{
    pMandateReference.clear();
    const auto cachedReference = [this, &pIBAN, &pMandateReference] {
        const auto cached = fIBANsForMandatesCache.constFind(pIBAN);
        // An empty cached list counts as a miss.
        if (cached == fIBANsForMandatesCache.constEnd() || cached->isEmpty())
            return false;
        pMandateReference = cached->first();
        return true;
    };
    if (cachedReference())
        return true;
    // Warms only once. After that, misses go straight to the database.
    if (!fCachesWarm)
    {
        WarmCaches();
        if (cachedReference())
            return true;
    }
    QStringList references;
    // A miss or an empty answer is not cached, so a later lookup asks the database again.
    if (!TStorageDB::GetInstance()->TryFindMandate(pIBAN, references) || references.isEmpty())
        return false;
    // Checks the IBAN cache's size. Reaching capacity empties both caches.
    if (std::size_t(fIBANsForMandatesCache.size()) >= fCapacity)
        EmptyCaches();
    fIBANsForMandatesCache.insert(pIBAN, references);
    // With several references for a debtor, the first one in the list is returned.
    pMandateReference = references.first();
    return true;
}

std::shared_ptr<IMandateData> TMandates::GetMandateByRef(const QString& pMandateRef)
{
    // A blank reference returns null without touching the caches or the database.
    if (pMandateRef.trimmed().isEmpty())
        return nullptr;
    const auto usableCached = [this, &pMandateRef]() -> std::shared_ptr<IMandateData> {
        const auto cached = fMandateCache.find(pMandateRef);
        if (cached == fMandateCache.end())
            return nullptr;
        // A cached mandate with errors is dropped and looked up again. Only the cache path checks
        // for errors.
        if (!cached->second->GetHasErrors())
            return cached->second;
        UncacheReference(pMandateRef);
        return nullptr;
    };
    if (auto mandate = usableCached())
        return mandate;
    if (!fCachesWarm)
    {
        WarmCaches();
        if (auto mandate = usableCached())
            return mandate;
    }
    std::shared_ptr<IMandateData> mandate = TStorageDB::GetInstance()->GetMandateByRef(pMandateRef);
    // A database hit is cached, and its reference is added to its IBAN's list only if that list is
    // cached.
    if (mandate)
        CacheMandate(mandate);
    return mandate;
}

bool TMandates::IsMultiMandate(const QString& pMandateRef)
{
    const auto mandate = GetMandateByRef(pMandateRef);
    // An unknown reference counts as not multi.
    return mandate && mandate->GetIsMulti();
}

// --- changes ---

void TMandates::DeleteMandate(const QString& pReference)
{
    // Uncaches first, so a following lookup cannot return the deleted mandate from the cache.
    UncacheReference(pReference);
    TStorageDB::GetInstance()->DeleteMandate(pReference);
}

void TMandates::InsertMandate(const std::shared_ptr<IMandateData>& pMandate)
{
    CheckIBAN(pMandate);
    // The reference lookup ignores letter case, so an existing "ABC" matches a new "abc" and only
    // its spelling is updated. Other fields are not changed.
    const auto existing = GetMandateByRef(pMandate->GetReference());
    if (existing)
    {
        UpdateCapitalizationOfExistingMandateReference(pMandate, existing);
        return;
    }
    TMessageManager::Write(QStringLiteral("Inserting Mandate ") + pMandate->ToString(), mlDebug);
    // Cached only when the database reports a successful insert.
    if (TStorageDB::GetInstance()->InsertMandate(pMandate))
        CacheMandate(pMandate);
}

void TMandates::UpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                              bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges)
{
    DoUpdateMandate(pMandate, pAllowCreditorAndDebitorChanges, pAllowMultiChanges, true);
}

void TMandates::DoUpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                                bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges,
                                bool pCheckCreditorAndDebitor)
{
    CheckIBAN(pMandate);
    const auto stored = GetMandateByRef(pMandate->GetReference());
    // An unknown reference is left alone, and nothing is written.
    if (!stored)
        return;
    // Creditor and IBAN are compared without regard to letter case.
    const bool partiesDiffer = !SameText(stored->GetCreditorID(), pMandate->GetCreditorID()) ||
                               !SameText(stored->GetDebitorIBAN(), pMandate->GetDebitorIBAN());
    // Both checks apply only when changes of multi use are not allowed.
    if (!pAllowMultiChanges)
    {
        if (pCheckCreditorAndDebitor && partiesDiffer)
            throw EMandatePredictableException(QStringLiteral(
                "Das Mandat ist bereits für einen anderen Creditor oder Debitor in Verwendung."));
        if (stored->GetIsMulti() != pMandate->GetIsMulti())
            throw EMandatePredictableException(QStringLiteral(
                "Mehrfachmandate können nicht in Einzelmandate umgewandelt werden."));
    }
    std::shared_ptr<IMandateData> written = pMandate;
    // When party changes are not allowed, the stored creditor and IBAN are kept, and reference,
    // type and dates are taken from the new mandate.
    if (!pAllowCreditorAndDebitorChanges && partiesDiffer)
    {
        auto kept = std::make_shared<TDullMandateData>();
        kept->SetCreditorID(stored->GetCreditorID());
        kept->SetDebitorIBAN(stored->GetDebitorIBAN());
        kept->SetReference(pMandate->GetReference());
        kept->SetMandateType(pMandate->GetMandateType());
        kept->SetGrantDate(pMandate->GetGrantDate());
        kept->SetFirstDate(pMandate->GetFirstDate());
        kept->SetExpiryDate(pMandate->GetExpiryDate());
        written = kept;
    }
    TStorageDB::GetInstance()->UpdateMandate(written);
    // Uncached under the stored spelling, so the next lookup reads the written row.
    UncacheReference(stored->GetReference());
}

void TMandates::InsertOrUpdateMandate(const std::shared_ptr<IMandateData>& pMandate,
                                      bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges)
{
    if (GetMandateByRef(pMandate->GetReference()))
        UpdateMandate(pMandate, pAllowCreditorAndDebitorChanges, pAllowMultiChanges);
    else
        InsertMandate(pMandate);
}

void TMandates::InsertOrUpdateMandate(const QString& pIBAN, const QString& pMandateReference,
                                      TDateTime pGrantDate, bool pMulti,
                                      bool pAllowCreditorAndDebitorChanges, bool pAllowMultiChanges)
{
    // Empty input is ignored without an error.
    if (pIBAN.isEmpty() || pMandateReference.isEmpty())
        return;
    const QString creditorID = TStorageOptions::Get()->GetCurrentCreditorID();
    const auto stored = GetMandateByRef(pMandateReference);
    if (!stored)
    {
        // Single use gives one-off. Multi use gives recurrent when SEPA3 is used, otherwise first.
        const TMandateType type = !pMulti ? mtOneOff : UsesSEPA3() ? mtRecurrent : mtFirst;
        InsertMandate(NewSmartMandate(creditorID, pIBAN, pMandateReference, type, pGrantDate,
                                      NoDateTime, NoDateTime));
        return;
    }
    TMandateType type = mtOneOff;
    // Under SEPA3, multi use is always recurrent. Otherwise a stored first or recurrent type is
    // kept, and a stored one-off becomes first.
    if (pMulti)
        type = UsesSEPA3()                            ? mtRecurrent
               : stored->GetMandateType() != mtOneOff ? stored->GetMandateType()
                                                      : mtFirst;
    // The creditor comes from the storage options, and the first and expiry dates from the stored
    // mandate.
    UpdateMandate(NewSmartMandate(creditorID, pIBAN, pMandateReference, type, pGrantDate,
                                  stored->GetFirstDate(), stored->GetExpiryDate()),
                  pAllowCreditorAndDebitorChanges, pAllowMultiChanges);
}

void TMandates::UpdateCapitalizationOfExistingMandateReference(
    const std::shared_ptr<IMandateData>& pMandateWithNewReference,
    const std::shared_ptr<IMandateData>& pExistingMandate)
{
    const QString newReference = pMandateWithNewReference->GetReference();
    const QString oldReference = pExistingMandate->GetReference();
    // Proceeds only when the references differ in letter case alone. "abc" against "ABC" goes on;
    // "abc" against "abc" or "abd" returns.
    if (!SameText(newReference, oldReference) || newReference == oldReference)
        return;
    auto renamed = std::make_shared<TDullMandateData>();
    renamed->SetCreditorID(pExistingMandate->GetCreditorID());
    renamed->SetDebitorIBAN(pExistingMandate->GetDebitorIBAN());
    renamed->SetReference(newReference);
    renamed->SetMandateType(pExistingMandate->GetMandateType());
    renamed->SetGrantDate(pExistingMandate->GetGrantDate());
    renamed->SetFirstDate(pExistingMandate->GetFirstDate());
    renamed->SetExpiryDate(pExistingMandate->GetExpiryDate());
    // Creditor and IBAN are copied from the existing mandate, so the party check finds no
    // difference.
    UpdateMandate(renamed, false, false);
}

void TMandates::ModifyMandate(const QString& pMandateReference, const QString& pField,
                              const QVariant& pValue, bool pForce)
{
    const bool isReference = pField == QLatin1String("mandate_ref");
    // If the new reference already exists, in any letter case, nothing changes.
    if (isReference && GetMandateByRef(pValue.toString()))
        return;
    const auto stored = GetMandateByRef(pMandateReference);
    if (!stored)
        return;
    // Switching between single and multi use needs pForce.
    if (pField == QLatin1String("multi") && !pForce && pValue.toBool() != stored->GetIsMulti())
        throw EMandatePredictableException(
            QStringLiteral("Mehrfachmandate können nicht in Einzelmandate umgewandelt werden."));

    QString creditorID = stored->GetCreditorID();
    QString iban = stored->GetDebitorIBAN();
    QString reference = stored->GetReference();
    TMandateType type = stored->GetMandateType();
    TDateTime grant = stored->GetGrantDate();
    TDateTime first = stored->GetFirstDate();
    TDateTime expiry = stored->GetExpiryDate();

    if (pField == QLatin1String("creditor_id"))
        creditorID = pValue.toString();
    else if (pField == QLatin1String("iban"))
        iban = pValue.toString();
    else if (isReference)
        reference = pValue.toString();
    else if (pField == QLatin1String("grant_date"))
        grant = VariantToDateTime(pValue);
    else if (pField == QLatin1String("expiry_date"))
        expiry = VariantToDateTime(pValue);
    else if (pField == QLatin1String("frst_date"))
    {
        first = VariantToDateTime(pValue);
        // Clearing the first date turns a recurrent mandate back into first, which is refused
        // under SEPA3.
        if (first == 0 && type == mtRecurrent)
        {
            if (UsesSEPA3())
                throw Exception(
                    QStringLiteral("This should never happen: RCUR mandates should not be changed "
                                   "to FRST with SEPA standard version 3.0."));
            type = mtFirst;
        }
        else if (first > 0 && type == mtFirst)
            type = mtRecurrent;
    }
    else if (pField == QLatin1String("multi"))
    {
        if (!pValue.toBool())
            type = mtOneOff;
        else
        {
            // A first date at the zero serial value counts as never used.
            const bool neverUsed = DateTimeToQDate(stored->GetFirstDate()).year() == 1899;
            type = neverUsed && !UsesSEPA3() ? mtFirst : mtRecurrent;
        }
    }

    const auto changed = NewSmartMandate(creditorID, iban, reference, type, grant, first, expiry);
    if (isReference)
    {
        // The old row is deleted only if exactly one booking uses it. Otherwise it stays beside
        // the new one.
        if (TStorageDB::GetInstance()->NumberOfBookingsPerMandate(pMandateReference) == 1)
            DeleteMandate(pMandateReference);
        InsertMandate(changed);
        return;
    }
    // The caller asked for this very field to change, so a new creditor or debtor is no
    // conflict; single and multi use still need pForce.
    DoUpdateMandate(changed, true, pForce, false);
}
