#pragma once

#include "platform/bac/IBACContact3.h"
#include "platform/bac/IBACCustomer4.h"

#include <QJsonObject>
#include <QMap>

class TBACAccount;
class TBACBankParameterData;

// An online-banking contact as the banking layer keeps it: text properties, the accounts the
// bank reported and its bank parameter data. Dialogues and synchronisation go to the backend the
// contact names in its property "Backend" ("Simulation" is the offline test bank).
class TBACContact : public IBACCustomer4,
                    public IBACContact3,
                    public std::enable_shared_from_this<TBACContact>
{
public:
    TBACContact();
    static std::shared_ptr<TBACContact> Create();

    QString UserID() const override { return GetProperty(QStringLiteral("UserID")); }
    QString BankCode() const override { return GetProperty(QStringLiteral("BankCode")); }
    std::shared_ptr<IBACBankParameterData> BankParameterData() const override;
    QString GetProperty(const QString& pName) const override;
    // Refuses names that would keep a PIN or TAN.
    void SetProperty(const QString& pName, const QString& pValue) override;
    std::shared_ptr<IBACDialog> NewDialog(const QString& pPassphrase) override;
    std::shared_ptr<IBACDialog> NewDialogUI() override;

    void Save() override;
    void Delete() override;
    void Synchronize(int pReserved, bool& pFailed) override;
    // Why the last synchronisation failed (the bank's or the connection's words); empty after
    // one that succeeded.
    const QString& SynchronizeError() const { return fSynchronizeError; }
    QList<std::shared_ptr<IBACAccount1>> Accounts() const override;

    // The contact's line in the store; stays the same when its user ID or bank code change.
    const QString& Id() const { return fId; }
    const std::shared_ptr<TBACBankParameterData>& BPD() const { return fBPD; }
    void SetAccounts(const QList<std::shared_ptr<TBACAccount>>& pAccounts);
    void AddAccount(const std::shared_ptr<TBACAccount>& pAccount);
    // The account with these bank data from a bank that holds whichever account its customer
    // names (the offline test bank without accounts in its scenario): added to the contact and
    // saved with it. None from any other bank.
    std::shared_ptr<IBACAccount1> OpenAccount(const QString& pIBAN, const QString& pBIC,
                                              const QString& pAccountNo, const QString& pBankCode);
    // A TAN procedure the bank allows the user: its security function ("942") and its name.
    struct TTanProcedure
    {
        QString Function;
        QString Name;
        bool operator==(const TTanProcedure&) const = default;
    };
    // Those the bank named at the last synchronisation, its preferred first.
    QList<TTanProcedure> TanProcedures() const;
    void SetTanProcedures(const QList<TTanProcedure>& pProcedures);
    // The function of the procedure the user chose; empty leaves it to the bank's preference.
    QString TanProcedure() const { return GetProperty(QStringLiteral("TanProcedure")); }
    void SetTanProcedure(const QString& pFunction);
    // The procedure in use: the chosen one while the bank allows it, else the bank's preferred.
    QString EffectiveTanProcedure() const;

    // "Contact (UserID)" for lists and questions.
    QString DisplayText() const;

    QJsonObject ToJson() const;
    static std::shared_ptr<TBACContact> FromJson(const QJsonObject& pObject);

private:
    QString fId;
    QMap<QString, QString> fProperties;
    QList<std::shared_ptr<TBACAccount>> fAccounts;
    std::shared_ptr<TBACBankParameterData> fBPD;
    QString fSynchronizeError;
};
