#pragma once

#include "platform/smartcard/IPCSCConnector.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class TGiroCardReader;

using TGiroCardReaderEvent =
    std::function<void(const QString& pAccountNo, const QString& pPAN, const QDate& pExpireDate)>;
using TGiroCardNotifyEvent = std::function<void(TGiroCardReader& pSender)>;

// Watches one card reader and reads the account data of a German bank card (a girocard, or a
// V PAY card) inserted there: it selects the card application, reads the record with the short
// bank number, the account and the expiry date, and reports them. Everything runs on the
// user-interface thread; the connector's watch only posts.
class TGiroCardReader
{
public:
    explicit TGiroCardReader(std::unique_ptr<IPCSCConnector> pConnector);
    ~TGiroCardReader();
    TGiroCardReader(const TGiroCardReader&) = delete;
    TGiroCardReader& operator=(const TGiroCardReader&) = delete;

    IPCSCConnector& Connector() { return *fGiroCard; }
    QStringList CardReaders() const { return fGiroCard->ReaderList(); }
    void SetReaderNum(int pIndex) { fGiroCard->SetReaderNum(pIndex); }
    void Start();
    void Stop();

    // The last card's values; empty and invalid before a read.
    QString PAN() const { return fPAN; }
    QString AccountNo() const { return fAccountNo; }
    QDate Date() const { return fDate; }

    // The record parsers take the record as hexadecimal text. Without a match they leave the
    // outputs as they are and return false. The account loses its leading zeros; the expiry
    // date is the last day of the card's month, invalid when the month is not one.
    static bool Parse(const QString& pInput, QString& pPAN, QString& pAccountID,
                      QDate& pExpireDate);
    static bool ParseVPAY(const QString& pInput, QString& pPAN, QString& pAccountID,
                          QDate& pExpireDate);
    static bool ParseVPAY_V4(const QString& pInput, QString& pPAN, QString& pAccountID,
                             QDate& pExpireDate);

    TGiroCardReaderEvent OnReadGiroCard;
    // Raised when the card could not be read: neither application, or a record without the
    // card's data.
    TGiroCardNotifyEvent OnReadGiroCardError;
    TGiroCardNotifyEvent OnReaderError;

private:
    void GiroCardCardInserted();
    void GiroCardCardActive();
    void GiroCardError(TPCSCErrSource pSource, quint32 pCode);
    // Sends the command written as hexadecimal text; the answer as upper-case hexadecimal text,
    // empty when the transmission failed.
    QString Exchange(const QString& pCommand);
    void ReadGiroCardError();

    std::unique_ptr<IPCSCConnector> fGiroCard;
    QString fPAN;
    QString fAccountNo;
    QDate fDate;
};
