#include "payments/records/TSmartAccountData.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/Format.h"
#include "payments/records/ICountryData.h"
#include "payments/records/TCurrentAccountFacts.h"
#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"

namespace
{
const QString& UnknownBankName()
{
    static const QString name = QStringLiteral("Unbekanntes Kreditinstitut");
    return name;
}

const QString& BICDerivationOffName()
{
    static const QString name = QStringLiteral("Bestimmung des BIC durch Einstellung deaktiviert");
    return name;
}

// Asked several times per account; compared in place, which costs a tenth of the general
// comparison.
bool StartsWithDE(const QString& pIBAN)
{
    return pIBAN.size() >= 2 && pIBAN.at(0) == u'D' && pIBAN.at(1) == u'E';
}

} // namespace

TSmartAccountData::TSmartAccountData()
{
    Reset();
}

void TSmartAccountData::Reset()
{
    TAccountData::Reset();
    fIsIBAN = false;
    fIsBIC = false;
    fIsKTO = false;
    fIsBLZ = false;
    fIsPAN = false;
}

bool TSmartAccountData::TakeIBAN(const QString& pText)
{
    if (pText.isEmpty())
        return false;
    QString value;
    if (!NormalizeIBAN(pText, value))
        return false;
    fIsIBAN = true;
    fIBAN = value;
    return true;
}

bool TSmartAccountData::TakeKTO(const QString& pText)
{
    if (pText.isEmpty())
        return false;
    QString value;
    if (!NormalizeKTO(pText, value))
        return false;
    fIsKTO = true;
    fKTO = value;
    return true;
}

bool TSmartAccountData::TakeBIC(const QString& pText)
{
    if (pText.isEmpty())
        return false;
    QString value;
    if (!NormalizeBIC(pText, value))
        return false;
    fIsBIC = true;
    fBIC = value;
    return true;
}

bool TSmartAccountData::TakeBLZ(const QString& pText)
{
    if (pText.isEmpty())
        return false;
    QString value;
    if (!NormalizeBLZ(pText, value))
        return false;
    fIsBLZ = true;
    fBLZ = value;
    return true;
}

bool TSmartAccountData::TakePAN(const QString& pText)
{
    if (pText.isEmpty())
        return false;
    QString value;
    if (!NormalizePAN(pText, value))
        return false;
    fIsPAN = true;
    fPAN = value;
    return true;
}

void TSmartAccountData::FillRawData(const QString& pAccountNumber, const QString& pBankIdentifier,
                                    const QString& pName, bool pUseSepaName, bool pCheckForPAN)
{
    Reset();
    ClearErrors();
    // One directory for the whole fill; asking for it is not free, and a fill asks often.
    fDirectory = TBankData::GetInstance().get();

    // A ten-digit text is a valid account number and never an IBAN; a text may still count as
    // two kinds, and the derivations below sort that out.
    TakeIBAN(pAccountNumber);
    TakeKTO(pAccountNumber);
    TakeBIC(pBankIdentifier);
    TakeBLZ(pBankIdentifier);
    if (pCheckForPAN && TakePAN(pBankIdentifier))
        ResolvePAN();

    fRawDataWasSEPA = fIsIBAN || fIsBIC || LooksLikeIBAN(fIBAN);
    fRawDataWasDTA = fIsKTO || fIsBLZ;

    if (fRawDataWasSEPA)
    {
        DeriveFromIBAN();
        if (!fIsBIC && pBankIdentifier.isEmpty())
            DeriveBICFromBLZ();
        if (fIsIBAN && !fIsBIC && fIsBLZ)
            DeriveBICFromBLZ();
        if (!fIsIBAN && fIsKTO)
        {
            if (fIsBLZ)
            {
                DeriveIBAN();
            }
            else if (fIsBIC)
            {
                DeriveBLZFromBIC();
                DeriveIBAN();
            }
        }
    }
    else
    {
        DeriveIBAN();
    }

    SetBankName();

    const bool nameFits =
        pUseSepaName ? NormalizeText(pName, 70, fName) : NormalizeDTAText(pName, fName);

    EmptyUnknownGermanBank();

    // Every stored value came through its normaliser or was emptied, so a value is valid exactly
    // when it is set; checking again would ask the directory once more for the IBAN.
    fIsIBAN = !fIBAN.isEmpty();
    fIsKTO = !fKTO.isEmpty();
    fIsBIC = !fBIC.isEmpty();
    fIsBLZ = !fBLZ.isEmpty();
    Q_ASSERT(fIsKTO == IsValidKTO(fKTO) && fIsBIC == IsValidBIC(fBIC) &&
             fIsBLZ == IsValidBLZ(fBLZ));
    // A SEPA payment needs no BIC of its own here; whether the bank needs one is a fault below.
    fIsValidSEPA = fIsIBAN;
    fIsValidDTA = fIsKTO && fIsBLZ;

    AddFaults(pAccountNumber, pBankIdentifier, pName, nameFits);
    fDirectory = nullptr;
    fBLZEntry.reset();
    fBICEntry.reset();
}

