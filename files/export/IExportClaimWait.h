#pragma once

#include <QString>

#include <memory>

// What the user sees while an export waits for the database's export lock, which another export
// holds: the export library has no display, so the program installs a window for it at start-up.
// Without one, the wait is told in a line on standard error, as a command-line run needs it.
// Only a wait is told: a lock that is free at once asks nothing of it.
class IExportClaimWait
{
public:
    virtual ~IExportClaimWait() = default;

    // The lock is taken; the export waits at most pWaitSeconds for it. Called once per wait,
    // before the first Pause.
    virtual void Begin(int pWaitSeconds) = 0;
    // Lets about pMilliseconds pass before the lock is asked for again; false when the user gave
    // up waiting, which ends the export with nothing claimed.
    virtual bool Pause(int pMilliseconds) = 0;
    // The wait is over: the lock was had, the time ran out or the user gave up.
    virtual void End() = 0;

    // Installs the wait; an empty pointer puts back the line on standard error.
    static void SetService(std::shared_ptr<IExportClaimWait> pService);
    static std::shared_ptr<IExportClaimWait> Service();

    // The wait's length as the texts name it ("1 Sekunde", "60 Sekunden").
    static QString SecondsText(int pSeconds);
};
