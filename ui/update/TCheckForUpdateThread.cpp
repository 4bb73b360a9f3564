#include "ui/update/TCheckForUpdateThread.h"

#include "ui/update/TCheckForUpdateAction.h"

TCheckForUpdateThread::TCheckForUpdateThread(TCheckForUpdateAction* pOwner, int pExecDelay)
    : fOwner(pOwner), fExecDelay(pExecDelay), fAddress(pOwner->VersionQueryAddress()),
      fRunningVersion(pOwner->RunningVersion())
{
    start();
}

void TCheckForUpdateThread::run()
{
    // Waits in short steps, so that the end of the action or a user's check ends it at once.
    for (int waited = 0; waited < fExecDelay; waited += 50)
    {
        if (isInterruptionRequested())
            return;
        msleep(50);
    }
    if (isInterruptionRequested())
        return;
    fResult = TCheckForUpdateAction::QueryVersion(fAddress, fRunningVersion);
}