std::shared_ptr<IBankInfoOnline> TSmartAccountData::EntryForBLZ(const QString& pBLZ)
{
    if (!fBLZEntry || pBLZ != fBLZEntry->BLZ())
        fBLZEntry = fDirectory->GetInfomationForBLZ(pBLZ);
    return fBLZEntry;
}

std::shared_ptr<IBankInfoOnline> TSmartAccountData::EntryForBIC(const QString& pBIC)
{
    if (!fBICEntry || pBIC != fBICEntry->BIC())
        fBICEntry = fDirectory->GetInfomationForBIC(pBIC);
    return fBICEntry;
}

void TSmartAccountData::ResolvePAN()
{
    fBIC.clear();
    fBLZ.clear();
    QString bankName;
    fDirectory->GetBankDataForPAN(fPAN, fBLZ, fBIC, bankName);
    try
    {
        fBIC = ConvertBIC(fBIC);
        fBLZ = ConvertBLZ(fBLZ);
        // The card's bank counts as given for the kind of account number that was typed.
        fIsBIC = fIsIBAN;
        fIsBLZ = fIsKTO;
    }
    catch (const EConvertError&)
    {
        fBIC.clear();
        fBLZ.clear();
        fIsBIC = false;
        fIsBLZ = false;
    }
}

void TSmartAccountData::DeriveFromIBAN()
{
    IBankingBridge& bridge = *GetBankingBridge();
    // A foreign IBAN gives empty texts, which change nothing.
    TakeKTO(bridge.GenerateKTO(fIBAN));
    TakeBLZ(bridge.GenerateBLZ(fIBAN));
}

void TSmartAccountData::DeriveIBAN()
{
    if (fIsKTO && fIsBLZ)
        TakeIBAN(fDirectory->GenerateIBAN(QStringLiteral("DE"), fBLZ, fKTO, {}, {}));
    // A BIC the user gave stays: the directory's BIC of the bank code may be another branch's.
    if (fIsBLZ && !fIsBIC)
        TakeBIC(EntryForBLZ(fBLZ)->BIC());
}

void TSmartAccountData::DeriveBICFromBLZ()
{
    if (TCurrentAccountFacts::BICCanBeOmitted() && !TCurrentAccountFacts::ResolveBICFromBLZ())
    {
        fBankName = BICDerivationOffName();
        return;
    }
    const QString blz = fBLZ.trimmed();
    if (!blz.isEmpty())
        TakeBIC(EntryForBLZ(blz)->BIC());
}

void TSmartAccountData::DeriveBLZFromBIC()
{
    if (!fBIC.isEmpty())
        TakeBLZ(EntryForBIC(fBIC)->BLZ());
}

void TSmartAccountData::SetBankName()
{
    // A stored IBAN is a valid one (it came through its normaliser).
    if (fRawDataWasSEPA && !fIBAN.isEmpty() && !StartsWithDE(fIBAN))
    {
        SetDefaultBankName();
        SetInternationalBankName();
        return;
    }
    SetDefaultBankName();
    std::shared_ptr<IBankInfoOnline> entry;
    if (fRawDataWasSEPA && !fBIC.isEmpty())
        entry = EntryForBIC(fBIC);
    else if (fRawDataWasDTA && !fBLZ.isEmpty())
        entry = EntryForBLZ(fBLZ);
    // An unknown code keeps "Unbekanntes Kreditinstitut" rather than an empty name, so that an
    // account needing a BIC reports the unknown bank instead of passing with no name at all.
    if (entry && !entry->Name().isEmpty())
        fBankName = entry->Name();
}

