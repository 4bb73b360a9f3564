// Other programs' windows as TSystem finds, closes and activates them.
#include "core/utils/TSystem.h"

#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TX11Windows.h"

#include <QFile>

#include <functional>

namespace
{
// The open display, or null with the reason in the log: on Wayland the answer is "none found".
std::unique_ptr<TX11Windows> OpenDisplay(const char* pOperation)
{
    // The display object lives only as long as the returned pointer, so each caller's window ids
    // are valid only while it holds it.
    auto windows = std::make_unique<TX11Windows>();
    if (windows->IsOpen())
        return windows;
    TCommonMessageManager::WriteWarning(
        QStringLiteral("TSystem.%1: %2")
            .arg(QLatin1String(pOperation), TX11Windows::UnavailableReason()));
    return nullptr;
}

// Returns the first match in the order TopLevelWindows lists them, or 0 when none matches, so 0
// doubles as "not found".
quint32 FindWindow(TX11Windows& pWindows, const std::function<bool(quint32)>& pMatches)
{
    for (const quint32 window : pWindows.TopLevelWindows())
        if (pMatches(window))
            return window;
    return 0;
}

// Opening, searching and closing share one display connection; without a display the answer is
// false, the same as when no window matches.
bool CloseFirst(const char* pOperation, const std::function<bool(TX11Windows&, quint32)>& pMatches)
{
    const auto windows = OpenDisplay(pOperation);
    if (!windows)
        return false;
    const quint32 window =
        FindWindow(*windows, [&](quint32 pWindow) { return pMatches(*windows, pWindow); });
    // Close runs only for a found window, and its own result becomes the answer.
    return window != 0 && windows->Close(window);
}

// The process id behind a pidfd, from the kernel's description of the descriptor.
quint32 PidOf(int pHandle)
{
    // The kernel writes a "Pid:" line for a pidfd; for example "Pid:\t1234" gives 1234 after the
    // four-character prefix is cut and the rest trimmed.
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(pHandle));
    if (!info.open(QIODevice::ReadOnly))
        return 0;
    // A number that does not parse gives 0 and a negative one is raised to 0, so every failure
    // reads as "no process".
    for (const QByteArray& line : info.readAll().split('\n'))
        if (line.startsWith("Pid:"))
            return quint32(qMax(0, line.mid(4).trimmed().toInt()));
    return 0;
}
} // namespace

quint32 TSystem::GetWindowFromProcessID(quint32 pProcessId)
{
    const auto windows = OpenDisplay("GetWindowFromProcessID");
    // The display is opened first, so even a process id of 0 logs the Wayland warning before
    // returning 0.
    if (!windows || pProcessId == 0)
        return 0;
    return FindWindow(*windows, [&](quint32 pWindow) {
        return windows->ProcessId(pWindow) == pProcessId && !windows->HasOwner(pWindow) &&
               windows->IsVisibleOrMinimised(pWindow);
    });
}

bool TSystem::CloseAppByCaption(const QString& pCaption)
{
    return CloseFirst("CloseAppByCaption", [&](TX11Windows& pWindows, quint32 pWindow) {
        return pWindows.Title(pWindow) == pCaption;
    });
}

bool TSystem::CloseAppByClassName(const QString& pClassName)
{
    return CloseFirst("CloseAppByClassName", [&](TX11Windows& pWindows, quint32 pWindow) {
        return pWindows.ClassNames(pWindow).contains(pClassName);
    });
}

bool TSystem::SetForegroundApplication(const QString& pClassName, const QString& pWindowTitle)
{
    // Checked before the display is opened, so the exception comes even when no display exists.
    if (pClassName.isEmpty() && pWindowTitle.isEmpty())
        throw EInvalidArgumentValue(
            QStringLiteral("At least one argument (class name, window title) has to be defined."));
    quint32 window = 0;
    if (const auto windows = OpenDisplay("SetForegroundApplication"))
        window = FindWindow(*windows, [&](quint32 pWindow) {
            // An empty criterion matches every window, so one given value alone decides.
            return (pClassName.isEmpty() || windows->ClassNames(pWindow).contains(pClassName)) &&
                   (pWindowTitle.isEmpty() || windows->Title(pWindow) == pWindowTitle);
        });
    // Called even with 0 when no display or window was found; that helper decides what 0 means.
    return TApplicationHelper::ForceWindowToForeground(window);
}

bool TSystem::SetForegroundApplication(int pProcessHandle)
{
    // Negative handles are refused as well as 0.
    if (pProcessHandle <= 0)
        return false;
    const quint32 processId = PidOf(pProcessHandle);
    if (processId == 0)
        return false;
    return TApplicationHelper::ForceWindowToForeground(GetWindowFromProcessID(processId));
}
