#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the next modal window as soon as it shows, the way a user would: the dialog under test
// runs its own event loop, so the action has to come from inside that loop.
inline void WhenModalShows(std::function<void(QWidget* pWindow)> pAction)
{
    auto* poll = new QTimer();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, pAction] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        pAction(modal);
    });
    poll->start();
}

// The number of dialogs and windows the application has open or hidden.
inline int TopLevelWidgetCount()
{
    return int(QApplication::topLevelWidgets().size());
}
