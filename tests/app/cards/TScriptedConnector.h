#pragma once

#include "platform/smartcard/IPCSCConnector.h"
#include "platform/smartcard/TPCSCConnectorFactory.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

// Card readers for tests: the card answers each command (as upper-case hexadecimal text) from a
// table, and the test inserts cards and unplugs readers by hand. While it lives, the connector
// factory makes its connectors.
class TScriptedCards
{
public:
    class TConnector : public IPCSCConnector
    {
    public:
        explicit TConnector(TScriptedCards& pCards) : fCards(pCards) {}
        void Init() override { fReaders = fCards.Readers; }
        QStringList ReaderList() const override { return fReaders; }
        void SetReaderNum(int pIndex) override { fReaderNum = pIndex; }
        bool Open() override
        {
            fOpen = fReaderNum >= 0 && fReaderNum < fReaders.size();
            return fOpen;
        }
        void Close() override
        {
            fOpen = false;
            fConnected = false;
        }
        bool IsOpen() const override { return fOpen; }
        bool Connect() override
        {
            fConnected = fOpen;
            return fConnected;
        }
        bool IsConnected() const override { return fConnected; }
        QByteArray GetResponseFromCard(const QByteArray& pCommand) override
        {
            const QString command = QString::fromLatin1(pCommand.toHex().toUpper());
            fCards.Sent << command;
            RaiseError(esTransmit, 0);
            return QByteArray::fromHex(fCards.Answers.value(command).toLatin1());
        }
        int ReaderNum() const { return fReaderNum; }
        // A card put into the watched reader.
        void InsertCard()
        {
            if (fOpen)
                CardPresent();
        }
        void Unplug() { RaiseError(esWatch, cReaderGone); }

    private:
        TScriptedCards& fCards;
        QStringList fReaders;
        int fReaderNum = -1;
        bool fOpen = false;
        bool fConnected = false;
    };

    TScriptedCards()
    {
        TPCSCConnectorFactory::Install([this] {
            auto connector = std::make_unique<TConnector>(*this);
            Made.push_back(connector.get());
            return connector;
        });
    }
    ~TScriptedCards() { TPCSCConnectorFactory::Reset(); }
    TScriptedCards(const TScriptedCards&) = delete;
    TScriptedCards& operator=(const TScriptedCards&) = delete;

    // A girocard of account 1234567, valid to the end of pExpiry's month.
    void GiroCard(const QDate& pExpiry, const QString& pPAN = QStringLiteral("12345"))
    {
        Answers = {{SelectGiro(), QStringLiteral("9000")},
                   {SelectFile(), QStringLiteral("9000")},
                   {ReadRecord3(), QStringLiteral("70185A0A672") + pPAN +
                                       QStringLiteral("00012345670D") + pExpiry.toString("yyMM") +
                                       QStringLiteral("9000")}};
    }

    static QString SelectGiro() { return QStringLiteral("00A4040C07A0000000043060"); }
    static QString SelectVPay() { return QStringLiteral("00A4040C07A0000000032020"); }
    static QString SelectFile() { return QStringLiteral("00A4020C020401"); }
    static QString ReadRecord3() { return QStringLiteral("00B2030400"); }
    static QString ReadRecord4() { return QStringLiteral("00B2040400"); }

    QStringList Readers{QStringLiteral("Lesegerät 0")};
    QHash<QString, QString> Answers;
    QStringList Sent;
    // Every connector made so far, the one for counting the readers first; they belong to the
    // readers.
    std::vector<TConnector*> Made;
};
