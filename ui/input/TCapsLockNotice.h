#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QLineEdit;
class QWidget;
class TBalloonHint;

// The notice "Feststelltaste aktiviert" at fields where Caps Lock changes what is typed unseen:
// the amount field of the booking editor and every password or PIN field. One decision for all
// of them (IsDue); a watched field shows the notice in a balloon of its window while Caps Lock is
// on, also over a modal dialog, where passwords are asked.
class TCapsLockNotice : public QObject
{
    Q_OBJECT

public:
    // How long the notice stays, in milliseconds, unless Caps Lock goes off before.
    static constexpr int cShowMs = 3000;

    static QString Header();
    // Whether a key press in a field calls for the notice. The Caps Lock key itself reports the
    // state from before it was pressed, so it never does.
    static bool IsDue(const QKeyEvent& pEvent);
    // Shows the notice at pField while Caps Lock is on: when a key is pressed in it and when it
    // gets the focus (where the keyboard can be asked); hides it when Caps Lock goes off or the
    // field loses the focus. The watch belongs to the field.
    static void Watch(QWidget& pField);
    // Makes pField a password or PIN field: what is typed stays hidden, and it is watched.
    static void MakeSecretField(QLineEdit& pField);
    // The balloon of pField's watch; nullptr before it showed the notice once.
    static TBalloonHint* BalloonOf(const QWidget& pField);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit TCapsLockNotice(QWidget& pField);
    void Show(bool pOn);

    QWidget& fField;
    QPointer<TBalloonHint> fBalloon;
};
