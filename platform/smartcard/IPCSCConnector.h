#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

// Where a failed PC/SC call happened; the error event carries it with the PC/SC result.
enum TPCSCErrSource : quint8
{
    esInit,
    esWatch,
    esConnect,
    esTransmit
};

// One card reader seen through PC/SC: the reader list, a background watch of the chosen reader,
// the connection to an inserted card and the exchange of commands with it. All calls and every
// event happen on the user-interface thread; tests put a connector with scripted answers in place
// of the real one.
class IPCSCConnector
{
public:
    // The error code of a reader that has gone (its state bits unavailable, changed and ignore).
    static constexpr quint32 cReaderGone = 11;

    virtual ~IPCSCConnector() = default;

    // Opens the PC/SC context and fills the reader list; without a PC/SC service the list is
    // empty.
    virtual void Init() = 0;
    // The names of all card readers, in PC/SC order.
    virtual QStringList ReaderList() const = 0;
    // The reader that Open and Connect use, by its index in the reader list.
    virtual void SetReaderNum(int pIndex) = 0;
    // Starts watching the chosen reader in the background and returns at once; false when no
    // reader is chosen or the watch could not start.
    virtual bool Open() = 0;
    // Stops watching, cancels a pending wait and disconnects from a card.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Connects to the inserted card in shared mode.
    virtual bool Connect() = 0;
    virtual bool IsConnected() const = 0;
    // The card's answer including the two status bytes; empty when the transmission failed.
    // Every transmission is reported to OnError with its result, 0 on success.
    virtual QByteArray GetResponseFromCard(const QByteArray& pCommand) = 0;

    std::function<void()> OnCardInserted;
    // Raised right after OnCardInserted when a connection then stands.
    std::function<void()> OnCardActive;
    std::function<void(TPCSCErrSource pSource, quint32 pCode)> OnError;

protected:
    // The order of events for a card that has become present.
    void CardPresent()
    {
        if (OnCardInserted)
            OnCardInserted();
        if (IsConnected() && OnCardActive)
            OnCardActive();
    }
    void RaiseError(TPCSCErrSource pSource, quint32 pCode)
    {
        if (OnError)
            OnError(pSource, pCode);
    }
};
