/*
 * Drives a card reader through pcsclite: Init opens the main context and reads the reader names,
 * Open starts a watching thread on a second context, and Connect and GetResponseFromCard use the
 * main context for the card. The thread touches no card state; it posts each status result to
 * StateChanged on the object's thread, which raises the events. fGeneration numbers each watch, so
 * the posts of a watch that Close has cancelled and joined are dropped.
 */
#include "platform/smartcard/TPCSCConnector.h"

#include "core/log/TCommonMessageManager.h"

#include <winscard.h>

#include <array>
#include <type_traits>

// The header stores the handles as plain long; this check keeps those fields the same type as
// pcsclite's handles.
static_assert(std::is_same_v<SCARDCONTEXT, long> && std::is_same_v<SCARDHANDLE, long>);

namespace
{
// A wait ends at least this often, so a cancel that came before the wait began is not lost.
constexpr DWORD cWatchTimeoutMs = 500;

QString ResultText(LONG pResult)
{
    return QStringLiteral("%1 (0x%2)")
        .arg(QString::fromLocal8Bit(pcsc_stringify_error(pResult)))
        .arg(quint32(pResult), 8, 16, QChar(u'0'));
}
} // namespace

TPCSCConnector::TPCSCConnector(QObject* pParent) : QObject(pParent) {}

TPCSCConnector::~TPCSCConnector()
{
    Close();
    ReleaseContext();
}

void TPCSCConnector::Init()
{
    ReleaseContext();
    fReaders.clear();
    // A failed context is reset to 0, so ReleaseContext and the checks in Open and Connect see
    // none.
    LONG result = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &fContext);
    if (result != SCARD_S_SUCCESS)
    {
        fContext = 0;
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TPCSCConnector.Init: no PC/SC context: ") + ResultText(result));
        RaiseError(esInit, quint32(result));
        return;
    }
    DWORD size = 0;
    // The first call only asks for the buffer size; no readers at all is a silent result with an
    // empty list.
    result = SCardListReaders(fContext, nullptr, nullptr, &size);
    if (result == SCARD_E_NO_READERS_AVAILABLE)
        return;
    QByteArray names(qsizetype(size), '\0');
    if (result == SCARD_S_SUCCESS)
        result = SCardListReaders(fContext, nullptr, names.data(), &size);
    if (result != SCARD_S_SUCCESS)
    {
        if (result != SCARD_E_NO_READERS_AVAILABLE)
            RaiseError(esInit, quint32(result));
        return;
    }
    // A multi-string: names ended by a zero byte, the list by an empty name.
    for (const QByteArray& name : names.left(qsizetype(size)).split('\0'))
        if (!name.isEmpty())
            fReaders.append(QString::fromUtf8(name));
}

void TPCSCConnector::SetReaderNum(int pIndex)
{
    Close();
    fReaderNum = pIndex;
}

bool TPCSCConnector::Open()
{
    if (IsOpen())
        return true;
    if (!fContext || fReaderNum < 0 || fReaderNum >= fReaders.size())
        return false;
    const LONG result = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &fWatchContext);
    if (result != SCARD_S_SUCCESS)
    {
        fWatchContext = 0;
        RaiseError(esWatch, quint32(result));
        return false;
    }
    fStopping = false;
    fCardPresent = false;
    // The generation is raised before the thread starts, so every post of this watch carries the
    // new number.
    fWatcher =
        std::thread(&TPCSCConnector::Watch, this, fReaders[fReaderNum].toUtf8(), ++fGeneration);
    return true;
}

void TPCSCConnector::Close()
{
    if (fWatcher.joinable())
    {
        // fStopping is set before the cancel, so a wait that begins after SCardCancel still ends
        // within cWatchTimeoutMs and sees the flag.
        fStopping = true;
        SCardCancel(fWatchContext);
        fWatcher.join();
        SCardReleaseContext(fWatchContext);
        fWatchContext = 0;
        // Posts of the joined thread still in the queue now carry an old number and are ignored by
        // StateChanged.
        ++fGeneration;
    }
    Disconnect();
    fCardPresent = false;
}

