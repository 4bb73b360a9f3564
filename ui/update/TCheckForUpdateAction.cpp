/*
 * Provides a menu action that asks the maker's server for this product's current version and tells
 * the user whether a newer one exists. A manual trigger queries on the user-interface thread and
 * shows a result dialog. The automatic check is scheduled through a delayed procedure, starts a
 * background thread at most once per interval, and only shows a dialog when a newer version
 * exists. The XML reply is parsed into a TUpdateCheckResult, which ReportResult turns into
 * event-log entries, a stored latest version and dialogs. The automatic-check switch and the time
 * of the last check persist in the global options when they exist, otherwise under the current
 * user's registry key.
 */
#include "ui/update/TCheckForUpdateAction.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/options/TCheckForUpdateOptions.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/options/TQuorGlobalOptions.h"
#include "core/registry/TRegistry.h"
#include "core/rtl/DateTime.h"
#include "core/utils/TDialog.h"
#include "core/utils/TTaskDialogProperties.h"
#include "system/pool/TDelayedProcedure.h"
#include "ui/forms/THelp.h"
#include "ui/net/QuorNetDownload.h"
#include "ui/product/QuorProduct.h"
#include "ui/update/TCheckForUpdateThread.h"

#include <QCursor>
#include <QDomDocument>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>

#include <climits>
#include <cstring>

