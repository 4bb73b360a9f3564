#pragma once

#include "platform/bac/IBACBusinessTransaction.h"
#include "platform/bac/IBACMessage2.h"
#include "platform/bac/IBACSegment3.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// The offline test bank as the tests use it: the built-in scenario without a PIN question,
// a journal of the orders it accepted, the account the contact has at the bank, and what a test
// changes; and a contact of user pUserID at bank code 37040044 there.
inline QJsonObject TestBankAccount(const QString& pIBAN, const QString& pAccountNumber,
                                   const QString& pName = QStringLiteral("Verein"))
{
    return {{QStringLiteral("iban"), pIBAN},
            {QStringLiteral("bic"), QStringLiteral("COBADEFFXXX")},
            {QStringLiteral("accountNumber"), pAccountNumber},
            {QStringLiteral("bankCode"), QStringLiteral("37040044")},
            {QStringLiteral("name"), pName},
            {QStringLiteral("acctName"), QStringLiteral("Girokonto")}};
}

// Writes the scenario to pPath and returns the path.
inline QString WriteTestBankScenario(const QString& pPath, const QString& pJournal,
                                     const QJsonObject& pAccount, const QJsonObject& pChanges = {})
{
    QJsonObject scenario = TBACSimulatedBank::DefaultScenario();
    scenario.insert(QStringLiteral("pinRequired"), false);
    if (!pJournal.isEmpty())
        scenario.insert(QStringLiteral("journal"), pJournal);
    if (!pAccount.isEmpty())
        scenario.insert(QStringLiteral("accounts"), QJsonArray{pAccount});
    for (auto it = pChanges.begin(); it != pChanges.end(); ++it)
        scenario.insert(it.key(), it.value());
    QFile file(pPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(scenario).toJson());
    return pPath;
}

// A PIN/TAN contact of the test bank, synchronised when pSynchronise is set, and saved.
inline std::shared_ptr<TBACContact> TestBankContact(const QString& pUserID,
                                                    const QString& pScenarioFile,
                                                    bool pSynchronise = true)
{
    auto contact = TBACContact::Create();
    contact->SetProperty(QStringLiteral("Contact"), QStringLiteral("Verein"));
    contact->SetProperty(QStringLiteral("UserID"), pUserID);
    contact->SetProperty(QStringLiteral("BankCode"), QStringLiteral("37040044"));
    contact->SetProperty(QStringLiteral("SecurityMediaType"), QStringLiteral("4"));
    contact->SetProperty(QStringLiteral("Backend"), TBACSimulatedBank::BackendName());
    contact->SetProperty(QStringLiteral("ScenarioFile"), pScenarioFile);
    if (pSynchronise)
    {
        bool failed = true;
        contact->Synchronize(0, failed);
    }
    contact->Save();
    return contact;
}

// A PIN/TAN contact of user kunde7 at bank code 37040044 whose FinTS server is pServerUrl (the
// test bank's server on loopback), through AqBanking; saved, not synchronised.
inline std::shared_ptr<TBACContact> AqBankingTestContact(const QString& pServerUrl)
{
    auto contact = TBACContact::Create();
    contact->SetProperty(QStringLiteral("Contact"), QStringLiteral("Verein"));
    contact->SetProperty(QStringLiteral("UserID"), QStringLiteral("kunde7"));
    contact->SetProperty(QStringLiteral("BankCode"), QStringLiteral("37040044"));
    contact->SetProperty(QStringLiteral("SecurityMediaType"), QStringLiteral("4"));
    contact->SetProperty(QStringLiteral("Backend"), TBACAqBankingBackend::BackendName());
    contact->SetProperty(QStringLiteral("ServerURL"), pServerUrl);
    contact->Save();
    return contact;
}

// The codes and texts of the first business transaction of an answer: "0020 text|3010 text".
inline QString TestBankCodes(const IBACMessage2& pMessage)
{
    QStringList codes;
    const auto returns = pMessage.BusinessTransactions().at(0)->ReturnSegment();
    for (int group = 2; returns->ReturnValue(group, 1); ++group)
        codes << *returns->ReturnValue(group, 1) + u' ' + *returns->ReturnValue(group, 3);
    return codes.join(u'|');
}
