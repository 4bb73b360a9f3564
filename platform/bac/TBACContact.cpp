/*
 * Carries out the banking layer's contact and reads and writes it as JSON for the contact store.
 * Every property name is checked against a list of secret names on set, on write and on read, so a
 * PIN, TAN, passphrase or password never reaches the file. Dialogues, synchronisation and opening
 * accounts are passed to BackendForContact. Save and Delete go through TBACContactStore, which
 * finds the stored entry by the contact's id. Methods that call shared_from_this need the contact
 * to be owned by a shared pointer, as Create provides.
 */
#include "platform/bac/TBACContact.h"

#include "core/log/TCommonMessageManager.h"
#include "platform/bac/BACError.h"
#include "platform/bac/IBACBackend.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACBankParameterData.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"

#include <QJsonArray>
#include <QUuid>

namespace
{
// Properties never written: the store must not end up holding a secret.
bool IsSecretName(const QString& pName)
{
    // Compared without regard to case, so "pin" or "Tan" are refused as well.
    static const QStringList secrets{QStringLiteral("PIN"), QStringLiteral("TAN"),
                                     QStringLiteral("Passphrase"), QStringLiteral("Password")};
    for (const QString& secret : secrets)
        if (pName.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The "bankCode" written here comes from BankCode(), so a code derived from the IBAN is stored as
// if it had been set.
QJsonObject AccountToJson(const TBACAccount& pAccount)
{
    QJsonObject allowed;
    for (auto it = pAccount.AllowedTransactions().cbegin();
         it != pAccount.AllowedTransactions().cend(); ++it)
        allowed.insert(it.key(), it.value());
    return {{QStringLiteral("accountNumber"), pAccount.AccountNumber()},
            {QStringLiteral("subAccountNumber"), pAccount.SubAccountNumber()},
            {QStringLiteral("countryCode"), pAccount.CountryCode()},
            {QStringLiteral("bankCode"), pAccount.BankCode()},
            {QStringLiteral("customerID"), pAccount.CustomerID()},
            {QStringLiteral("currency"), pAccount.Currency()},
            {QStringLiteral("name"), pAccount.Name1()},
            {QStringLiteral("name2"), pAccount.Name2()},
            {QStringLiteral("acctName"), pAccount.AcctName()},
            {QStringLiteral("iban"), pAccount.IBAN()},
            {QStringLiteral("bic"), pAccount.BIC()},
            {QStringLiteral("sepa"), pAccount.IsSepa()},
            {QStringLiteral("allowed"), allowed}};
}
} // namespace

std::shared_ptr<TBACAccount> BACAccountFromJson(const QJsonObject& pObject)
{
    auto account = std::make_shared<TBACAccount>();
    // A missing key or a non-text value reads as an empty string.
    const auto text = [&](const char* pKey) { return pObject.value(QLatin1String(pKey)).toString(); };
    account->SetAccountNumber(text("accountNumber"));
    account->SetSubAccountNumber(text("subAccountNumber"));
    // Empty country code and currency leave the account's defaults in place.
    if (!text("countryCode").isEmpty())
        account->SetCountryCode(text("countryCode"));
    account->SetBankCode(text("bankCode"));
    account->SetCustomerID(text("customerID"));
    if (!text("currency").isEmpty())
        account->SetCurrency(text("currency"));
    account->SetName1(text("name"));
    account->SetName2(text("name2"));
    account->SetAcctName(text("acctName"));
    account->SetIBAN(text("iban"));
    account->SetBIC(text("bic"));
    // When "sepa" is absent, an account with an IBAN counts as SEPA and one without does not.
    account->SetIsSepa(pObject.value(QStringLiteral("sepa")).toBool(!text("iban").isEmpty()));
    QMap<QString, int> allowed;
    const QJsonObject allowedObject = pObject.value(QStringLiteral("allowed")).toObject();
    for (auto it = allowedObject.begin(); it != allowedObject.end(); ++it)
        allowed.insert(it.key().toUpper(), it.value().toInt(1));
    account->SetAllowedTransactions(allowed);
    return account;
}

// Each new contact gets a random id, which FromJson replaces when the stored entry has one, and an
// empty set of bank parameter data.
TBACContact::TBACContact()
    : fId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      fBPD(std::make_shared<TBACBankParameterData>())
{
    fProperties.insert(QStringLiteral("CountryCode"), QStringLiteral("280"));
    fProperties.insert(QStringLiteral("NeedSynchronisation"), QStringLiteral("1"));
}

std::shared_ptr<TBACContact> TBACContact::Create()
{
    return std::make_shared<TBACContact>();
}

std::shared_ptr<IBACBankParameterData> TBACContact::BankParameterData() const
{
    return fBPD;
}

QString TBACContact::GetProperty(const QString& pName) const
{
    return fProperties.value(pName);
}

void TBACContact::SetProperty(const QString& pName, const QString& pValue)
{
    if (IsSecretName(pName))
        RaiseBACError(QStringLiteral("Die Eigenschaft \"%1\" wird nicht gespeichert.").arg(pName));
    fProperties.insert(pName, pValue);
}

std::shared_ptr<IBACDialog> TBACContact::NewDialog(const QString& pPassphrase)
{
    // The passphrase is handed on unchanged. No question is asked.
    return BackendForContact(*this)->OpenDialog(shared_from_this(), pPassphrase);
}

std::shared_ptr<IBACDialog> TBACContact::NewDialogUI()
{
    const auto backend = BackendForContact(*this);
    QString pin;
    // The PIN is asked only when the backend needs one. A cancel returns no dialogue. With the
    // refusing interface installed, AskPIN raises instead.
    if (backend->NeedsPIN() && !GetBACUserInterface()->AskPIN(DisplayText(), pin))
        return {};
    return backend->OpenDialog(shared_from_this(), pin);
}

void TBACContact::Save()
{
    // Writes a copy of this contact's current state. Objects already loaded elsewhere are not
    // updated.
    TBACContactStore::Save(*this);
}

void TBACContact::Delete()
{
    TBACContactStore::Remove(*this);
    // What AqBanking kept for the contact goes with it; a contact of the test bank has none.
    TBACAqBankingBackend::RemoveConfigFolder(*this);
}

void TBACContact::Synchronize(int /*pReserved*/, bool& pFailed)
{
    // Both outputs are reset first, so a success clears the error left by an earlier failure.
    pFailed = false;
    fSynchronizeError.clear();
    try
    {
        BackendForContact(*this)->Synchronize(*this);
        // Every account is linked back to this contact after the backend has run.
        for (const auto& account : fAccounts)
            account->SetContact(shared_from_this());
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TBACContact.Synchronize failed: "), e);
        fSynchronizeError = TMessageManager::ExceptionMessage(e);
        pFailed = true;
    }
}

QList<std::shared_ptr<IBACAccount1>> TBACContact::Accounts() const
{
    // A new list of interface pointers on each call. The accounts themselves are shared, not
    // copied.
    QList<std::shared_ptr<IBACAccount1>> accounts;
    for (const auto& account : fAccounts)
        accounts << account;
    return accounts;
}

void TBACContact::SetAccounts(const QList<std::shared_ptr<TBACAccount>>& pAccounts)
{
    fAccounts.clear();
    // Each account is linked to this contact through AddAccount.
    for (const auto& account : pAccounts)
        AddAccount(account);
}

void TBACContact::AddAccount(const std::shared_ptr<TBACAccount>& pAccount)
{
    // Not yet owned by a shared pointer while the contact is being read from the store.
    if (!weak_from_this().expired())
        pAccount->SetContact(shared_from_this());
    // There is no check for an account that is already in the list.
    fAccounts << pAccount;
}

std::shared_ptr<IBACAccount1> TBACContact::OpenAccount(const QString& pIBAN, const QString& pBIC,
                                                       const QString& pAccountNo,
                                                       const QString& pBankCode)
{
    const auto account =
        BackendForContact(*this)->AccountOnRequest(*this, pIBAN, pBIC, pAccountNo, pBankCode);
    // When the backend returns no account, nothing is added and nothing is saved.
    if (!account)
        return {};
    AddAccount(account);
    // Saves the whole contact, not only the new account.
    Save();
    return account;
}

QList<TBACContact::TTanProcedure> TBACContact::TanProcedures() const
{
    // One line per procedure: function, blank, name.
    QList<TTanProcedure> procedures;
    // For example, the line "942 Some name" gives function "942" and name "Some name". The name
    // keeps its inner blanks, because section(1) takes the rest of the line.
    for (const QString& line : GetProperty(QStringLiteral("TanProcedures")).split(u'\n'))
    {
        const QString function = line.section(u' ', 0, 0).trimmed();
        // Blank lines, and lines that start with a blank, give an empty function and are skipped.
        if (!function.isEmpty())
            procedures << TTanProcedure{function, line.section(u' ', 1).trimmed()};
    }
    return procedures;
}

void TBACContact::SetTanProcedures(const QList<TTanProcedure>& pProcedures)
{
    QStringList lines;
    for (const TTanProcedure& procedure : pProcedures)
        lines << procedure.Function + u' ' + QString(procedure.Name).replace(u'\n', u' ');
    SetProperty(QStringLiteral("TanProcedures"), lines.join(u'\n'));
}

void TBACContact::SetTanProcedure(const QString& pFunction)
{
    SetProperty(QStringLiteral("TanProcedure"), pFunction);
}

QString TBACContact::EffectiveTanProcedure() const
{
    const QList<TTanProcedure> procedures = TanProcedures();
    // If the chosen function is not in the list, or none was chosen, the first listed procedure is
    // used. An empty list gives an empty result.
    for (const TTanProcedure& procedure : procedures)
        if (procedure.Function == TanProcedure())
            return procedure.Function;
    return procedures.isEmpty() ? QString() : procedures.first().Function;
}

QString TBACContact::DisplayText() const
{
    // With no "Contact" property set, this gives " (UserID)".
    return GetProperty(QStringLiteral("Contact")) + QStringLiteral(" (") + UserID() +
           QStringLiteral(")");
}

QJsonObject TBACContact::ToJson() const
{
    QJsonObject properties;
    // Secrets are filtered again here, because fProperties can also be filled by FromJson without
    // SetProperty.
    for (auto it = fProperties.cbegin(); it != fProperties.cend(); ++it)
        if (!IsSecretName(it.key()))
            properties.insert(it.key(), it.value());
    QJsonArray accounts;
    for (const auto& account : fAccounts)
        accounts.append(AccountToJson(*account));
    return {{QStringLiteral("id"), fId},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("accounts"), accounts},
            {QStringLiteral("bpd"), fBPD->ToJson()}};
}

std::shared_ptr<TBACContact> TBACContact::FromJson(const QJsonObject& pObject)
{
    auto contact = Create();
    const QString id = pObject.value(QStringLiteral("id")).toString();
    // An entry without an id keeps the random one from Create, so it gets a different id each time
    // it is loaded.
    if (!id.isEmpty())
        contact->fId = id;
    const QJsonObject properties = pObject.value(QStringLiteral("properties")).toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (!IsSecretName(it.key()))
            contact->fProperties.insert(it.key(), it.value().toString());
    for (const auto& account : pObject.value(QStringLiteral("accounts")).toArray())
        contact->AddAccount(BACAccountFromJson(account.toObject()));
    contact->fBPD->SetSegments(
        TBACBankParameterData::FromJson(pObject.value(QStringLiteral("bpd")).toArray()));
    return contact;
}
