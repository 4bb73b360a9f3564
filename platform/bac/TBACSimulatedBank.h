#pragma once

#include "platform/bac/IBACBackend.h"

#include <QJsonObject>
#include <QList>
#include <QPair>

// The offline test bank: answers dialogues and synchronisations from a scenario file instead of
// a bank's server. The scenario (JSON) gives the bank parameter data, the accounts, the balance
// and the return codes per business transaction or per executed segment; see
// tests/data/banking/README.md. Without a scenario file the built-in one is used: every
// business transaction of the program, every pain version, a balance of 1.234,50 EUR, and every
// account at the contact's bank code that an own account links to it.
class TBACSimulatedBank : public IBACBackend
{
public:
    // Raises EOleException for a scenario file that cannot be read.
    explicit TBACSimulatedBank(const QString& pScenarioFile);

    bool NeedsPIN() const override;
    void Synchronize(TBACContact& pContact) override;
    std::shared_ptr<IBACDialog> OpenDialog(const std::shared_ptr<TBACContact>& pContact,
                                           const QString& pPIN) override;
    // Only while the scenario names no accounts of its own, and only at the contact's bank code.
    std::shared_ptr<TBACAccount> AccountOnRequest(const TBACContact& pContact, const QString& pIBAN,
                                                  const QString& pBIC, const QString& pAccountNo,
                                                  const QString& pBankCode) override;

    // The property value of "Backend" that selects this bank.
    static QString BackendName() { return QStringLiteral("Simulation"); }
    static QJsonObject DefaultScenario();
    // The scenario's rule for a segment: by its place in the dialogue, or by its name.
    static QJsonObject Rule(const QJsonObject& pScenario, const QString& pName, int pIndex);
    // The return codes a rule gives; empty for the default answer.
    static QList<QPair<int, QString>> RuleCodes(const QJsonObject& pRule);
    // Notes an accepted order in the scenario's journal, with the message id of its pain XML.
    static void Journal(const QJsonObject& pScenario, const QString& pName, const QString& pXml);

private:
    QJsonObject fScenario;
};
