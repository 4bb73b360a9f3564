/*
 * Shows a balloon at a watched field while Caps Lock is on: the watch is a child object of the
 * field that filters its key and focus events, decides with TCapsLockState, and creates its
 * balloon in the field's window the first time it shows.
 */
#include "ui/input/TCapsLockNotice.h"

#include "ui/controls/TBalloonHint.h"
#include "ui/input/TCapsLockState.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

QString TCapsLockNotice::Header()
{
    return QStringLiteral("Feststelltaste aktiviert");
}

bool TCapsLockNotice::IsDue(const QKeyEvent& pEvent)
{
    return pEvent.key() != Qt::Key_CapsLock && TCapsLockState::IsOn(pEvent);
}

void TCapsLockNotice::Watch(QWidget& pField)
{
    // At most one watch per field, so Watch may be called again without a second filter or
    // balloon.
    if (!pField.findChild<TCapsLockNotice*>(QString(), Qt::FindDirectChildrenOnly))
        new TCapsLockNotice(pField);
}

void TCapsLockNotice::MakeSecretField(QLineEdit& pField)
{
    pField.setEchoMode(QLineEdit::Password);
    Watch(pField);
}

TBalloonHint* TCapsLockNotice::BalloonOf(const QWidget& pField)
{
    const auto* notice = pField.findChild<TCapsLockNotice*>(QString(), Qt::FindDirectChildrenOnly);
    return notice ? notice->fBalloon.data() : nullptr;
}

TCapsLockNotice::TCapsLockNotice(QWidget& pField) : QObject(&pField), fField(pField)
{
    pField.installEventFilter(this);
}

bool TCapsLockNotice::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != &fField)
        return false;
    switch (pEvent->type())
    {
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(*pEvent);
        if (key.key() != Qt::Key_CapsLock)
            Show(IsDue(key));
        // The Caps Lock key turns the state it reports around, when it reports one at all.
        else if (key.nativeScanCode() != 0)
            Show(!TCapsLockState::IsOn(key));
        break;
    }
    case QEvent::FocusIn:
        Show(TCapsLockState::KeyboardState().value_or(false));
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        Show(false);
        break;
    default:
        break;
    }
    // Returning false lets every event reach the field as well.
    return false;
}

void TCapsLockNotice::Show(bool pOn)
{
    if (!pOn)
    {
        if (fBalloon)
            fBalloon->hide();
        return;
    }
    if (!fBalloon)
        fBalloon = new TBalloonHint(fField.window());
    // Below the field, where it hides neither the field nor its label.
    fBalloon->ShowHint(fField, Header(), QString(), cShowMs, TBalloonHint::TSide::Below);
}
