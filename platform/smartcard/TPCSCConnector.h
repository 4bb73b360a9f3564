#pragma once

#include "platform/smartcard/IPCSCConnector.h"

#include <QObject>

#include <atomic>
#include <thread>

// The connector over pcsclite. A thread per open connector waits for state changes of its reader
// and only posts them to this object, so card events and the exchange with the card run on the
// user-interface thread. The watch has a PC/SC context of its own: a wait blocks its context, and
// SCardCancel ends the wait when the connector closes.
class TPCSCConnector : public QObject, public IPCSCConnector
{
    Q_OBJECT

public:
    explicit TPCSCConnector(QObject* pParent = nullptr);
    ~TPCSCConnector() override;

    void Init() override;
    QStringList ReaderList() const override { return fReaders; }
    void SetReaderNum(int pIndex) override;
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return fWatcher.joinable(); }
    bool Connect() override;
    bool IsConnected() const override { return fCard != 0; }
    QByteArray GetResponseFromCard(const QByteArray& pCommand) override;

private:
    // Runs in the watching thread.
    void Watch(const QByteArray& pReader, quint64 pGeneration);
    // Runs on the user-interface thread for every state the watch saw.
    void StateChanged(quint64 pGeneration, qint64 pResult, quint32 pState);
    void Disconnect();
    void ReleaseContext();

    // pcsclite's SCARDCONTEXT and SCARDHANDLE are long.
    long fContext = 0;
    long fWatchContext = 0;
    long fCard = 0;
    unsigned long fProtocol = 0;
    QStringList fReaders;
    int fReaderNum = -1;
    bool fCardPresent = false;
    std::thread fWatcher;
    std::atomic<bool> fStopping{false};
    // Posts of an earlier watch that arrive after Close are dropped by their number.
    quint64 fGeneration = 0;
};
