/*
 * Wraps the banking component and the bank directory for the rest of the program. It derives bank
 * code and account number from German IBANs, checks and corrects BICs, and finds, creates,
 * synchronizes and deletes online-banking contacts and their accounts. It also picks the version
 * of a transaction segment before creating it. GetBankingOnline hands out one shared instance: its
 * Bank() creates the banking object once and keeps it, while Contacts() loads a new contact store
 * on every call. Contact lookup runs through getContact, GetContactAccount and
 * GetContactAccountOnce, matching first by bank code and user ID, then by IBAN, then by account
 * number with bank code. A new contact is filled by SetCustomerFields before EnsureContactData,
 * which saves it.
 */
#include "files/banking/TBankingOnline.h"

#include "core/errors/Exceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACBankParameterData.h"
#include "platform/bac/IBACContact3.h"
#include "platform/bac/IBACCustomer4.h"
#include "platform/bac/IBACSegment3.h"
#include "platform/bac/TBACBanking.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"

namespace
{
// Every debug line of this file goes under the same category, so the whole lookup trace can be
// filtered at once.
void Debug(const QString& pText)
{
    TCommonMessageManager::WriteDebug(pText, QStringLiteral("OnlineBanking"));
}

QString BoolText(bool pValue)
{
    // Used for the flags shown in the account dumps and the SEPA trace below.
    return pValue ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsGerman(const QString& pIBAN)
{
    // Only the country prefix is checked, in either case; length and checksum are not, so the
    // slices taken by GenerateBLZ and GenerateKTO come out shorter or empty for short input
    // instead of failing.
    return pIBAN.startsWith(QLatin1String("DE"), Qt::CaseInsensitive);
}

bool IsOneOf(const QString& pText, QLatin1String pFirst, QLatin1String pSecond)
{
    // Exact, case-sensitive comparison: "cobadeff" does not match.
    return pText == pFirst || pText == pSecond;
}

// The directory does not tell the branch BICs of these two banks apart: it gives the BIC of one
// branch for all of them. A head-office BIC that the user typed is then kept.
QString CorrectedBIC(const QString& pFoundBIC, const QString& pBIC)
{
    // Example: the directory gives "COBADEFF370" and the user typed "COBADEFF", so the typed BIC
    // is returned; a found BIC starting with "COBADEHD" is never replaced.
    if (pFoundBIC.startsWith(QLatin1String("COBADE")) &&
        !pFoundBIC.startsWith(QLatin1String("COBADEHD")) &&
        IsOneOf(pBIC, QLatin1String("COBADEFFXXX"), QLatin1String("COBADEFF")))
        return pBIC;
    // Same rule for the second prefix, except that the two listed branch BICs found in the
    // directory are kept as found.
    if (pFoundBIC.startsWith(QLatin1String("PBNKDE")) &&
        !IsOneOf(pFoundBIC, QLatin1String("PBNKDEFFDSL"), QLatin1String("PBNKDEFF380")) &&
        IsOneOf(pBIC, QLatin1String("PBNKDEFFXXX"), QLatin1String("PBNKDEFF")))
        return pBIC;
    // In every other case the directory's BIC wins and is compared with the input by the caller.
    return pFoundBIC;
}
} // namespace

std::shared_ptr<TBankingOnline> GetBankingOnline()
{
    // A function-local static is built once, on the first call, and C++ makes that initialization
    // thread-safe; every caller shares the instance and its cached banking object.
    static const std::shared_ptr<TBankingOnline> instance = std::make_shared<TBankingOnline>();
    return instance;
}

QString TBankingOnline::GenerateBLZ(const QString& pIBAN)
{
    // A German IBAN is "DE", two check digits, an eight-digit bank code, then the account:
    // "DE89370400440532013000" gives "37040044". Non-German IBANs give an empty string.
    return IsGerman(pIBAN) ? pIBAN.mid(4, 8) : QString();
}

QString TBankingOnline::GenerateKTO(const QString& pIBAN)
{
    if (!IsGerman(pIBAN))
        return {};
    // Characters 12 to 21 hold the ten-digit account number, and leading zeros are dropped:
    // "0532013000" becomes "532013000". An all-zero number gives an empty string.
    const QString accountNo = pIBAN.mid(12, 10);
    qsizetype zeros = 0;
    while (zeros < accountNo.size() && accountNo.at(zeros) == u'0')
        ++zeros;
    return accountNo.mid(zeros);
}

bool TBankingOnline::EnsureBICforIBAN(const QString& pIBAN, QString& pBIC)
{
    // An IBAN the directory cannot place returns false and leaves pBIC unchanged, so the caller
    // cannot tell this from a mismatch by the result alone.
    QString found = TBankData::GetInstance()->FindBIC(pIBAN);
    if (found.isEmpty())
        return false;
    // The correction runs before the comparison so that a typed head-office BIC counts as a match.
    // An eight-character input also matches its eleven-character form: "ABCDEFGH" equals a found
    // "ABCDEFGHXXX".
    found = CorrectedBIC(found, pBIC);
    // Stored BICs are in capitals: the exact comparison settles nearly every lookup of an import
    // without the slower one that ignores case.
    if (found == pBIC || found.compare(pBIC, Qt::CaseInsensitive) == 0 ||
        (pBIC.size() == 8 && found.compare(pBIC + QLatin1String("XXX"), Qt::CaseInsensitive) == 0))
        return true;
    // Only on a mismatch is pBIC overwritten with the directory's value, and false then tells the
    // caller that the BIC was replaced.
    pBIC = found;
    return false;
}

QString TBankingOnline::getBankName(const QString& pBicOrBlz)
{
    // Blank or whitespace-only input returns an empty name without asking the directory.
    if (pBicOrBlz.trimmed().isEmpty())
        return {};
    const std::shared_ptr<IBankData> directory = TBankData::GetInstance();
    // The text is tried as a bank code first and as a BIC second; the first non-empty name wins.
    const QString name = directory->GetInfomationForBLZ(pBicOrBlz)->Name();
    if (!name.isEmpty())
        return name;
    return directory->GetInfomationForBIC(pBicOrBlz)->Name();
}

bool TBankingOnline::IsKnownBIC(const QString& pBIC)
{
    const QString bic = pBIC.trimmed();
    if (bic.isEmpty())
        return false;
    const QString known = TBankData::GetInstance()->GetInfomationForBIC(bic)->BIC();
    // A BIC the directory does not know returns false.
    if (known.isEmpty())
        return false;
    // An eight-character input is accepted when the directory stores its "XXX" form, for example
    // "ABCDEFGH" against "ABCDEFGHXXX".
    return known.startsWith(pBIC, Qt::CaseInsensitive); // equal or a prefix
}

std::shared_ptr<TBACBanking> TBankingOnline::Bank()
{
    // Created on first use and reused afterwards, so the panel, the wizard, synchronization and
    // segment creation all talk to the same banking object.
    if (!FBank)
        FBank = TBACBanking::Create();
    return FBank;
}

std::shared_ptr<TBACContacts> TBankingOnline::Contacts()
{
    // A new store is loaded on each call; nothing is cached, so contacts saved since the last call
    // are seen.
    auto contacts = TBACContacts::Create();
    try
    {
        contacts->Load(0);
    }
    catch (const EOleException& e)
    {
        // A damaged store must not pass for "no contacts" silently: the user learns why.
        TDialog::ShowError(QStringLiteral("Die Online-Banking-Kontakte können nicht gelesen "
                                          "werden.\r\n") +
                               e.Message(),
                           dtError, TQuorDialogButtons{dbOk}, drOk);
        // An empty store lets callers loop zero times instead of handling the failure. Only
        // EOleException is caught here; other exceptions reach the caller.
        return TBACContacts::Create();
    }
    return contacts;
}

bool TBankingOnline::EnsureDDBACFunctional()
{
    try
    {
        // Creating the banking object proves that the component loads; the object itself is
        // dropped.
        TBACBanking::Create();
        // A damaged bank-data file or contact store shows here, at start, and not at the first
        // booking that needs it. Reading the whole directory costs a few milliseconds, so even a
        // refused command may pay it.
        if (!CoBlzInfo::Create()->IsValidIBAN(QStringLiteral("DE43100000000000123123")))
            throw EQuorException(QStringLiteral("TBankingOnline.EnsureDDBACFunctional: the bank "
                                                "directory rejects the test IBAN"));
        // Loads the contact store as Contacts() does, but a failure here is logged and turned into
        // false instead of a dialog.
        TBACContacts::Create()->Load(0);
        return true;
    }
    catch (const std::exception& e)
    {
        // Any std::exception becomes false with the exception in the debug log, so start-up can go
        // on without online banking.
        TCommonMessageManager::WriteDebug(QStringLiteral("EnsureDDBACFunctional faulted with: "),
                                          e);
        return false;
    }
}

void TBankingOnline::EnsureDDBACVersion()
{
    // The banking component is built with the program and installed with it, so no other program
    // can leave an older one in its place: there is nothing to warn about. The call keeps its
    // place in the start so that debug logs show the same sequence on every platform.
    TCommonMessageManager::WriteDebug(
        QStringLiteral("TBankingOnline.EnsureDDBACVersion: the component ships with the program"));
}

void TBankingOnline::RunContactsCPL()
{
    try
    {
        // A failure is reported only by the dialog; the caller gets no result to check.
        Bank()->RunContactsPanel();
    }
    catch (const std::exception& e)
    {
        TDialog::Show(QStringLiteral("Fehler beim Aufruf des Dialoges zur erweiterten "
                                     "HBCI-Einrichtung.\r\n") +
                          QString::fromUtf8(e.what()),
                      dtError, TQuorDialogButtons{dbOk}, drOk);
    }
}

std::shared_ptr<IBACCustomer4> TBankingOnline::RunNewContactWizard(const QString& pBankCode)
{
    try
    {
        // The caller gets an empty pointer both when the wizard fails and when the wizard yields
        // no customer.
        return Bank()->RunNewContactWizard(pBankCode);
    }
    catch (const std::exception& e)
    {
        TDialog::Show(QStringLiteral("Fehler beim Aufruf des Dialoges zur "
                                     "HBCI-Konto-Einrichtung.\r\n") +
                          QString::fromUtf8(e.what()),
                      dtError, TQuorDialogButtons{dbOk}, drOk);
        return {};
    }
}

std::shared_ptr<IBACCustomer4> TBankingOnline::getContact(const QString& pBankCode,
                                                          const QString& pUserID,
                                                          const QString& pContactName,
                                                          const QString& pAccountNo,
                                                          bool pCreateNonExisting,
                                                          int pDTASecurityType)
{
    // Loaded once for both passes. A damaged store has already shown its dialog and comes back
    // empty, which leaves only the creation path.
    const auto contacts = Contacts();
    // First pass: bank code and user ID must both match exactly, case included. An empty pUserID,
    // as passed by the short overload, matches only contacts whose user ID is empty.
    for (int i = 0; i < contacts->Count(); ++i)
    {
        const auto contact = contacts->Item(i);
        if (contact->BankCode() == pBankCode && contact->UserID() == pUserID)
        {
            Debug(QStringLiteral("Found Contact by UserID: ") + contact->UserID());
            return contact;
        }
        Debug(QStringLiteral("Account BLZ and UserID do not match. BankCode=") +
              contact->BankCode() + QStringLiteral(" UserID=") + contact->UserID());
    }
    // Second pass by account. An exception from one contact is logged and the search goes on with
    // the next, so one unreadable contact does not end the search.
    for (int i = 0; i < contacts->Count(); ++i)
    {
        try
        {
            const auto contact = contacts->Item(i);
            if (const auto account = GetContactAccount(contact, pAccountNo, pBankCode))
            {
                Debug(QStringLiteral("Found Contact by Account and BankCode: Account: ") +
                      pAccountNo + QStringLiteral(" pBankCode: ") + pBankCode);
                // The account's own contact is preferred, and the contact being scanned is used
                // when the account has none.
                return account->Contact() ? account->Contact() : contact;
            }
        }
        catch (const std::exception& e)
        {
            Debug(QStringLiteral("Could not find contact! Excpetion:") + QString::fromUtf8(e.what()));
        }
    }
    // Creation does not search again (its last argument is false), because both passes have
    // already failed.
    if (pCreateNonExisting)
    {
        Debug(QStringLiteral("Created new Contact with: ") + pContactName +
              QStringLiteral(" pDTASecurity = ") + QString::number(pDTASecurityType));
        return CreateContact(pBankCode, pUserID, pContactName, pAccountNo, pDTASecurityType,
                             false);
    }
    Debug(QStringLiteral("No contact found..."));
    return {};
}

std::shared_ptr<IBACCustomer4> TBankingOnline::getContact(const QString& pContactName,
                                                          const QString& pBankCode,
                                                          const QString& pAccountNo)
{
    // Searches without a user ID, never creates, and passes security type 0.
    return getContact(pBankCode, QString(), pContactName, pAccountNo, false, 0);
}

std::shared_ptr<IBACCustomer4> TBankingOnline::CreateContact(const QString& pBankCode,
                                                             const QString& pUserID,
                                                             const QString& pContactName,
                                                             const QString& pAccountNo,
                                                             int pDTASecurityType,
                                                             bool pSearchForExisting)
{
    // Searching first keeps a second call with the same data from creating a duplicate contact.
    if (pSearchForExisting)
        if (auto found = getContact(pBankCode, pUserID, pContactName, pAccountNo, false, 0))
        {
            Debug(QStringLiteral("Found existing account: ") + pContactName + u' ' + pAccountNo);
            return found;
        }
    Debug(QStringLiteral("Need to create account."));
    // Type 2 goes through the interactive wizard with only the bank code; name, user ID and
    // account number are not used on that path.
    if (pDTASecurityType == 2)
    {
        Debug(QStringLiteral("Starting wizard."));
        return GetBankingOnline()->RunNewContactWizard(pBankCode);
    }
    Debug(QStringLiteral("Creating account."));
    try
    {
        std::shared_ptr<IBACCustomer4> contact = TBACContact::Create();
        // Type 1 sets media type "4" before SetCustomerFields, because that method fills bank
        // name, version and address only for media type "4".
        if (pDTASecurityType == 1)
            contact->SetProperty(QStringLiteral("SecurityMediaType"), QStringLiteral("4"));
        SetCustomerFields(contact, pBankCode, pContactName);
        EnsureContactData(contact, pContactName, pUserID, pBankCode);
        // Type 1 also gets the security program ID, and the media type is set once more after the
        // contact data has been written.
        if (pDTASecurityType == 1)
        {
            contact->SetProperty(QStringLiteral("SecurityProgID"),
                                 QStringLiteral("DataDesign.BACSecurityTAN"));
            contact->SetProperty(QStringLiteral("SecurityMediaType"), QStringLiteral("4"));
        }
        return contact;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("THBCIBanking.CreateContact"), e);
        try
        {
            // Cleanup removes a contact that may already have been saved under this bank code and
            // user ID. 280 is the same value that EnsureContactData writes as CountryCode. Errors
            // in the cleanup are only logged, and the result stays empty.
            if (Bank()->FindContact(280, pBankCode, pUserID) != -1)
                Bank()->RemoveContact(280, pBankCode, pUserID);
        }
        catch (const std::exception& inner)
        {
            TCommonMessageManager::WriteDebug(QStringLiteral("THBCIBanking.CreateContact cleanup"),
                                              inner);
        }
        return {};
    }
}

