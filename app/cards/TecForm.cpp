/*
 * A modal wait for a bank card swiped through a stripe reader that types like a keyboard. Key
 * presses, whether they come through the event filter or reach the form itself, go to PreviewKey.
 * It feeds digits and line ends into the parser that ECCardParser() shares with the main window
 * and restarts a single-shot timer on each character. When the timer fires, CloseTimerTimer asks
 * the parser for the card and accepts the dialog.
 */
#include "app/cards/TecForm.h"

#include "app/cards/TECCardInfo.h"
#include "app/cards/TECCardOnTheFlyParser.h"
#include "ui/forms/THelp.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// Each character restarts this wait, so a pause of this length ends the read.
constexpr int cCloseDelayMs = 750;
constexpr int cHelpContext = 90;
} // namespace

TecForm::TecForm(QWidget* pOwner) : TQUORForm(pOwner)
{
    setObjectName(QStringLiteral("ecForm"));
    setWindowTitle(QStringLiteral("EC-Karte auslesen"));
    // A fixed dialog border: no minimise or maximise, no resizing (the layout fixes the size).
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    THelp::SetHelpContext(this, cHelpContext);

    auto* group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("Bitte EC-Karte in das Lesegerät einführen"), group);
    label->setAlignment(Qt::AlignCenter);
    groupLayout->addWidget(label);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    btn_ecabb = buttons->button(QDialogButtonBox::Cancel);
    btn_ecabb->setObjectName(QStringLiteral("btn_ecabb"));
    btn_ecabb->setText(QStringLiteral("&Abbrechen"));
    btn_ecabb->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
    // The dialog takes its layout's size: the group's minimum of 285 by 50 plus the button row.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    group->setMinimumSize(285, 50);

    CloseTimer = new QTimer(this);
    CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
    CloseTimer->setInterval(cCloseDelayMs);
    CloseTimer->setSingleShot(true);
    connect(CloseTimer, &QTimer::timeout, this, &TecForm::CloseTimerTimer);

    // The parser is shared, so this drops characters typed before the dialog opened that would
    // otherwise join the card's data.
    ECCardParser().ResetBuffer();
}

bool TecForm::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The form watches the whole application: only the keys of its own controls are its own.
    auto* widget = qobject_cast<QWidget*>(pWatched);
    // Keys for controls inside this dialog are taken before the control sees them; keys for other
    // windows go on unchanged.
    if (widget && widget->window() == this && PreviewKey(pEvent))
        return true;
    return TQUORForm::eventFilter(pWatched, pEvent);
}

void TecForm::keyPressEvent(QKeyEvent* pEvent)
{
    if (!PreviewKey(pEvent))
        TQUORForm::keyPressEvent(pEvent);
}

bool TecForm::PreviewKey(QEvent* pEvent)
{
    // Releases are swallowed only while a read is under way, matching the presses taken.
    if (pEvent->type() == QEvent::KeyRelease)
        return CloseTimer->isActive();
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(pEvent);
    // Escape cancels even mid-read, when the Cancel button is already disabled.
    if (key->key() == Qt::Key_Escape)
    {
        reject();
        return true;
    }
    const QString text = key->text();
    // Keys without text, such as Shift or arrows, are left alone and do not restart the wait.
    if (text.isEmpty())
        return false;
    // Every key with text is taken and restarts the wait, even when none of its characters reach
    // the parser.
    btn_ecabb->setEnabled(false);
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'\r' || c == u'\n')
            ECCardParser().AppendBuffer(c);
    CloseTimer->start();
    return true;
}

void TecForm::CloseTimerTimer()
{
    CloseTimer->stop();
    TECCardOnTheFlyParser& parser = ECCardParser();
    // The input always ends with a line end, whether or not the reader sent one.
    parser.AppendBuffer(QChar(u'\r'));
    // With no card recognised, the dialog still ends with OK and empty bank code and account
    // number.
    if (const std::unique_ptr<TECCardInfo> info = parser.GetEcCardInfo())
    {
        fBLZ = info->BankNo();
        fKtoNr = info->AccountNo();
    }
    accept();
}