bool TPCSCConnector::Connect()
{
    Disconnect();
    if (!fContext || fReaderNum < 0 || fReaderNum >= fReaders.size())
        return false;
    const QByteArray reader = fReaders[fReaderNum].toUtf8();
    DWORD protocol = 0;
    // Either T=0 or T=1 is accepted; the negotiated one is kept to choose the request header in
    // GetResponseFromCard.
    const LONG result = SCardConnect(fContext, reader.constData(), SCARD_SHARE_SHARED,
                                     SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &fCard, &protocol);
    if (result != SCARD_S_SUCCESS)
    {
        fCard = 0;
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TPCSCConnector.Connect: %1: ").arg(fReaders[fReaderNum]) +
            ResultText(result));
        RaiseError(esConnect, quint32(result));
        return false;
    }
    fProtocol = protocol;
    return true;
}

QByteArray TPCSCConnector::GetResponseFromCard(const QByteArray& pCommand)
{
    if (!fCard)
    {
        RaiseError(esTransmit, quint32(SCARD_E_INVALID_HANDLE));
        return {};
    }
    // The longest short answer: 256 data bytes and the status word.
    std::array<BYTE, 258> answer{};
    DWORD length = DWORD(answer.size());
    const SCARD_IO_REQUEST* protocol = fProtocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
    const LONG result =
        SCardTransmit(fCard, protocol, reinterpret_cast<const BYTE*>(pCommand.constData()),
                      DWORD(pCommand.size()), nullptr, answer.data(), &length);
    RaiseError(esTransmit, quint32(result));
    if (result != SCARD_S_SUCCESS)
        return {};
    return QByteArray(reinterpret_cast<const char*>(answer.data()), qsizetype(length));
}

void TPCSCConnector::Watch(const QByteArray& pReader, quint64 pGeneration)
{
    SCARD_READERSTATE state{};
    state.szReader = pReader.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    // Starting as unaware makes the first wait return the reader's current state at once, so a
    // card already inserted before Open is reported.
    while (!fStopping)
    {
        const LONG result = SCardGetStatusChange(fWatchContext, cWatchTimeoutMs, &state, 1);
        if (fStopping || result == SCARD_E_CANCELLED)
            return;
        // A timeout only lets the loop look at fStopping again.
        if (result == SCARD_E_TIMEOUT)
            continue;
        const quint32 eventState = quint32(state.dwEventState);
        // Only the result and the state bits cross to the object's thread, where the queued call
        // runs StateChanged.
        QMetaObject::invokeMethod(
            this,
            [this, pGeneration, result, eventState] {
                StateChanged(pGeneration, result, eventState);
            },
            Qt::QueuedConnection);
        // After an error or a vanished reader the thread ends by itself; IsOpen stays true until
        // Close joins it.
        if (result != SCARD_S_SUCCESS)
            return;
        if (eventState & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE))
            return;
        // The state just seen becomes the expected one, without the changed bit, so the next wait
        // returns only on a new change.
        state.dwCurrentState = state.dwEventState & ~DWORD(SCARD_STATE_CHANGED);
    }
}

void TPCSCConnector::StateChanged(quint64 pGeneration, qint64 pResult, quint32 pState)
{
    if (pGeneration != fGeneration || !IsOpen())
        return;
    // A stopped PC/SC service takes its readers with it.
    const bool readerGone =
        pResult == SCARD_E_UNKNOWN_READER || pResult == SCARD_E_READER_UNAVAILABLE ||
        pResult == SCARD_E_NO_SERVICE || pResult == SCARD_E_SERVICE_STOPPED ||
        (pResult == SCARD_S_SUCCESS && (pState & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE)));
    if (readerGone)
    {
        RaiseError(esWatch, cReaderGone);
        return;
    }
    if (pResult != SCARD_S_SUCCESS)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TPCSCConnector.Watch: the watch ended: ") + ResultText(LONG(pResult)));
        RaiseError(esWatch, quint32(pResult));
        return;
    }
    // A mute or ignored card counts as absent, so a card that cannot answer raises no insertion
    // event.
    const bool present = (pState & SCARD_STATE_PRESENT) && !(pState & SCARD_STATE_MUTE) &&
                         !(pState & SCARD_STATE_IGNORE);
    if (present && !fCardPresent)
    {
        fCardPresent = true;
        CardPresent();
    }
    else if (!present && fCardPresent)
    {
        fCardPresent = false;
        // Removal raises no event; it only drops the connection to the card.
        Disconnect();
    }
}

void TPCSCConnector::Disconnect()
{
    if (fCard)
        SCardDisconnect(fCard, SCARD_LEAVE_CARD);
    fCard = 0;
}

void TPCSCConnector::ReleaseContext()
{
    if (fContext)
        SCardReleaseContext(fContext);
    fContext = 0;
}