void TBankingOnline::DeleteContact(std::shared_ptr<IBACCustomer4>& pContact)
{
    // Only contacts that support IBACContact3 are deleted from the store; the caller's pointer is
    // emptied in every case.
    if (const auto contact = std::dynamic_pointer_cast<IBACContact3>(pContact))
        contact->Delete();
    pContact.reset();
}

void TBankingOnline::SetCustomerFields(const std::shared_ptr<IBACCustomer4>& pContact,
                                       const QString& pBankCode, const QString& pContactName)
{
    std::shared_ptr<IBankInfoOnline> info;
    // A blank bank code skips the lookup, so the bank fields below are written empty.
    if (!pBankCode.trimmed().isEmpty())
    {
        info = TBankData::GetInstance()->GetInfomationForBLZ(pBankCode);
        // A result with neither name nor bank code is treated as no result.
        if (info && info->Name().isEmpty() && info->BLZ().isEmpty())
            info.reset();
    }
    pContact->SetProperty(QStringLiteral("Contact"), pContactName);
    // The contact name is always set; the bank fields are written only for media type "4".
    if (pContact->GetProperty(QStringLiteral("SecurityMediaType")) != QLatin1String("4"))
        return;
    pContact->SetProperty(QStringLiteral("BankName"), info ? info->Name() : QString());
    pContact->SetProperty(QStringLiteral("HBCIVersion"), info ? info->PTAN_Ver() : QString());
    pContact->SetProperty(QStringLiteral("CommunicationsAddress"),
                          info ? info->PTAN_URL() : QString());
    // These two values are fixed and are written even when no bank info was found.
    pContact->SetProperty(QStringLiteral("CommunicationsService"), QStringLiteral("3"));
    pContact->SetProperty(QStringLiteral("CommunicationsAddressSuffix"), QStringLiteral("64"));
}

