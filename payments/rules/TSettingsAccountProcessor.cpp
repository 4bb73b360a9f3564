/*
 * Checks an own account's settings and settles its online banking. DoProcess checks the national
 * form (KTO, BLZ) and the SEPA form (IBAN, BIC), each in its own TSmartAccountData, and copies the
 * input into fPreOutput. HandleOnlineBanking and then CorrectSEPAVersionAndDebitType edit
 * fPreOutput in place before it is revalidated and published as fOutput. Errors from every check
 * are gathered on the processor and then pruned, so the order of the adds and removals decides
 * what the caller sees. fPreOutput must be assigned before either helper or LogState runs, since
 * all three read it.
 */
#include "payments/rules/TSettingsAccountProcessor.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/rules/IBankingBridge.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACCustomer4.h"

namespace
{
QString Prefix()
{
    return QStringLiteral("TSettingsAccountProcessor.HandleOnlineBanking ");
}

void Debug(const QString& pText)
{
    TCommonMessageManager::WriteDebug(Prefix() + pText);
}

QString BoolText(bool pValue)
{
    return pValue ? QStringLiteral("True") : QStringLiteral("False");
}

QString AccountText(const QString& pIBAN, const QString& pBIC, const QString& pKTO,
                    const QString& pBLZ)
{
    return QStringLiteral("IBAN: %1\r\nBIC: %2\r\nKto.-Nr.: %3\r\nBLZ: %4")
        .arg(pIBAN, pBIC, pKTO, pBLZ);
}
} // namespace

// Created on first use and reused after that; each FillRawData call refills the same object.
std::shared_ptr<ISmartAccountData> TSettingsAccountProcessor::GetSmartAccount()
{
    if (!fSmartAccount)
        fSmartAccount = std::make_shared<TSmartAccountData>();
    return fSmartAccount;
}

void TSettingsAccountProcessor::DoProcess()
{
    const auto& input = *fInput;
    auto national = std::make_shared<TSmartAccountData>();
    // Its errors stay on national so that the pruning at the end can ask which form reported each
    // one.
    national->FillRawData(input.GetKTO(), input.GetBLZ(), input.GetName(), false, false);
    AddErrors(national->GetErrors());
    // In IBAN mode a deNameAltered from the national form does not count, but the SEPA check below
    // can add it again.
    if (input.GetConvertToIBAN())
        RemoveError(deNameAltered);

    auto sepa = std::make_shared<TSmartAccountData>();
    sepa->FillRawData(input.GetIBAN(), input.GetBIC(), input.GetName(), true, false);
    AddErrors(sepa->GetErrors());
    // In national mode deNameAltered stands only when the national form reported it too, not when
    // only the SEPA form did.
    if (!input.GetConvertToIBAN() && sepa->GetErrors().Contains(deNameAltered) &&
        !national->GetErrors().Contains(deNameAltered))
        RemoveError(deNameAltered);

    // Creditor data is checked for any debit type above 1, and whenever a creditor ID is entered,
    // even with type 0 or 1.
    if (input.GetDebitType() > 1 || !input.GetCreditorID().isEmpty())
    {
        auto creditor = std::make_shared<TSmartCreditorAccountData>();
        creditor->FillRawData(input.GetIBAN(), input.GetBIC(), input.GetDebitType(),
                              input.GetCreditorID(), input.GetName(), true);
        AddErrors(creditor->GetErrors());
    }

    auto preOutput = std::make_shared<TDullSettingsaccountData>();
    preOutput->AssignWithDBInfo(fInput);
    fPreOutput = preOutput;

    // This runs before the version check, so a reset made there for an unsupported version is the
    // last word on the online-banking fields.
    HandleOnlineBanking();
    CorrectSEPAVersionAndDebitType();

    // Revalidated after both helpers, so the errors added next describe the corrected values
    // rather than the input.
    fPreOutput->Revalidate();
    AddErrors(preOutput->GetErrors());
    AddChangeNotices(input.GetErrors());

    // A fault of one form stands only when that form has it.
    if (!sepa->GetErrors().Contains(deIBAN))
        RemoveError(deIBAN);
    if (!sepa->GetErrors().Contains(deBIC))
        RemoveError(deBIC);
    if (!national->GetErrors().Contains(deKTO))
        RemoveError(deKTO);
    if (!national->GetErrors().Contains(deBLZ))
        RemoveError(deBLZ);
    fOutput = preOutput;
}

// Leaves the type at 0, which HandleOnlineBanking treats as nothing more to do for oeReset and
// oeExisting.
void TSettingsAccountProcessor::ResetOnlineBanking()
{
    fPreOutput->SetHBCIUserID(QString());
    fPreOutput->SetHBCIType(0);
    fPreOutput->HBCIReset();
}

