#pragma once

#include "core/utils/TThread.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// The limit of a wait for something a test expects to happen. It measures nothing: it only ends
// a wait for what will never come, so that the test fails with its own message rather than being
// stopped by CTest, and a machine under full load stays far within it.
constexpr int cHangLimitMs = 120000;

// Runs the event loop until pDone holds; false when it did not within pLimitMs. Between checks
// the loop sleeps until an event comes or a few milliseconds have passed, so a wait does not
// take a core from the other tests.
inline bool RunEventsUntil(const std::function<bool()>& pDone, int pLimitMs = cHangLimitMs)
{
    const QDeadlineTimer deadline(pLimitMs);
    while (!pDone())
    {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the main thread's pending hand-overs until the condition holds; false after pTimeoutMs.
inline bool WaitUntil(const std::function<bool()>& pCondition, int pTimeoutMs = cHangLimitMs)
{
    for (int waited = 0; waited < pTimeoutMs; waited += 5)
    {
        if (pCondition())
            return true;
        TThread::CheckSynchronize(5);
    }
    return pCondition();
}
