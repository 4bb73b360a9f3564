/*
 * Keeps process-wide application facts in one lazily created state object: the title and the
 * main-window query behind a mutex, and the three flags as atomics. The title feeds
 * GetTitleWithVersion, the query answers IsMainFormVisible, and ResetState restores every field's
 * initial value.
 */
#include "core/log/TApplicationHelper.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/Exceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TVersion.h"
#include "core/utils/TX11Windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace
{
struct TApplicationState
{
    QMutex lock;
    QString title;
    std::atomic<bool> newerVersionKnown{false};
    std::atomic<bool> showMainForm{true};
    std::atomic<bool> terminated{false};
    std::function<bool()> mainFormVisible;
};

TApplicationState& State()
{
    // A function-local static is built on first use, and C++ makes that construction thread-safe.
    static TApplicationState state;
    return state;
}
} // namespace

QString TApplicationHelper::Title()
{
    TApplicationState& state = State();
    QMutexLocker locker(&state.lock);
    return state.title.isEmpty() ? QCoreApplication::applicationName() : state.title;
}

void TApplicationHelper::SetTitle(const QString& pTitle)
{
    TApplicationState& state = State();
    QMutexLocker locker(&state.lock);
    state.title = pTitle;
}

QString TApplicationHelper::GetTitleWithVersion(quint32 pFlags)
{
    QString title = Title();
    // section keeps the text before the first blank, so "Alpha Beta" becomes "Alpha".
    if (!(pFlags & 1))
        title = title.section(u' ', 0, 0);
    // Examples for the title "Alpha Beta", version "10.0.0" and a known newer version: flags 7
    // give "Alpha Beta V10.0.0 (outdated)", flags 4 give "Alpha outdated", and flags 0 give
    // "Alpha".
    QString suffix;
    if (pFlags & 2)
        suffix = u'V' + GetVersionText();
    if ((pFlags & 4) && State().newerVersionKnown)
    {
        const QString outdated = QCoreApplication::translate("TApplicationHelper", "outdated");
        suffix = suffix.isEmpty() ? outdated : suffix + QStringLiteral(" (") + outdated + u')';
    }
    // trimmed drops the blank that an empty suffix leaves at the end.
    return (title + u' ' + suffix).trimmed();
}

void TApplicationHelper::SetNewerVersionKnown(bool pKnown)
{
    State().newerVersionKnown = pKnown;
}

QString TApplicationHelper::GetEditionText()
{
    // QT_POINTER_SIZE is the pointer width in bytes, so a 64-bit build gives "64 Bit Edition".
    return QStringLiteral("%1 Bit Edition").arg(QT_POINTER_SIZE * 8);
}

QString TApplicationHelper::GetVersionText()
{
    return TVersion::GetFileInfo(fiProductVersion, QString(), true);
}

QString TApplicationHelper::GetFileVersionText()
{
    return TVersion::GetFileInfo(fiFileVersion, QString(), true);
}

void TApplicationHelper::ProcessPendingMessages()
{
    // processEvents never takes a quit request out of the application's loop.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplicationHelper::ProcessPaintMessages()
{
    // Only the application object's thread goes on. The loop then uses a null receiver to deliver
    // the posted events of each listed type for all objects of this thread, and other posted
    // events stay queued.
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread())
        return;
    // Qt queues a window's drawing as update requests and its layout as layout requests; the
    // activation, focus and enabling changes themselves are delivered at once, not queued.
    for (const QEvent::Type type :
         {QEvent::UpdateRequest, QEvent::UpdateLater, QEvent::LayoutRequest, QEvent::Paint})
        QCoreApplication::sendPostedEvents(nullptr, type);
}

bool TApplicationHelper::ForceWindowToForeground(quint32 pWnd)
{
    // Window id 0 is rejected before any display connection is opened.
    if (pWnd == 0)
        throw EInvalidArgumentValue(QStringLiteral("Invalid window handle."));
    TX11Windows windows;
    // A display connection is opened on each call. Without one, the warning goes to the log
    // through the common message manager and the result is false.
    if (!windows.IsOpen())
    {
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TApplicationHelper.ForceWindowToForeground: ") +
            TX11Windows::UnavailableReason());
        return false;
    }
    return windows.Activate(pWnd);
}

QString TApplicationHelper::GetCommandLineArguments()
{
    if (TProcessParameters::ParamCount() == 0)
        return {};
    const QString line = TProcessParameters::CommandLine().trimmed();
    qsizetype end = 0;
    // Examples: "\"/opt/a b/prog\" -x y" ends the path after the closing quote and gives "-x y";
    // "prog -x" ends at the first blank and gives "-x"; an unclosed quote takes the whole line and
    // gives an empty result.
    if (line.startsWith(u'"'))
    {
        end = line.indexOf(u'"', 1);
        end = end < 0 ? line.size() : end + 1;
    }
    else
    {
        end = line.indexOf(u' ');
        if (end < 0)
            end = line.size();
    }
    return line.mid(end).trimmed();
}

void TApplicationHelper::SetMainForm(const std::function<bool()>& pIsVisible)
{
    TApplicationState& state = State();
    QMutexLocker locker(&state.lock);
    state.mainFormVisible = pIsVisible;
}

bool TApplicationHelper::MainFormExists()
{
    TApplicationState& state = State();
    QMutexLocker locker(&state.lock);
    return bool(state.mainFormVisible);
}

bool TApplicationHelper::IsMainFormVisible()
{
    if (!QCoreApplication::instance() || !ShowMainForm())
        return false;
    // The query is copied out and called after the lock is released, so a query that calls back
    // into this class cannot deadlock on the non-recursive mutex.
    std::function<bool()> isVisible;
    {
        TApplicationState& state = State();
        QMutexLocker locker(&state.lock);
        isVisible = state.mainFormVisible;
    }
    return !isVisible || isVisible();
}

bool TApplicationHelper::ShowMainForm()
{
    return State().showMainForm;
}

void TApplicationHelper::SetShowMainForm(bool pShow)
{
    State().showMainForm = pShow;
}

bool TApplicationHelper::Terminated()
{
    return State().terminated;
}

void TApplicationHelper::Terminate()
{
    // The flag is set before quit is requested, so code checking Terminated sees it even when no
    // application object exists.
    State().terminated = true;
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

void TApplicationHelper::ResetState()
{
    SetTitle({});
    SetMainForm(nullptr);
    State().newerVersionKnown = false;
    State().showMainForm = true;
    State().terminated = false;
}