void TBankingOnline::EnsureContactData(const std::shared_ptr<IBACCustomer4>& pContact,
                                       const QString& pContactName, const QString& pUserID,
                                       const QString& pBankCode)
{
    if (!pContact)
        return;
    // The name is not used by this overload.
    Q_UNUSED(pContactName);
    pContact->SetProperty(QStringLiteral("UserID"), pUserID);
    pContact->SetProperty(QStringLiteral("BankCode"), pBankCode);
    // The country is always the fixed value "280"; CreateContact's cleanup looks contacts up with
    // the same number.
    pContact->SetProperty(QStringLiteral("CountryCode"), QStringLiteral("280"));
    // Only IBACContact3 contacts are saved here; for other types the properties are set but not
    // saved by this method.
    if (const auto contact = std::dynamic_pointer_cast<IBACContact3>(pContact))
    {
        Debug(QStringLiteral("IHBCIContact is supported. pContact is beeing saved."));
        contact->Save();
    }
}

void TBankingOnline::EnsureContactData(const std::shared_ptr<IBACCustomer4>& pContact,
                                       const QString& pContactName, const QString& pUserID,
                                       const QString& pCustomerID, const QString& pBankCode)
{
    if (!pContact)
        return;
    // The customer ID is set before delegating, so it is part of the save done there.
    pContact->SetProperty(QStringLiteral("CustomerID"), pCustomerID);
    EnsureContactData(pContact, pContactName, pUserID, pBankCode);
}

