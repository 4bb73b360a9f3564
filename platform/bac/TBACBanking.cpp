/*
 * Carries out the banking component's main object and its contact list. Contact lookups reload the
 * contact store on each call and match country code, bank code and user ID. Synchronisation and
 * saving are left to TBACContact. The wizard and the contact panel are passed on to whichever user
 * interface is installed.
 */
#include "platform/bac/TBACBanking.h"

#include "core/paths/TPath.h"
#include "platform/bac/BACError.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/TBACSegment.h"

std::shared_ptr<TBACBanking> TBACBanking::Create()
{
    return std::make_shared<TBACBanking>();
}

std::shared_ptr<IBACSegment3> TBACBanking::CreateTransactionSegment(const QString& pSegmentType,
                                                                    int pVersion)
{
    // Accepts exactly five characters beginning with "HK", after trimming and uppercasing. For
    // example, " hkccs " becomes "HKCCS".
    const QString type = pSegmentType.trimmed().toUpper();
    if (type.size() != 5 || !type.startsWith(QLatin1String("HK")))
        RaiseBACError(QStringLiteral("Unbekannter Geschäftsvorfall \"%1\".").arg(pSegmentType));
    return TBACSegment::Create(type, pVersion);
}

QString TBACBanking::GetSetting(const QString& pName) const
{
    // Only "InstallDir" is known, compared without regard to case. Any other name raises.
    if (pName.compare(QLatin1String("InstallDir"), Qt::CaseInsensitive) == 0)
        return TPath::GetExecutingModuleDir();
    RaiseBACError(QStringLiteral("Unbekannte Einstellung \"%1\".").arg(pName));
}

void TBACBanking::RunContactsPanel()
{
    GetBACUserInterface()->RunContactsPanel();
}

std::shared_ptr<IBACCustomer4> TBACBanking::RunNewContactWizard(const QString& pBankCode)
{
    auto contact = GetBACUserInterface()->RunNewContactWizard(pBankCode);
    // A cancel, which arrives as an empty pointer, is turned into the component's error.
    if (!contact)
        RaiseBACError(QStringLiteral("Der Assistent wurde abgebrochen."));
    return contact;
}

bool TBACBanking::SynchronizeContact(const std::shared_ptr<IBACCustomer4>& pContact)
{
    const auto contact = std::dynamic_pointer_cast<TBACContact>(pContact);
    // Any other contact implementation is not synchronised and reports false.
    if (!contact)
        return false;
    bool failed = false;
    contact->Synchronize(0, failed);
    // The contact is written to the store only after a synchronisation that succeeded.
    if (!failed)
        contact->Save();
    return !failed;
}

int TBACBanking::FindContact(int pCountryCode, const QString& pBankCode,
                             const QString& pUserID) const
{
    // Each call reads the file again. The returned index refers to the stored order at that
    // moment.
    const auto contacts = TBACContactStore::Load();
    for (int i = 0; i < contacts.size(); ++i)
    {
        const auto& contact = contacts.at(i);
        // The country code is compared as decimal text (280 matches "280"). Bank code and user ID
        // must match exactly, including case.
        if (contact->GetProperty(QStringLiteral("CountryCode")) == QString::number(pCountryCode) &&
            contact->BankCode() == pBankCode && contact->UserID() == pUserID)
            return i;
    }
    return -1;
}

void TBACBanking::RemoveContact(int pCountryCode, const QString& pBankCode, const QString& pUserID)
{
    const int index = FindContact(pCountryCode, pBankCode, pUserID);
    if (index >= 0)
        TBACContactStore::Load().at(index)->Delete();
}

std::shared_ptr<TBACContacts> TBACContacts::Create()
{
    return std::make_shared<TBACContacts>();
}

void TBACContacts::Load(int /*pReserved*/)
{
    // Replaces the snapshot. Later changes to the store are not seen until Load runs again.
    fContacts.clear();
    for (const auto& contact : TBACContactStore::Load())
        fContacts << contact;
}

std::shared_ptr<IBACCustomer4> TBACContacts::Item(int pIndex) const
{
    if (pIndex < 0 || pIndex >= fContacts.size())
        RaiseBACError(QStringLiteral("Kein Kontakt an Position %1.").arg(pIndex));
    return fContacts.at(pIndex);
}
