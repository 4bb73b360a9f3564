#pragma once

#include "ui/update/TUpdateCheckResult.h"

#include <QPointer>
#include <QThread>

class TCheckForUpdateAction;

// The automatic update check's worker: waits its delay, asks the version service and keeps what it
// found. It touches nothing but its own fields; the action reads them in its end handler on the
// user-interface thread, and the thread is freed there.
class TCheckForUpdateThread : public QThread
{
    Q_OBJECT

public:
    // Starts at once.
    TCheckForUpdateThread(TCheckForUpdateAction* pOwner, int pExecDelay);

    int ExecDelay() const { return fExecDelay; }
    const TUpdateCheckResult& Result() const { return fResult; }
    QString NewVersion() const { return fResult.NewVersion; }
    int MinOSBuildNumber() const { return fResult.MinOSBuildNumber; }

protected:
    void run() override;

private:
    QPointer<TCheckForUpdateAction> fOwner;
    int fExecDelay; // ms
    QString fAddress;
    TVersion fRunningVersion;
    TUpdateCheckResult fResult;
};