void TSmartAccountData::SetDefaultBankName()
{
    // Texts of other lengths never match ignoring case, and a bank's name rarely has this one's.
    if (fBankName.size() != BICDerivationOffName().size() ||
        fBankName.compare(BICDerivationOffName(), Qt::CaseInsensitive) != 0)
    {
        fBankName = UnknownBankName();
        return;
    }
    // Without a BIC the bank is named from the bank code in the IBAN; failing that, the text says
    // why there is no BIC.
    try
    {
        const QString name = EntryForBLZ(GetBankingBridge()->GenerateBLZ(fIBAN))->Name();
        if (!name.isEmpty())
            fBankName = name;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TSmartAccountData.SetDefaultBankName: ") +
                                          TMessageManager::ExceptionMessage(e));
    }
}

void TSmartAccountData::SetInternationalBankName()
{
    if (StartsWithDE(fIBAN))
        throw EInvalidOpException(QStringLiteral(
            "This method is only for international IBANs. This should never happen."));
    const std::shared_ptr<const TCountryTable> countries = BuildCountryTable();
    const auto country = countries->constFind(fIBAN.left(2));
    if (country != countries->constEnd())
        fBankName =
            Format(QStringLiteral("Internationales Kreditinstitut (%s)"), {(*country)->GetName()});
}

void TSmartAccountData::EmptyUnknownGermanBank()
{
    if (fBLZ.isEmpty() || !StartsWithDE(fIBAN) || !EntryForBLZ(fBLZ)->BIC().isEmpty())
        return;
    // Kept marked below, with its fault, from the text the user gave.
    if (fIBAN.size() >= 12 && fIBAN.mid(4, 8) == fBLZ)
        fIBAN.clear();
    fBLZ.clear();
}

void TSmartAccountData::AddFaults(const QString& pAccountNumber, const QString& pBankIdentifier,
                                  const QString& pName, bool pNameFits)
{
    // A name of letters the bank formats cannot carry becomes empty: no name, not a blank one.
    if (pName.isEmpty() || fName.isEmpty())
        AddError(deName);
    else if (!pNameFits)
        AddError(deNameAltered);

    const bool hasCurrentAccount = TCurrentAccountFacts::HasCurrentAccount();
    const bool bicMayBeMissing = TCurrentAccountFacts::BICCanBeOmitted() && fBIC.isEmpty();

    if (hasCurrentAccount && !fIBAN.isEmpty() &&
        QStringView(fIBAN).left(2) != QStringView(fBIC).mid(4, 2) &&
        !bicMayBeMissing)
        AddError(deBIC);

    if (StartsWithDE(fIBAN) && hasCurrentAccount && !bicMayBeMissing)
    {
        // The bridge may offer the right BIC in its argument; the user's BIC is not replaced.
        QString bic = fBIC;
        if (!GetBankingBridge()->EnsureBICforIBAN(fIBAN, bic) &&
            !EntryForBIC(fBIC)->BIC().isEmpty())
            AddError(deIBANBICMismatch);
    }

    if (TCurrentAccountFacts::BICRequired() && fBankName == UnknownBankName())
        AddError(deBankUnknown);

    CrippleInvalidInput(pAccountNumber, pBankIdentifier);

    if (fName.isEmpty() && fKTO.isEmpty() && fBLZ.isEmpty() && fIBAN.isEmpty() && fBIC.isEmpty())
        AddError(deEmpty);
}

void TSmartAccountData::CrippleInvalidInput(const QString& pAccountNumber,
                                            const QString& pBankIdentifier)
{
    // A foreign IBAN needs no German account number or bank code.
    const bool nationalNeeded = fIBAN.isEmpty() || (fIsIBAN && StartsWithDE(fIBAN));
    if (!fIsKTO && nationalNeeded)
    {
        AddError(deKTO);
        fKTO = CrippleValue(pAccountNumber, 10);
    }
    if (!fIsBLZ && nationalNeeded)
    {
        AddError(deBLZ);
        fBLZ = CrippleValue(pBankIdentifier, 8);
    }
    if (!fIsIBAN)
    {
        AddError(deIBAN);
        fIBAN = CrippleValue(pAccountNumber, 34);
        if (!pAccountNumber.isEmpty())
            TCommonMessageManager::WriteDebug(
                QStringLiteral("deIBAN error was added in TSmartAccountData.CrippleInvalidInput. "
                               "pAccountNumber=") +
                pAccountNumber + QStringLiteral(" - fIBAN=") + fIBAN);
    }
    if (!fIsBIC && TCurrentAccountFacts::HasCurrentAccount() &&
        !(TCurrentAccountFacts::BICCanBeOmitted() && fBIC.isEmpty()))
    {
        AddError(deBIC);
        fBIC = CrippleValue(pBankIdentifier, 11);
    }
}
