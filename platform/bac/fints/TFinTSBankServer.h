#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

// The simulated bank as a FinTS 3.0 PIN/TAN server: answers the messages a FinTS client posts
// over HTTP (base64 bodies) on 127.0.0.1, from the same scenario that drives the offline test
// bank (bank parameter data, accounts, balance, PIN, return codes, TAN questions and journal per
// business transaction; see tests/data/banking/README.md). It serves on a thread of its own,
// so that a client blocking in its own thread is answered.
class TFinTSBankServer
{
public:
    // Listens on a free port of 127.0.0.1; raises the banking layer's error when it cannot.
    TFinTSBankServer(const QJsonObject& pScenario, const QString& pBankCode);
    ~TFinTSBankServer();
    TFinTSBankServer(const TFinTSBankServer&) = delete;
    TFinTSBankServer& operator=(const TFinTSBankServer&) = delete;

    // "http://127.0.0.1:<port>/fints"
    QString Url() const;
    // The messages received so far, decoded, for tests that look at what a client sent.
    QList<QByteArray> Received() const;

    // One answer of the bank to a decoded client message, without the network.
    class TBank;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

// The bank behind the server: dialogues, PIN and TAN checks and business transactions.
class TFinTSBankServer::TBank
{
public:
    TBank(QJsonObject pScenario, QString pBankCode);
    ~TBank();
    QByteArray Answer(const QByteArray& pMessage);

private:
    struct TState;
    std::unique_ptr<TState> s;
};
