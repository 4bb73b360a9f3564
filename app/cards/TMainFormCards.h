#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class IMessageHandler;
class QAction;
class QWidget;
class TBalloonHint;
class TDatamodBookings;
class TGiroCardListeners;
class TSmartAccountData;
class TecForm;

// The main window's side of the bank cards: the chip-card listeners and their handlers, the
// stripe-card dialog, the stripe characters typed anywhere in the window, and the new booking
// that a card's account data become. The window owns it; it owns the listeners.
class TMainFormCards : public QObject
{
    Q_OBJECT

public:
    // pReadCard is the window's action that shows the stripe-card dialog.
    TMainFormCards(QWidget& pForm, TDatamodBookings& pDatamod, QAction& pReadCard);
    ~TMainFormCards() override;

    // Creates and starts the listeners when the option asks for them.
    void StartCardListeners();
    // Stops the running listeners while the banking component or a DTA export may need the
    // card reader, and starts them again when the returned scope ends; nothing unless the
    // option asks for listeners.
    [[nodiscard]] std::shared_ptr<void> PauseCardListeners();
    void AecKarteExecute();
    // Puts a card's account number and bank code (or short bank number) into a new booking of
    // the open bookings; nothing when either is empty.
    void ApplyECCardData(const QString& pAccountNo, const QString& pBankNo);
    void DoReadGiroCard(const QString& pAccountNo, const QString& pPAN, const QDate& pExpireDate);
    void DoReadGiroCardError();
    void CloseECDialog();

    TGiroCardListeners* GiroCardListeners() const { return fGiroCardListeners.get(); }
    TecForm* ECDialog() const;
    TBalloonHint& GetBalloonHint();
    // The balloon when it was made, else none.
    TBalloonHint* BalloonHint() const;

protected:
    // Every character typed into the window passes the stripe parser first.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void FormKeyPress(QChar pKey);
    void CreateListeners();
    void NewBooking(bool pCreateNewRecord);
    // Runs a handler of the event loop: nothing may leave it.
    void Guarded(const char* pWhere, const std::function<void()>& pAction);

    QWidget& fForm;
    TDatamodBookings& fDatamod;
    std::unique_ptr<TSmartAccountData> fSmartAccount;
    std::unique_ptr<TGiroCardListeners> fGiroCardListeners;
    std::shared_ptr<IMessageHandler> fCardReaderLog;
    QPointer<TecForm> fECDialog;
    QPointer<TBalloonHint> fBalloonHint;
    // The key event last seen and its first receiver, so that a key handed on to the parents
    // of its control is parsed once.
    const QEvent* fLastKeyEvent = nullptr;
    QPointer<QWidget> fLastKeyTarget;
};