std::shared_ptr<IBACAccount1> TBankingOnline::CreateAccount(
    const std::shared_ptr<IBACCustomer4>& pContact, const QString& pAccountNo,
    const QString& pBankCode, const QString& pClientName)
{
    // The account is only built and filled; nothing here adds it to the contact or saves it.
    auto account = CoBACAccount::Create();
    account->SetContact(pContact);
    account->SetName1(pClientName);
    account->SetAccountNumber(pAccountNo);
    account->SetBankCode(pBankCode);
    return account;
}

QString TBankingOnline::AccountToString(const IBACAccount1& pAccount)
{
    const QString crlf = QStringLiteral("\r\n");
    // One "key=value" line per field, joined with CRLF; in this file it appears only in debug
    // output.
    return QStringLiteral("NameEins=") + pAccount.Name1() + crlf + QStringLiteral("NameZwei=") +
           pAccount.Name2() + crlf + QStringLiteral("AccountNumber=") + pAccount.AccountNumber() +
           crlf + QStringLiteral("SubAccountNumber=") + pAccount.SubAccountNumber() + crlf +
           QStringLiteral("CountryCode=") + pAccount.CountryCode() + crlf +
           QStringLiteral("BankCode=") + pAccount.BankCode() + crlf + QStringLiteral("CustomerID=") +
           pAccount.CustomerID() + crlf + QStringLiteral("Currency=") + pAccount.Currency() + crlf +
           QStringLiteral("AcctName=") + pAccount.AcctName() + crlf + QStringLiteral("IBAN=") +
           pAccount.IBAN() + crlf + QStringLiteral("BIC=") + pAccount.BIC() + crlf +
           QStringLiteral("IsSepa= ") + BoolText(pAccount.IsSepa());
}

