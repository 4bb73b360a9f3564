#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class IMessageHandler;
class QAction;
class QLineEdit;
class QWidget;
class TBalloonHint;
class TBookingEditor;
class TGiroCardListeners;
class TecForm;

// The main window's side of the bank cards: the chip-card listeners and their handlers, the
// stripe-card dialog and the stripe characters typed anywhere in the window. A card's account
// data become a new booking through the booking editor. The window owns it; it owns the
// listeners.
class TMainFormCards : public QObject
{
    Q_OBJECT

public:
    // pReadCard is the window's action that shows the stripe-card dialog.
    TMainFormCards(QWidget& pForm, TBookingEditor& pEditor, QAction& pReadCard);
    ~TMainFormCards() override;

    // Creates and starts the listeners when the option asks for them.
    void StartCardListeners();
    // Stops the running listeners while the banking component or a DTA export may need the
    // card reader, and starts them again when the returned scope ends; nothing unless the
    // option asks for listeners.
    [[nodiscard]] std::shared_ptr<void> PauseCardListeners();
    void AecKarteExecute();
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
    // True when the character completed the data of a card.
    bool FormKeyPress(QChar pKey);
    void CreateListeners();
    // A stripe reader types its sentinels first: the fields' texts then are what they get back
    // once the card is recognised.
    void NoteSwipeStart(QChar pKey);
    // The fields took the stripe as typed text: each gets back what it held before.
    void RestoreSwipedFields(bool pSentinels);
    // Runs a handler of the event loop: nothing may leave it.
    void Guarded(const char* pWhere, const std::function<void()>& pAction);

    QWidget& fForm;
    TBookingEditor& fEditor;
    std::unique_ptr<TGiroCardListeners> fGiroCardListeners;
    std::shared_ptr<IMessageHandler> fCardReaderLog;
    QPointer<TecForm> fECDialog;
    QPointer<TBalloonHint> fBalloonHint;
    // The key event last seen and its first receiver, so that a key handed on to the parents
    // of its control is parsed once.
    const QEvent* fLastKeyEvent = nullptr;
    QPointer<QWidget> fLastKeyTarget;
    // The fields' texts when the last stripe began, and the key typed before the current one.
    QList<std::pair<QPointer<QLineEdit>, QString>> fTextsBeforeSwipe;
    QChar fPreviousKey;
};