void TSettingsAccountProcessor::LogState(const QString& pWhen) const
{
    const auto& settings = *fSettings;
    Debug(pWhen + QStringLiteral(" OnlineBankingEnsurance=%1 AbortOnErrors=%2 "
                                 "AutoCorrectAccountDataUI=%3 SyncIfNeededUI=%4 CanProcess=%5 "
                                 "HBCIType=%6 HBCIUserID=%7")
                      .arg(int(settings.GetOnlineBankingEnsurance()))
                      .arg(BoolText(settings.GetAbortOnErrors()),
                           BoolText(settings.GetAutoCorrectAccountDataUI()),
                           BoolText(settings.GetSyncIfNeededUI()), BoolText(GetCanProcess()))
                      .arg(fPreOutput->GetHBCIType())
                      .arg(fPreOutput->GetHBCIUserID()));
}

// Ensures a contact and an account for fPreOutput as the ensurance setting asks, and resets online
// banking wherever no account is found.
void TSettingsAccountProcessor::HandleOnlineBanking()
{
    const TOnlineBankingEnsurance ensurance = fSettings->GetOnlineBankingEnsurance();
    LogState(QStringLiteral("before"));
    if (ensurance == oeReset)
    {
        ResetOnlineBanking();
        LogState(QStringLiteral("after reset"));
    }
    // oeReset always stops here, because the reset has just set the type to 0. oeExisting stops
    // here only for an account that had no online banking.
    if ((ensurance == oeReset || ensurance == oeExisting) && fPreOutput->GetHBCIType() == 0)
        return;
    if (!GetCanProcess())
        return;

    const auto bridge = GetBankingBridge();
    bool createdHere = false;
    // Without a contact, only oeCreatePINTAN and oeWizardUI can supply one; oeExisting leaves
    // newContact empty, so online banking is reset.
    if (!fPreOutput->GetHBCIContact())
    {
        std::shared_ptr<IBACCustomer4> newContact;
        switch (ensurance)
        {
        case oeCreatePINTAN:
            // Any type but 1 throws. Type 1 with no user ID creates nothing and reaches the reset
            // below.
            if (fPreOutput->GetHBCIType() != 1)
                throw EInvalidOpException(QStringLiteral("Can only create for PIN/TAN, not for ") +
                                          QString::number(fPreOutput->GetHBCIType()));
            if (!fPreOutput->GetHBCIUserID().isEmpty())
                newContact = bridge->CreateContact(fPreOutput->GetBLZ(), fPreOutput->GetHBCIUserID(),
                                                   fPreOutput->GetAccountName(),
                                                   fPreOutput->GetKTO(), 1, true);
            break;
        case oeWizardUI:
            // The wizard starts with the account's bank code filled in.
            newContact = bridge->RunNewContactWizard(fPreOutput->GetBLZ());
            break;
        case oeReset:
        case oeExisting:
            break;
        }
        if (!newContact)
        {
            ResetOnlineBanking();
            Debug(QStringLiteral("lNewContact not assigned. Online Banking reset"));
            return;
        }
        fPreOutput->SetHBCIContact(newContact);
        // A new contact drops any account kept from before, so it is looked up again below, and
        // createdHere lets a failed lookup delete the contact.
        fPreOutput->SetHBCIAccount(nullptr);
        createdHere = true;
    }

    auto contact = fPreOutput->GetHBCIContact();
    Debug(QStringLiteral("lCustomer created:"));
    // The contact overrides the entered user ID and type; any SecurityMediaType other than "4"
    // gives type 2.
    fPreOutput->SetHBCIUserID(contact->GetProperty(QStringLiteral("UserID")));
    fPreOutput->SetHBCIType(
        contact->GetProperty(QStringLiteral("SecurityMediaType")) == QLatin1String("4") ? 1 : 2);

    // The property is read afresh on each call, so the second check sees the state after
    // synchronisation.
    const auto needsSync = [&] {
        return contact->GetProperty(QStringLiteral("NeedSynchronisation")) == QLatin1String("1");
    };
    if (needsSync())
    {
        Debug(QStringLiteral("lCustomer.NeedSynchronisation= True"));
        // No synchronising after the wizard. The contact is assigned again after HBCIReset, so it
        // stays on fPreOutput whatever the reset clears.
        if (fSettings->GetSyncIfNeededUI() && ensurance != oeWizardUI)
        {
            bridge->SynchronizeCustomer(contact);
            fPreOutput->HBCIReset();
            fPreOutput->SetHBCIContact(contact);
        }
        // Still unsynchronised: the method returns with the contact and type set, no account
        // looked up, and no reset.
        if (needsSync())
        {
            Debug(QStringLiteral("lCustomer still needs synchronisation. Exit."));
            return;
        }
    }

    auto account = fPreOutput->GetHBCIAccount();
    if (!account)
    {
        // A bank that holds whichever account its customer names has it from now on.
        account = bridge->OpenContactAccount(contact, fPreOutput->GetIBAN(), fPreOutput->GetBIC(),
                                             fPreOutput->GetKTO(), fPreOutput->GetBLZ());
        if (account)
            fPreOutput->SetHBCIAccount(account);
    }
    if (!account)
    {
        if (fSettings->GetAutoCorrectAccountDataUI() || fSettings->GetSyncIfNeededUI() ||
            ensurance == oeWizardUI)
            TDialog::ShowError(
                QStringLiteral("Unter den verwendeten Zugangsdaten für das Online-Banking "
                               "existiert kein Konto mit den von Ihnen angegebenen Kontodaten.\r\n"
                               "Bitte überprüfen Sie die eingegebene Benutzerkennung und Ihre "
                               "Kontonummer und Bankleitzahl bzw. IBAN und BIC."),
                dtError, TQuorDialogButtons{dbClose}, drClose);
        // Only a contact made in this call is deleted; a contact that fPreOutput already had is
        // kept.
        if (createdHere)
        {
            Debug(QStringLiteral("fPreOutput.HBCIAccount not assigned. Delete new contact."));
            bridge->DeleteContact(contact);
        }
        ResetOnlineBanking();
        return;
    }
    if (!fSettings->GetAutoCorrectAccountDataUI())
        return;
    const QString iban = account->IBAN();
    const QString bic = account->BIC();
    const QString kto = account->AccountNumber();
    const QString blz = account->BankCode();
    if (iban == fPreOutput->GetIBAN() && bic == fPreOutput->GetBIC() &&
        kto == fPreOutput->GetKTO() && blz == fPreOutput->GetBLZ())
        return;
    // If the bank leaves any of the four values empty, nothing is offered and the entered data
    // stays.
    if (iban.isEmpty() || bic.isEmpty() || kto.isEmpty() || blz.isEmpty())
        return;
    const TModalResult choice = TDialog::ShowTaskDialog(
        QStringLiteral("Ihre Angaben zu den Kontodaten unterscheiden sich von den von der Bank "
                       "mitgeteilten. Bitte wählen Sie, welche Daten übernommen werden sollen."),
        QStringLiteral("Unterschiede zwischen Ihren und Bank-Angaben"), QStringLiteral("Remitra"),
        diInformation, TQuorDialogButtons{},
        {QStringLiteral("Bank-Angaben übernehmen (empfohlen)"),
         QStringLiteral("Ihre Angaben beibehalten")},
        {AccountText(iban, bic, kto, blz),
         AccountText(fPreOutput->GetIBAN(), fPreOutput->GetBIC(), fPreOutput->GetKTO(),
                     fPreOutput->GetBLZ())},
        0);
    // Only the answer 100 takes over the bank's data; any other answer keeps the entered values.
    if (choice != 100)
        return;
    fPreOutput->SetIBAN(iban);
    fPreOutput->SetBIC(bic);
    fPreOutput->SetKTO(kto);
    fPreOutput->SetBLZ(blz);
    // The bank name is derived from the bank's IBAN and BIC. An empty name is passed because only
    // the bank name is read back.
    const auto smart = GetSmartAccount();
    smart->FillRawData(iban, bic, QString(), true, false);
    fPreOutput->SetBankName(smart->GetBankName());
}

