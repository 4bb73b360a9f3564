/*
 * Runs the debug log. Initialize creates one file handler for a desktop file, registers it and
 * activates it only for a DEBUGLOG or DEBUGMODE start switch. Write prefixes each line with the
 * time and an indentation and sends it as a debug message through TCommonMessageManager, so every
 * handler that accepts debug messages receives it. SetActive switches the handler between mlDebug
 * and mlSilent, and Finalize silences and deregisters it.
 */
#include "core/log/TDebug.h"

#include "core/cmdline/TCommandLineParser.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TDotNetException.h"
#include "core/log/TFileMessageHandler.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/Format.h"

#include <QFileInfo>
#include <QMutex>
#include <QSysInfo>
#include <QTime>

#include <atomic>

namespace
{
struct TDebugState
{
    QMutex lock;
    std::shared_ptr<TFileMessageHandler> handler;
    QString logFileName;
    std::atomic<bool> active{false};
    std::atomic<bool> initialising{false};
    // Updated without a lock: lines of two threads may get each other's indentation, never more.
    std::atomic<int> indentation{0};
};

TDebugState& State()
{
    static TDebugState state;
    return state;
}

bool HasStartSwitch(const QString& pName)
{
    // Parameter 0 is the program path, so the search starts at 1 and includes ParamCount.
    for (int i = 1; i <= TProcessParameters::ParamCount(); ++i)
        if (TCommandLineParser::IsSwitch(i, pName))
            return true;
    return false;
}
} // namespace

void TDebug::Initialize()
{
    TDebugState& state = State();
    {
        QMutexLocker locker(&state.lock);
        if (state.handler)
            return;
        // While initialising is set, Write and WriteException drop lines until the handler is
        // registered and its level is set.
        state.initialising = true;
        state.active = HasStartSwitch(QStringLiteral("DEBUGLOG")) ||
                       HasStartSwitch(QStringLiteral("DEBUGMODE"));
        state.logFileName.clear();
        state.indentation = 0;
    }
    // The handler is built outside the lock because GetDebugLogFileName takes the same
    // non-recursive mutex.
    auto handler = std::make_shared<TFileMessageHandler>();
    handler->SetPrintHeader(false);
    handler->SetAppend(fmhmAppend);
    handler->SetFilePath(GetDebugLogFileName());
    handler->SetMaxBakFileCount(0);
    // The handler stays silent through registration, and the level follows the switch only
    // afterwards.
    handler->SetMessageLevel(mlSilent);
    {
        QMutexLocker locker(&state.lock);
        state.handler = handler;
    }
    TMessageManager::Enregister(handler);
    if (state.active)
        handler->SetMessageLevel(mlDebug);
    state.initialising = false;

    // These lines reach the file only when a switch made the log active; otherwise Write drops
    // them.
    Write(QStringLiteral("Quor.Debug.TDebug.Create: ACTIVE via CmdLineSwitch"));
    Write(QStringLiteral("Application title: %1").arg(TApplicationHelper::Title()));
    Write(QStringLiteral("Application version: %1 %2 on %3")
              .arg(TApplicationHelper::GetFileVersionText(), TApplicationHelper::GetEditionText(),
                   QSysInfo::prettyProductName()));
    Write(QStringLiteral("Command line: %1").arg(TProcessParameters::CommandLineForLog()));
    Write(QStringLiteral("Quor.Debug.TDebug Init"));
}

void TDebug::Finalize()
{
    SetActive(false);
    TDebugState& state = State();
    std::shared_ptr<TFileMessageHandler> handler;
    {
        QMutexLocker locker(&state.lock);
        // The handler is swapped out under the lock and deregistered after it. The state is left
        // empty, so a later Initialize builds a new handler and file name.
        handler.swap(state.handler);
        state.logFileName.clear();
    }
    if (handler)
        TMessageManager::Deregister(handler);
}

bool TDebug::Active()
{
    return State().active;
}

void TDebug::SetActive(bool pActive)
{
    TDebugState& state = State();
    // exchange returns the previous value, so an unchanged value leaves the handler alone.
    if (state.active.exchange(pActive) == pActive)
        return;
    if (const auto handler = Handler())
        handler->SetMessageLevel(pActive ? mlDebug : mlSilent);
}

std::shared_ptr<IFileMessageHandler> TDebug::Handler()
{
    TDebugState& state = State();
    QMutexLocker locker(&state.lock);
    return state.handler;
}

void TDebug::Write(const QString& pText, int pIndentDelta)
{
    TDebugState& state = State();
    if (!state.active || state.initialising)
        return;
    // Example: at indentation 0, Write("enter", 2) writes two blanks before "enter" and leaves the
    // depth at 2. Write("leave", -2) is still written with two blanks and then drops the depth to
    // 0, so the opening and closing lines align with what lies between. The depth stays within 0
    // to 20.
    if (pIndentDelta > 0)
        state.indentation = qMin(state.indentation + pIndentDelta, 20);
    const QString line = QString(state.indentation, u' ') + pText;
    if (pIndentDelta < 0)
        state.indentation = qMax(state.indentation + pIndentDelta, 0);
    // The locale's long time, as the user reads times elsewhere in the program.
    TCommonMessageManager::WriteDebug(FormatDateTime(QStringLiteral("tt"), Now()) + u' ' + line);
}

void TDebug::WriteFormat(const QString& pTemplate, std::initializer_list<TFormatArg> pParameters,
                         int pIndentDelta)
{
    Write(Format(pTemplate, pParameters), pIndentDelta);
}

void TDebug::WriteException(const QString& pMessage, const std::exception* pException,
                            int pIndentDelta)
{
    TDebugState& state = State();
    if (!state.active || state.initialising)
        return;
    TDotNetException record{QString(), QString(), QString()};
    QString text;
    // The recorded text is used only for an EOleException with a record. Otherwise the class and
    // message, the caller's message and the exception stack follow each other.
    if (dynamic_cast<const EOleException*>(pException) &&
        TDotNetException::GetLastException(record, false))
    {
        text = record.ToString() + u' ' + pMessage;
    }
    else
    {
        if (pException)
            text = TMessageManager::ExceptionClassName(*pException) + QStringLiteral(": ") +
                   TMessageManager::ExceptionMessage(*pException) + QStringLiteral("\r\n");
        text += pMessage;
        if (pException)
        {
            const QString stack = GetExceptionCallStackText(-1);
            // A CR LF is added only between two non-empty parts. With an empty message, the text
            // already ends in CR LF after the class and message.
            if (!text.isEmpty() && !stack.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
                text += QStringLiteral("\r\n");
            text += stack;
        }
    }
    Write(text, pIndentDelta);
}

QString TDebug::GetDebugLogFileName()
{
    TDebugState& state = State();
    QMutexLocker locker(&state.lock);
    if (state.logFileName.isEmpty())
    {
        QString name = TApplicationHelper::Title();
        // Without a title, the executable's name without its suffix is used.
        if (name.isEmpty())
            name = QFileInfo(TProcessParameters::ParamStr(0)).completeBaseName();
        state.logFileName =
            TPath::Combine(GetSpecialFolderPath(SF_DESKTOP),
                           TPath::GetValidFileName(name + QStringLiteral("-V") +
                                                   TApplicationHelper::GetFileVersionText() +
                                                   QStringLiteral("-DebugLog.txt")));
    }
    return state.logFileName;
}
