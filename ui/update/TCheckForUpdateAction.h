#pragma once

#include "core/utils/TVersion.h"
#include "ui/update/TUpdateCheckResult.h"

#include <QAction>
#include <QPointer>

#include <memory>

class TCheckForUpdateThread;
class TDelayedProcedure;

// The menu action that asks the maker's version service for the newest version of the program
// and tells the user when a newer one exists. Besides the user's click it checks by itself in the
// background once per interval. The query may run on a worker; what it found is reported, and
// the options are written, on the user-interface thread only.
class TCheckForUpdateAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(bool AutomaticCheck READ AutomaticCheck WRITE SetAutomaticCheck)
    Q_PROPERTY(
        int AutomaticCheckInterval READ AutomaticCheckInterval WRITE SetAutomaticCheckInterval)
    Q_PROPERTY(bool NextUpdateIsMajor READ NextUpdateIsMajor WRITE SetNextUpdateIsMajor)

public:
    // The answers of the update dialog's command buttons.
    static constexpr int cUpdateNow = 100;

    // Schedules the automatic check (when the product id is above 0).
    explicit TCheckForUpdateAction(QObject* pParent = nullptr);
    // Stops a scheduled or running automatic check.
    ~TCheckForUpdateAction() override;

    bool AutomaticCheck() const { return fAutomaticCheck; }
    void SetAutomaticCheck(bool pValue) { fAutomaticCheck = pValue; }
    int AutomaticCheckInterval() const { return fAutomaticCheckInterval; }
    void SetAutomaticCheckInterval(int pDays) { fAutomaticCheckInterval = pDays; }
    bool NextUpdateIsMajor() const { return fNextUpdateIsMajor; }
    void SetNextUpdateIsMajor(bool pValue) { fNextUpdateIsMajor = pValue; }
    bool AutoCheckDeactivatedByUser() const { return fAutoCheckDeactivatedByUser; }
    // Also saves the settings.
    void SetAutoCheckDeactivatedByUser(bool pValue);
    // Serial date and time of the last automatic check.
    double LastAutoCheck() const { return fLastAutoCheck; }
    void SetLastAutoCheck(double pValue) { fLastAutoCheck = pValue; }
    TCheckForUpdateThread* AutoCheckThread() const;

    // The user's check: stops an automatic one, then asks interactively; with Ctrl held the
    // update dialog is offered even for the current version.
    void ExecuteTarget();
    // A check from a menu without the action.
    static void CheckForUpdate();

    // The body of the delayed start: checks the preconditions and, when the interval has passed,
    // starts the thread. Public for the program's and the tests' direct start.
    void RunAutomaticCheck();

    // Asks the service; safe on any thread (it only reads its arguments).
    static TUpdateCheckResult QueryVersion(const QString& pAddress, const TVersion& pRunning);
    // Reads the service's reply.
    static TUpdateCheckResult ParseVersionReply(const QString& pReply, const TVersion& pRunning);
    // Reports a result on the user-interface thread: the system log for a broken reply, the
    // option LatestOnlineVersion and NextUpdateIsMajor for a newer version, and, when interactive,
    // the dialogs.
    void ReportResult(const TUpdateCheckResult& pResult, bool pAlwaysOffer, bool pInteractive,
                      bool pQuietWhenCurrent);
    // Whether an update with this lowest supported system build runs here.
    static bool IsCompatible(int pMinOSBuildNumber);

    // The version service's address: the maker's web site with path and query.
    QString VersionQueryAddress() const;
    // The version compared against; the running program's file version unless set (tests).
    TVersion RunningVersion() const;
    void SetRunningVersion(const TVersion& pVersion) { fRunningVersion = pVersion; }
    // The delay of the automatic check's thread before it asks, in ms (10000).
    void SetAutoCheckExecDelay(int pMilliseconds) { fAutoCheckExecDelay = pMilliseconds; }
    // The system build the minimum build of an update is compared with. No Windows build limits a
    // Linux installation, so it is the highest number unless set (tests).
    static int RunningOSBuildNumber();
    static void SetRunningOSBuildNumber(int pBuild);

    void LoadSettings();
    void SaveSettings();

private:
    void StopAutomaticCheck();
    void AutoCheckThreadFinished();
    void ShowUpdateDialog(const QString& pVersion, int pMinOSBuildNumber);
    void ShowUpToDateDialog();
    void ShowErrorDialog(const QString& pText);
    // The task dialog's check box for automatic actions; its state is stored afterwards.
    void AddCheckBox(struct TTaskDialogProperties& pProperties);
    void TakeCheckBox(const struct TTaskDialogProperties& pProperties);

    bool fAutomaticCheck = true;
    int fAutomaticCheckInterval = 14;
    bool fNextUpdateIsMajor = false;
    bool fAutoCheckDeactivatedByUser = false;
    double fLastAutoCheck = 0;
    QPointer<TCheckForUpdateThread> fAutoCheckThread;
    std::shared_ptr<TDelayedProcedure> fWorkItem;
    TVersion fRunningVersion = TVersion::Invalid();
    int fAutoCheckExecDelay = 10000;
};