// Versions 4 to 7 are folded to 0 to 3 and always written back folded. Example: a stored 6 becomes
// 2. If only 1 and 7 are supported, neither 2 nor 6 is there, so the search tries 3, finds 7 (3 +
// 4) and picks 3.
void TSettingsAccountProcessor::CorrectSEPAVersionAndDebitType()
{
    const int original = fPreOutput->GetPAINVersion();
    int version = original;
    if (version >= 4 && version <= 7)
        version -= 4;
    const TSEPAStandards supported = fPreOutput->GetSupportedPAINVersions();
    const auto has = [&](int pBit) { return supported.Contains(TSEPAStandard(pBit)); };
    if (!has(version) && !has(original))
    {
        int chosen = -1;
        // Takes the highest version supported in either form and skips the version already
        // rejected.
        for (int candidate = 3; candidate >= 0 && chosen < 0; --candidate)
            if (version != candidate && (has(candidate) || has(candidate + 4)))
                chosen = candidate;
        // When no version is supported at all, online banking is reset and the version falls back
        // to 3 or 2 by the global SEPA3 option.
        if (chosen < 0)
        {
            ResetOnlineBanking();
            chosen = TGlobalOptions::GetInstance()->SEPA3Enabled() ? 3 : 2;
            AddError(deOnlineBankingNotSupported);
        }
        version = chosen;
    }
    fPreOutput->SetPAINVersion(TSEPAStandard(version));

    if (version != 2 && fPreOutput->GetDebitType() == 4)
    {
        if (fSettings->GetAutoCorrectDebitType())
        {
            fPreOutput->SetDebitType(2);
            AddError(deBankUnsupportedSEPAVersionAltered);
        }
        else
            AddError(deUnsupportedSEPAVersionForCOR1);
    }
    const TDebitType debitType = fPreOutput->GetDebitType();
    const bool sepaMode = fPreOutput->GetConvertToIBAN();
    // SEPA mode rejects types 0 and 1, national mode rejects 2 to 4. So a type 4 corrected to 2
    // above is reset again in national mode.
    if ((sepaMode && debitType <= 1) || (!sepaMode && debitType >= 2 && debitType <= 4))
    {
        fPreOutput->SetDebitType(cNoDebitType);
        AddError(deDebitTypeInvalidReset);
    }
}