namespace
{
// Delays in milliseconds: the automatic check's start after construction, the longest wait for the
// main window, and how long stopping waits for the check thread.
constexpr int cAutoStartDelayMs = 10000;
constexpr int cWaitForMainFormMs = 30000;
constexpr int cStopThreadTimeoutMs = 3000;
// Results of the custom task-dialog buttons, compared with the dialog's answer in
// ShowUpdateDialog.
constexpr int cGoToCustomerArea = 101;
constexpr int cGoToWebSite = 102;
constexpr int cCancel = 103;

const char* const cMakerName = "QUOR Software";

QString ErrorTitle()
{
    return QStringLiteral("Error while performing \"Check for Update\"");
}

QString EventLogHint()
{
    return QStringLiteral("For more details please take a look in your Windows event log "
                          "(category \"Application\").");
}

QString UnableToConnect()
{
    return QStringLiteral("Unable to connect to the server.");
}

QString RegistryKey()
{
    return QStringLiteral("SOFTWARE\\QUOR Software\\") + TApplicationHelper::Title();
}

// INT_MAX until SetRunningOSBuildNumber sets a build, so by default every minimum build other than
// -1 passes the comparison in IsCompatible.
int& OSBuildOverride()
{
    static int build = INT_MAX;
    return build;
}

// Null when there are no global options, in which case the settings go to the registry instead.
TCheckForUpdateOptions* OptionsStore()
{
    TQuorGlobalOptions* options = TQuorGlobalOptions::Instance();
    return options ? options->CheckForUpdateOptions() : nullptr;
}

// Used in asserts: settings and dialogs are only touched from the thread that owns the application
// object.
bool IsUiThread()
{
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

TCheckForUpdateAction::TCheckForUpdateAction(QObject* pParent)
    : QAction(QStringLiteral("Check for &Update..."), pParent)
{
    setStatusTip(QStringLiteral("Checks if a newer version of this software is available"));
    setToolTip(statusTip());
    // Exceptions escaping a manual check become an error dialog instead of leaving the slot.
    connect(this, &QAction::triggered, this, [this] {
        try
        {
            ExecuteTarget();
        }
        catch (const std::exception& e)
        {
            TDialog::ShowError(e, QString());
        }
    });
    if (GetProductId() > 0)
    {
        // The delayed procedure may fire after the action is gone, and the guarded pointer then
        // turns the call into nothing. Without a product id, no automatic check is scheduled.
        QPointer<TCheckForUpdateAction> self(this);
        fWorkItem = TDelayedProcedure::Create(
            [self] {
                if (self)
                    self->RunAutomaticCheck();
            },
            cAutoStartDelayMs);
    }
}

TCheckForUpdateAction::~TCheckForUpdateAction()
{
    // Cancels the pending start and stops a running thread, so neither calls back into a destroyed
    // action.
    StopAutomaticCheck();
}

void TCheckForUpdateAction::SetAutoCheckDeactivatedByUser(bool pValue)
{
    fAutoCheckDeactivatedByUser = pValue;
    // Saved right away, so a choice made in a dialog survives even if the program ends before the
    // next check.
    SaveSettings();
}

TCheckForUpdateThread* TCheckForUpdateAction::AutoCheckThread() const
{
    return fAutoCheckThread;
}

void TCheckForUpdateAction::LoadSettings()
{
    if (TCheckForUpdateOptions* options = OptionsStore())
    {
        // The options hold the positive setting while this class keeps the negative one, hence the
        // inversion in both directions.
        fAutoCheckDeactivatedByUser = !options->CheckForUpdatesAutomatically();
        fLastAutoCheck = options->LastAutomaticCheckForUpdate();
        // The first automatic check comes one interval after the first start.
        if (fLastAutoCheck == 0)
        {
            fLastAutoCheck = Now();
            SaveSettings();
        }
        return;
    }
    try
    {
        // Without the options, the registry under the current user is read; a missing key leaves
        // the current values unchanged.
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (!registry.OpenKeyReadOnly(RegistryKey()))
            return;
        if (registry.ValueExists(QStringLiteral("AutoCheckDeactivatedByUser")))
            fAutoCheckDeactivatedByUser =
                registry.ReadInteger(QStringLiteral("AutoCheckDeactivatedByUser")) != 0;
        // Defaults to now, so with no stored time the next automatic check waits a full interval;
        // stored bytes are only used when there are exactly as many as a double has.
        fLastAutoCheck = Now();
        const QByteArray last = registry.ReadBinaryData(QStringLiteral("LastAutoCheck"));
        if (last.size() == int(sizeof(double)))
            std::memcpy(&fLastAutoCheck, last.constData(), sizeof(double));
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TCheckForUpdateAction.LoadSettings: registry not readable"), e);
    }
}

void TCheckForUpdateAction::SaveSettings()
{
    Q_ASSERT(IsUiThread());
    // An action that has the automatic check off writes nothing back.
    if (!fAutomaticCheck)
        return;
    if (TCheckForUpdateOptions* options = OptionsStore())
    {
        options->SetCheckForUpdatesAutomatically(!fAutoCheckDeactivatedByUser);
        options->SetLastAutomaticCheckForUpdate(fLastAutoCheck);
        return;
    }
    try
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (!registry.OpenKey(RegistryKey(), true))
            return;
        registry.WriteInteger(QStringLiteral("AutoCheckDeactivatedByUser"),
                              fAutoCheckDeactivatedByUser ? 1 : 0);
        // The time is stored as the raw bytes of a double, which LoadSettings reads back the same
        // way.
        registry.WriteBinaryData(
            QStringLiteral("LastAutoCheck"),
            QByteArray(reinterpret_cast<const char*>(&fLastAutoCheck), sizeof(double)));
    }
    catch (const std::exception& e)
    {
        // The check works without its memory; it only asks again sooner.
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TCheckForUpdateAction.SaveSettings: registry not writable"), e);
    }
}

void TCheckForUpdateAction::RunAutomaticCheck()
{
    // Nothing runs while the action is hidden or disabled, in silent mode, with the RESTRICTED
    // switch, or while the main window is not visible.
    if (!TApplicationHelper::IsMainFormVisible() || !isVisible() || !isEnabled() || SilentMode() ||
        FindCmdLineSwitch(QStringLiteral("RESTRICTED")))
        return;
    // The main window may still be busy starting up.
    for (int waited = 0; waited < cWaitForMainFormMs && !TApplicationHelper::IsMainFormVisible();
         waited += 1000)
    {
        TApplicationHelper::ProcessPendingMessages();
        QThread::msleep(1000);
    }
    LoadSettings();
    // No new check starts while one is running or before fAutomaticCheckInterval has passed since
    // the last; with the last check at L, a call at exactly L plus the interval still returns.
    if (!fAutomaticCheck || fAutoCheckDeactivatedByUser || fAutoCheckThread ||
        Now() <= fLastAutoCheck + fAutomaticCheckInterval)
        return;
    // The time is taken and saved before any answer arrives, so a failed or hung request also
    // waits a full interval before the next try.
    fLastAutoCheck = Now();
    fAutoCheckThread = new TCheckForUpdateThread(this, fAutoCheckExecDelay);
    // The finished signal is handled on this object's thread, where AutoCheckThreadFinished may
    // show dialogs.
    connect(fAutoCheckThread, &QThread::finished, this,
            &TCheckForUpdateAction::AutoCheckThreadFinished);
    SaveSettings();
}

void TCheckForUpdateAction::AutoCheckThreadFinished()
{
    // Clearing the member first means a repeated signal, or a later StopAutomaticCheck, finds no
    // thread to handle.
    TCheckForUpdateThread* thread = fAutoCheckThread;
    fAutoCheckThread = nullptr;
    if (!thread)
        return;
    thread->deleteLater();
    // An interrupted check, or one ending while the application terminates, shows nothing.
    if (thread->isInterruptionRequested() || TApplicationHelper::Terminated())
        return;
    // Not interactive: a broken reply goes to the system log only; a newer version is offered.
    const TUpdateCheckResult result = thread->Result();
    ReportResult(result, false, false, true);
    if (!result.NewVersion.isEmpty())
        ShowUpdateDialog(result.NewVersion, result.MinOSBuildNumber);
}

void TCheckForUpdateAction::StopAutomaticCheck()
{
    if (fWorkItem)
    {
        fWorkItem->Terminate();
        fWorkItem.reset();
    }
    TCheckForUpdateThread* thread = fAutoCheckThread;
    fAutoCheckThread = nullptr;
    if (!thread)
        return;
    // Disconnecting first keeps AutoCheckThreadFinished from reporting the result of a check that
    // is being abandoned.
    disconnect(thread, nullptr, this, nullptr);
    thread->requestInterruption();
    // Waits at most three seconds; a thread that has finished by then is deleted at once.
    if (thread->wait(cStopThreadTimeoutMs))
    {
        delete thread;
        return;
    }
    // A request that hangs is left to end by itself; it frees itself then.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void TCheckForUpdateAction::ExecuteTarget()
{
    // Holding Ctrl while triggering shows the update dialog even when the running version is
    // current.
    const bool alwaysOffer = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    LoadSettings();
    // A manual check replaces a pending or running automatic one, so the two never report
    // together.
    StopAutomaticCheck();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    TUpdateCheckResult result;
    try
    {
        result = QueryVersion(VersionQueryAddress(), RunningVersion());
    }
    catch (...)
    {
        // The busy cursor is restored on every path, including an exception, which the triggered
        // handler then shows.
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    ReportResult(result, alwaysOffer, true, false);
}

void TCheckForUpdateAction::CheckForUpdate()
{
    // A temporary action for a check outside any menu. Turning its automatic check off keeps it
    // from saving settings or offering the checkbox, and stopping cancels the delayed start its
    // constructor may have scheduled.
    TCheckForUpdateAction action;
    action.SetAutomaticCheck(false);
    action.StopAutomaticCheck();
    const TUpdateCheckResult result =
        QueryVersion(action.VersionQueryAddress(), action.RunningVersion());
    action.ReportResult(result, false, true, false);
}

TUpdateCheckResult TCheckForUpdateAction::QueryVersion(const QString& pAddress,
                                                       const TVersion& pRunning)
{
    QString reply;
    try
    {
        // A failed request is only logged; its empty reply goes on to parsing like any other.
        HttpGet(pAddress, true, 0, reply);
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TCheckForUpdateAction.QueryVersion"), e);
        reply.clear();
    }
    return ParseVersionReply(reply, pRunning);
}

TUpdateCheckResult TCheckForUpdateAction::ParseVersionReply(const QString& pReply,
                                                            const TVersion& pRunning)
{
    TUpdateCheckResult result;
    result.Reply = pReply;
    // An empty reply returns the result as constructed, with only Reply set.
    if (pReply.isEmpty())
        return result;

    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(pReply, &error, &line, &column))
    {
        // The parser's message, line and column are kept for the event-log entry.
        result.Outcome = TUpdateCheckResult::ucParseError;
        result.ErrorText =
            QStringLiteral("%1 (line %2, column %3)").arg(error).arg(line).arg(column);
        return result;
    }
    const QDomElement info = document.documentElement();
    // "9.31" is 9.3.1 and "9.31.897" is 9.3.1.897: minor and revision are written as one run
    // of digits whose first digit is the minor.
    QString text = info.tagName() == QLatin1String("info")
                       ? info.firstChildElement(QStringLiteral("version")).text().trimmed()
                       : QString();
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0)
        text = text.left(dot + 2) + u'.' + text.mid(dot + 2);
    // Digits separated by dots, where a part after a dot may be empty; a one-digit minor such as
    // "9.3" becomes "9.3." and is still accepted.
    static const QRegularExpression versionPattern(QStringLiteral("^\\d+(\\.\\d*)*$"));
    // Anything else, including a root element other than "info" or a missing version element,
    // counts as an invalid version.
    if (text.isEmpty() || !versionPattern.match(text).hasMatch())
    {
        result.Outcome = TUpdateCheckResult::ucInvalidVersion;
        return result;
    }
    result.Outcome = TUpdateCheckResult::ucVersionRead;
    result.OnlineVersion = TVersion::Parse(text);
    bool isNumber = false;
    // A missing or non-numeric minOS element leaves the result's minimum build as it was.
    const int minOS =
        info.firstChildElement(QStringLiteral("minOS")).text().trimmed().toInt(&isNumber);
    if (isNumber)
        result.MinOSBuildNumber = minOS;
    // Only a strictly greater online version counts as newer and gets a NewVersion string; an
    // equal one leaves NewVersion empty.
    result.IsNewer = result.OnlineVersion.Greater(pRunning);
    if (result.IsNewer)
        result.NewVersion = result.OnlineVersion.ToString();
    return result;
}

void TCheckForUpdateAction::ReportResult(const TUpdateCheckResult& pResult, bool pAlwaysOffer,
                                         bool pInteractive, bool pQuietWhenCurrent)
{
    Q_ASSERT(IsUiThread());
    switch (pResult.Outcome)
    {
    case TUpdateCheckResult::ucNoReply:
        if (pInteractive)
            ShowErrorDialog(UnableToConnect());
        return;
    case TUpdateCheckResult::ucParseError:
        // Parse errors and unreadable versions always go to the system event log; only a manual
        // check also shows a dialog.
        TWindowsEventLog::LogError(ErrorTitle() + QStringLiteral(":\r\nXML parse error: ") +
                                   pResult.ErrorText);
        if (pInteractive)
            ShowErrorDialog(ErrorTitle() + QStringLiteral("\r\n\r\n") + EventLogHint());
        return;
    case TUpdateCheckResult::ucInvalidVersion:
        TWindowsEventLog::LogError(ErrorTitle() + QStringLiteral(":\r\n") + UnableToConnect() +
                                   QStringLiteral("\r\n") + pResult.Reply);
        // chopped(1) drops the full stop of the connection message before the event-log hint is
        // appended.
        if (pInteractive)
            ShowErrorDialog(UnableToConnect().chopped(1) + QStringLiteral("\r\n\r\n") +
                            EventLogHint());
        return;
    case TUpdateCheckResult::ucVersionRead:
        break;
    }

    if (pResult.IsNewer)
    {
        // The stored latest version folds minor and revision into tenths and hundredths: 9.3.1
        // becomes 9 + 0.3 + 0.01 = 9.31.
        const TVersion& online = pResult.OnlineVersion;
        // Only the major number decides whether the next update is a major one, e.g. 10.0 against
        // a running 9.x.
        fNextUpdateIsMajor = online.Major() > RunningVersion().Major();
        // Written here, on the user-interface thread, never by the thread that asked.
        if (TCheckForUpdateOptions* options = OptionsStore())
            options->SetLatestOnlineVersion(online.Major() + online.Minor() / 10.0 +
                                            online.Revision() / 100.0);
    }
    // The automatic check stops here and shows its own update dialog, and only when a version is
    // newer.
    if (!pInteractive)
        return;
    // With Ctrl held and no newer version, the dialog offers the online version itself.
    if (pResult.IsNewer || pAlwaysOffer)
        ShowUpdateDialog(pResult.IsNewer ? pResult.NewVersion : pResult.OnlineVersion.ToString(),
                         pResult.MinOSBuildNumber);
    else if (!pQuietWhenCurrent)
        ShowUpToDateDialog();
}

bool TCheckForUpdateAction::IsCompatible(int pMinOSBuildNumber)
{
    // A minimum of -1 is accepted on any system.
    return pMinOSBuildNumber == -1 || pMinOSBuildNumber <= RunningOSBuildNumber();
}

QString TCheckForUpdateAction::VersionQueryAddress() const
{
    // The product id goes into the article parameter of the query.
    return MakerWebSite() + QStringLiteral("/functions/getCurrentVersion.php?article=%1&version=1")
                                .arg(GetProductId());
}

TVersion TCheckForUpdateAction::RunningVersion() const
{
    // A running version set on the action wins; otherwise TVersion supplies it on each call.
    return fRunningVersion.IsValid() ? fRunningVersion : TVersion::GetFileVersion(QString(), false);
}

int TCheckForUpdateAction::RunningOSBuildNumber()
{
    return OSBuildOverride();
}

void TCheckForUpdateAction::SetRunningOSBuildNumber(int pBuild)
{
    OSBuildOverride() = pBuild;
}

void TCheckForUpdateAction::AddCheckBox(TTaskDialogProperties& pProperties)
{
    // The checkbox only appears while the automatic check is on, and it is ticked unless the user
    // has deactivated the check.
    if (!fAutomaticCheck)
        return;
    pProperties.CheckBoxMessage = QStringLiteral("&Check for updates regularly");
    pProperties.CheckState = !fAutoCheckDeactivatedByUser;
}

void TCheckForUpdateAction::TakeCheckBox(const TTaskDialogProperties& pProperties)
{
    // Reading the box back saves the setting through SetAutoCheckDeactivatedByUser.
    if (fAutomaticCheck)
        SetAutoCheckDeactivatedByUser(!pProperties.CheckState);
}

void TCheckForUpdateAction::ShowUpdateDialog(const QString& pVersion, int pMinOSBuildNumber)
{
    // An incompatible update drops Update Now, adds a web-site button, and makes the customer area
    // the default button.
    const bool compatible = IsCompatible(pMinOSBuildNumber);
    const QString title = TApplicationHelper::Title();
    const QString maker = QLatin1String(cMakerName);
    TTaskDialogProperties properties = TTaskDialogProperties::Create(
        compatible ? QStringLiteral("Update Available") : QStringLiteral("Update not Compatible"));
    properties.DialogCaption = TApplicationHelper::GetTitleWithVersion(3);
    properties.IconType = diInformation;
    // No common buttons: every choice, including Cancel, is a custom button.
    properties.CommonButtons = TQuorDialogButtons{};
    properties.MessageText =
        QStringLiteral("A newer version (V%1) of %2 is now available.").arg(pVersion, title) +
        QStringLiteral("\r\n") +
        (compatible ? QStringLiteral("Do you want to download the latest version?")
                    : QStringLiteral("Unfortunately this update does not support your operating "
                                     "system."));
    const auto buttons = properties.CustomButtons();
    if (compatible)
        buttons->Add(QStringLiteral("&Update Now"),
                     QStringLiteral("Download and install the latest version of %1.").arg(maker),
                     cUpdateNow);
    buttons->Add(QStringLiteral("&Go to Customer Area"),
                 QStringLiteral("Log into the %1 customer area.").arg(maker), cGoToCustomerArea);
    if (!compatible)
        buttons->Add(QStringLiteral("&Go to Web Site"),
                     QStringLiteral("Open the %1 product web site.").arg(maker), cGoToWebSite);
    buttons->Add(QStringLiteral("C&ancel"),
                 QStringLiteral("Continue working with the current version."), cCancel);
    properties.DefaultButton = compatible ? cUpdateNow : cGoToCustomerArea;
    AddCheckBox(properties);
    const TModalResult answer = TDialog::ShowTaskDialog(properties);
    TakeCheckBox(properties);
    // Update Now and Go to Customer Area both open the customer page; any other answer except Go
    // to Web Site opens nothing.
    if (answer == cUpdateNow || answer == cGoToCustomerArea)
        THelp::OpenUrl(MakerWebSite() + QStringLiteral("/customers/?language=EN"));
    else if (answer == cGoToWebSite)
        THelp::OpenUrl(MakerWebSite() +
                       QStringLiteral("/advert/?ad=12&ln=EN&pr=%1").arg(GetProductId()));
}

void TCheckForUpdateAction::ShowUpToDateDialog()
{
    // The up-to-date and error dialogs also carry the checkbox, so the user can change the setting
    // from any report.
    TTaskDialogProperties properties =
        TTaskDialogProperties::Create(QStringLiteral("Your version is up to date"));
    properties.DialogCaption = TApplicationHelper::GetTitleWithVersion(3);
    properties.IconType = diInformation;
    properties.MessageText =
        QStringLiteral("There are no updates available.\r\nYou are already using the latest "
                       "version of %1.")
            .arg(TApplicationHelper::Title());
    properties.CommonButtons = TQuorDialogButtons{dbOk};
    AddCheckBox(properties);
    TDialog::ShowTaskDialog(properties);
    TakeCheckBox(properties);
}

void TCheckForUpdateAction::ShowErrorDialog(const QString& pText)
{
    TTaskDialogProperties properties = TTaskDialogProperties::Create(ErrorTitle());
    properties.DialogCaption = TApplicationHelper::GetTitleWithVersion(3);
    properties.IconType = diError;
    properties.MessageText = pText;
    properties.CommonButtons = TQuorDialogButtons{dbOk};
    AddCheckBox(properties);
    TDialog::ShowTaskDialog(properties);
    TakeCheckBox(properties);
}