std::shared_ptr<IBACAccount1> TBankingOnline::GetContactAccount(
    const std::shared_ptr<IBACCustomer4>& pContact, const QString& pAccountNo,
    const QString& pBankCode)
{
    // The retry without a bank code finds an IBAN match whose BIC differs from pBankCode. It
    // cannot help account-number lookups, because the second pass needs a non-empty bank code.
    if (auto account = GetContactAccountOnce(pContact, pAccountNo, pBankCode))
        return account;
    if (!pBankCode.isEmpty())
        return GetContactAccountOnce(pContact, pAccountNo, QString());
    return {};
}

std::shared_ptr<IBACAccount1> TBankingOnline::GetContactAccountOnce(
    const std::shared_ptr<IBACCustomer4>& pContact, const QString& pAccountNo,
    const QString& pBankCode)
{
    if (!pContact)
        return {};
    // IBAN validity decides which pass can match: the first pass only ever matches an IBAN, the
    // second only a plain account number.
    const bool isIban = TBankData::GetInstance()->IsIBANValid(pAccountNo);
    Debug(QStringLiteral("pAccountNo = ") + pAccountNo + QStringLiteral(" pBankCode = ") +
          pBankCode);
    Debug(isIban ? QStringLiteral("lIsIban = true") : QStringLiteral("lIsIban = false"));
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    // Only IBACContact3 contacts expose their accounts; others give no match.
    const auto contact = std::dynamic_pointer_cast<IBACContact3>(pContact);
    if (!contact)
    {
        Debug(QStringLiteral("pContact does not support IHBCIContact"));
        return {};
    }
    const auto accounts = contact->Accounts();
    for (int i = 0; i < accounts.size(); ++i)
    {
        const auto& account = accounts.at(i);
        Debug(QStringLiteral("First attempt Account No: %1 Account: ").arg(i) +
              AccountToString(*account));
        Debug(QStringLiteral("--------------------"));
        if (!isIban || !same(account->IBAN(), pAccountNo))
            continue;
        // Accepted when no bank code is given, when the bank code equals the account's BIC
        // ignoring case, or when the account has an IBAN but no BIC.
        const bool accepted =
            pBankCode.isEmpty() || same(pBankCode, account->BIC()) ||
            (account->BIC().trimmed().isEmpty() && !account->IBAN().trimmed().isEmpty());
        if (!accepted)
            continue;
        // The account must also be marked SEPA; a non-SEPA account with the right IBAN is logged
        // and skipped.
        if (account->IsSepa() && !account->IBAN().isEmpty() && same(account->IBAN(), pAccountNo))
        {
            Debug(QStringLiteral("First Attempt: Result = ") + AccountToString(*account));
            return account;
        }
        Debug(QStringLiteral("First Attempt: Result.IsSepa= ") + BoolText(account->IsSepa()));
        Debug(QStringLiteral("First Attempt: Result.IBAN= ") + account->IBAN());
    }
    for (int j = 0; j < accounts.size(); ++j)
    {
        const auto& account = accounts.at(j);
        Debug(QStringLiteral("Second attempt Account No: %1 Account: ").arg(j) +
              AccountToString(*account));
        Debug(QStringLiteral("--------------------"));
        // Second pass: account numbers are compared with SameAccountNo, and the bank code must be
        // non-empty and equal ignoring case.
        if (!isIban && SameAccountNo(account->AccountNumber(), pAccountNo) &&
            same(account->BankCode(), pBankCode) && !pBankCode.isEmpty())
        {
            Debug(QStringLiteral("Second Attempt: Result = ") + AccountToString(*account));
            return account;
        }
    }
    return {};
}

