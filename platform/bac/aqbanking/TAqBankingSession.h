#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

typedef struct AB_BANKING AB_BANKING;
class TBACContact;

// One use of AqBanking for one contact: its folder open, our GUI callbacks installed, and the
// bank's return codes of this use collected. The PIN is the one the caller was given, or asked
// for through the component's user interface when AqBanking wants it and none was given.
class TAqBankingSession
{
public:
    TAqBankingSession(const TBACContact& pContact, const QString& pPIN);
    ~TAqBankingSession();
    TAqBankingSession(const TAqBankingSession&) = delete;
    TAqBankingSession& operator=(const TAqBankingSession&) = delete;

    AB_BANKING* Banking() const;
    // Runs a command of AqBanking's FinTS provider; raises the component's error with the
    // bank's messages when it fails.
    void Control(const QStringList& pArguments, const QString& pWhat);
    // The AqBanking user of the contact, made when there is none; its unique id. Users in the
    // contact's folder whose user ID, customer ID, bank code or server address no longer are
    // the contact's are removed with their accounts first, so a changed contact never goes on
    // with what it was before. pMade tells whether the user is new and still needs the bank's
    // system id and accounts.
    QString EnsureUser(bool* pMade = nullptr);

    // The bank's return codes ("9210") with their texts, in the order they came.
    const QList<QPair<int, QString>>& Codes() const;
    // Of those, the answers to the orders of the dialogue, without its opening and closing.
    const QList<QPair<int, QString>>& OrderCodes() const;
    // Whether the user cancelled a PIN or TAN question.
    bool Cancelled() const;
    // The texts AqBanking reported as errors, for messages.
    QString ErrorText() const;
    // The AqBanking user's data (bank parameter data, user parameter data) as stored.
    QString UserFile() const;

    struct TPrivate;

private:
    std::unique_ptr<TPrivate> d;
};
