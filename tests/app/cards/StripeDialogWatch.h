#pragma once

#include "app/cards/TMainFormCards.h"
#include "app/cards/TecForm.h"
#include "app/mainform/TMainForm.h"

#include <QTimer>

#include <functional>

// Runs pAction once the main window's stripe-card dialog is on screen, from inside its modal
// loop.
inline void WhenTheStripeDialogShows(TMainForm& pWindow, std::function<void(TecForm&)> pAction)
{
    auto* poll = new QTimer(&pWindow);
    QObject::connect(poll, &QTimer::timeout, poll, [&pWindow, poll, pAction] {
        TecForm* dialog = pWindow.Cards().ECDialog();
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        pAction(*dialog);
    });
    poll->start(5);
}