std::shared_ptr<IBACAccount1>
TBankingOnline::OpenContactAccount(const std::shared_ptr<IBACCustomer4>& pContact,
                                   const QString& pIBAN, const QString& pBIC, const QString& pKTO,
                                   const QString& pBLZ)
{
    // Only TBACContact can open an account; any other contact type returns empty.
    const auto contact = std::dynamic_pointer_cast<TBACContact>(pContact);
    if (!contact)
        return {};
    try
    {
        return contact->OpenAccount(pIBAN, pBIC, pKTO, pBLZ);
    }
    catch (const std::exception& e)
    {
        Debug(QStringLiteral("OpenContactAccount failed: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

std::shared_ptr<IBACAccount1> TBankingOnline::TryGetAccountWithoutContact(
    std::shared_ptr<IBACCustomer4>& pContact, const QString& pIBAN, const QString& pBIC,
    const QString& pKTO, const QString& pBLZ)
{
    // The pointer is emptied first, so on failure the caller never keeps a contact from an earlier
    // call.
    pContact.reset();
    const auto contacts = Contacts();
    // Contacts supporting IBACContact3 are searched in the first round, the rest in the second;
    // the first account found ends the search.
    for (const bool newer : {true, false})
        for (int i = 0; i < contacts->Count(); ++i)
        {
            const auto contact = contacts->Item(i);
            if ((std::dynamic_pointer_cast<IBACContact3>(contact) != nullptr) != newer)
                continue;
            std::shared_ptr<IBACAccount1> account;
            // The IBAN with the BIC is used when present; only without an IBAN are account number
            // and bank code used; with neither, the contact is skipped.
            if (!pIBAN.isEmpty())
                account = GetContactAccount(contact, pIBAN, pBIC);
            else if (!pKTO.isEmpty())
                account = GetContactAccount(contact, pKTO, pBLZ);
            if (account)
            {
                pContact = contact;
                return account;
            }
        }
    return {};
}

bool TBankingOnline::SameAccountNo(const QString& pAccountNo1, const QString& pAccountNo2)
{
    // Leading zeros are dropped from both numbers, so "00123" and "123" compare equal.
    const auto stripped = [](const QString& pText) {
        qsizetype zeros = 0;
        while (zeros < pText.size() && pText.at(zeros) == u'0')
            ++zeros;
        return pText.mid(zeros);
    };
    const QString first = stripped(pAccountNo1);
    const QString second = stripped(pAccountNo2);
    // An empty or all-zero number never matches anything.
    if (first.isEmpty() || second.isEmpty())
        return false;
    // Containment in either direction also counts: "0012345678" strips to "12345678", which
    // contains "12345", so the two numbers count as the same.
    return first.compare(second, Qt::CaseInsensitive) == 0 ||
           first.contains(second, Qt::CaseInsensitive) ||
           second.contains(first, Qt::CaseInsensitive);
}

bool TBankingOnline::SynchronizeContact(const std::shared_ptr<IBACCustomer4>& pContact)
{
    if (const auto contact = std::dynamic_pointer_cast<IBACContact3>(pContact))
    {
        // Synchronize reports failure through the flag, and the contact is saved only after a
        // successful run.
        bool failed = false;
        contact->Synchronize(0, failed);
        if (failed)
            return false;
        contact->Save();
        return true;
    }
    // Other contacts are synchronized by the banking object, which also gives the result.
    return Bank()->SynchronizeContact(pContact);
}

bool TBankingOnline::SynchronizeCustomer(const std::shared_ptr<IBACCustomer4>& pContact)
{
    // Same as SynchronizeContact except that nothing is saved afterwards.
    if (const auto contact = std::dynamic_pointer_cast<IBACContact3>(pContact))
    {
        bool failed = false;
        contact->Synchronize(0, failed);
        return !failed;
    }
    return Bank()->SynchronizeContact(pContact);
}

bool TBankingOnline::EnsureContactSynchronized(const std::shared_ptr<IBACCustomer4>& pContact,
                                               bool pDialogs, const QString& pConsequence)
{
    // The consequence, when given, follows the message after a blank line.
    const QString consequence =
        pConsequence.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + pConsequence;
    if (!pContact)
    {
        if (pDialogs)
            TDialog::Show(
                QStringLiteral(
                    "Zu Ihrem Remitra Konto wurde kein Online-Banking Konto gefunden.\r\nWenn Sie "
                    "Online-Banking für Ihr Remitra Konto bereits eingerichtet haben, führen Sie "
                    "bitte eine Synchronisierung durch. Klicken Sie dazu in den Einstellungen im "
                    "Abschnitt Online-Banking auf \"Zugangseinstellungen testen und mit Bank "
                    "synchronisieren\".\r\nFalls Ihr Remitra Konto noch nicht für Online-Banking "
                    "eingerichtet ist, können Sie dies in den Einstellungen im Abschnitt "
                    "Online-Banking vornehmen.") +
                    consequence,
                dtConfirmation, TQuorDialogButtons{dbOk}, drOk);
        return false;
    }
    // Only the value "1" asks for synchronization; any other value, empty included, counts as
    // synchronized.
    if (pContact->GetProperty(QStringLiteral("NeedSynchronisation")) != QLatin1String("1"))
        return true;
    // Without dialogs the user cannot be asked, so a contact that still needs synchronization
    // gives false.
    if (!pDialogs)
        return false;
    const TQuorDialogResult answer =
        TDialog::Show(QStringLiteral("Sie müssen Ihren HBCI Kontakt mit Ihrer Bank "
                                     "synchronisieren. Möchten Sie dies nun durchführen?"),
                      dtConfirmation, TQuorDialogButtons{dbYes, dbCancel}, drYes);
    if (answer != drYes)
        return false;
    // Runs through the shared instance and so through its cached banking object.
    if (GetBankingOnline()->SynchronizeContact(pContact))
        return true;
    // A bank that cannot be reached, or refuses, is named with its reason: the user answered
    // Yes and waits for the send.
    const auto contact = std::dynamic_pointer_cast<TBACContact>(pContact);
    // A failure reason is available only from TBACContact; for other types the message goes
    // without one.
    const QString reason = contact ? contact->SynchronizeError().trimmed() : QString();
    TDialog::ShowError(
        QStringLiteral("Die Synchronisierung mit Ihrer Bank ist fehlgeschlagen.") +
            (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\nGrund: ") + reason) +
            QStringLiteral("\r\n\r\nBitte prüfen Sie die Internetverbindung und die "
                           "Zugangsdaten in den Einstellungen im Abschnitt Online-Banking.") +
            consequence,
        dtError, TQuorDialogButtons{dbOk}, drOk);
    return false;
}

int TBankingOnline::DetermineTransactionSegmentVersion(
    const std::shared_ptr<IBACCustomer4>& pContactOrCustomer,
    const std::shared_ptr<IBACAccount1>& pAccount, const QString& pSegmentType)
{
    // The version the account allows for this segment takes precedence over the bank parameter
    // data.
    if (pAccount)
        if (const auto allowed = pAccount->AllowedTransaction(pSegmentType, 0))
            return allowed->Version();
    // The announcement name below is built from the first five characters, so shorter types give
    // -1.
    if (!pContactOrCustomer || pSegmentType.size() < 5)
        return -1;
    const auto bpd = pContactOrCustomer->BankParameterData();
    if (!bpd)
        return -1;
    // HKCCS is announced as HICCSS, HKSAL as HISALS.
    const QString name = pSegmentType.left(1) + u'I' + pSegmentType.mid(2, 3) + u'S';
    // Versions are tried from 9 down to 1, so the highest announced version up to 9 wins.
    for (int version = 9; version >= 1; --version)
        if (bpd->FindSegmentVersion(name, version) >= 0)
            return version;
    // If none of 1 to 9 is found, a lookup with 0 gives an index whose segment version is
    // returned; not finding it gives -1.
    const int any = bpd->FindSegmentVersion(name, 0);
    return any >= 0 ? bpd->SegmentVersion(any) : -1;
}

bool TBankingOnline::SupportesTransactionSegment(
    const std::shared_ptr<IBACCustomer4>& pContactOrCustomer, const QString& pSegmentType)
{
    // No account is passed, so only the bank parameter data decides, and a version of 0 or -1
    // counts as unsupported.
    return DetermineTransactionSegmentVersion(pContactOrCustomer, nullptr, pSegmentType) > 0;
}

std::shared_ptr<IBACSegment3> TBankingOnline::CreateTransactionSegment(
    const std::shared_ptr<IBACCustomer4>& pContactOrCustomer,
    const std::shared_ptr<IBACAccount1>& pAccount, const QString& pSegmentType)
{
    const int version =
        DetermineTransactionSegmentVersion(pContactOrCustomer, pAccount, pSegmentType);
    // Only a negative version stops creation here; the banking object is asked for a segment in
    // every other case.
    if (version < 0)
        return {};
    return Bank()->CreateTransactionSegment(pSegmentType, version);
}
