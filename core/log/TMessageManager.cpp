/*
 * Keeps one process-wide message manager, lazily created in a static holder, that fans each write
 * out to a list of registered handlers under a recursive lock. The static Write overloads turn a
 * text, format template or exception into message text plus exception text and pass it to
 * WriteToHandlers. A thread-local TCapture can divert a thread's messages into a list, which
 * WriteCaptured later replays. Qt's own messages can be routed in too, and thread-local depth
 * tracking keeps a message raised inside a handler from re-entering the log. Level and category
 * changes are applied on the main thread only.
 */
#include "core/log/TMessageManager.h"

#include "core/errors/Exceptions.h"
#include "core/log/IMessageHandler.h"
#include "core/rtl/Format.h"
#include "core/utils/MaskPasswords.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace
{
// Set when the shared instance is gone at the end of the process; Qt may still report then.
std::atomic<bool> gFinalised{false};
// Qt's handler from before RouteQtMessages; QtMessageRoute falls back to it, or to stderr when it
// is null.
QtMessageHandler gPreviousQtHandler = nullptr;
// Depth of WriteToHandlers on this thread: a Qt message raised inside a handler must not enter
// the log again.
thread_local int tWriteDepth = 0;
// The capture that holds back this thread's messages; null when they go to the handlers.
thread_local TMessageManager::TCapture* tCapture = nullptr;

// Destroyed with the other function-local statics at process exit; setting gFinalised then tells
// QtMessageRoute to stop using the instance.
struct TInstanceHolder
{
    std::shared_ptr<IMessageManager> instance = std::make_shared<TMessageManager>();
    ~TInstanceHolder() { gFinalised = true; }
};

TInstanceHolder& Holder()
{
    // Initialised once on first call, thread-safe by the language rules, so concurrent first
    // writers share one manager.
    static TInstanceHolder holder;
    return holder;
}

IMessageManager& Instance()
{
    return *Holder().instance;
}

bool IsMainThread()
{
    // Without an application object there is no main-thread queue; the caller's thread is then
    // the only one that can apply the change.
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

template <typename TAction> void RunOnMainThread(TAction pAction)
{
    // The functor is queued to the application object's thread and runs when that thread's event
    // loop processes it; a caller that waits for the change before the loop runs will not see it.
    if (IsMainThread())
        pAction();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(pAction),
                                  Qt::QueuedConnection);
}

// Fatal maps to mlError like critical; the return after the switch covers any value not listed.
TMessageLevel LevelOfQtMessage(QtMsgType pType)
{
    switch (pType)
    {
    case QtDebugMsg:
        return mlDebug;
    case QtInfoMsg:
        return mlInformation;
    case QtWarningMsg:
        return mlWarning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return mlError;
    }
    return mlError;
}

// During exit, or while this thread is already inside WriteToHandlers, the message bypasses the
// log so it cannot recurse or touch a destroyed manager.
void QtMessageRoute(QtMsgType pType, const QMessageLogContext& pContext, const QString& pMessage)
{
    if (gFinalised || tWriteDepth > 0)
    {
        if (gPreviousQtHandler)
            gPreviousQtHandler(pType, pContext, pMessage);
        else
            std::fprintf(stderr, "%s\n", pMessage.toLocal8Bit().constData());
        return;
    }
    TMessageManager::Write(pMessage, LevelOfQtMessage(pType), QStringLiteral("Qt"));
}
} // namespace

TMessageManager::~TMessageManager() = default;

// Returns a copy of the shared pointer, so a caller holding it keeps the manager alive past the
// holder's release.
std::shared_ptr<IMessageManager> TMessageManager::GetInstance()
{
    return Holder().instance;
}

// Copied under the lock so the setters can run on the copy without holding the lock while each
// handler changes.
std::vector<std::shared_ptr<IMessageHandler>> TMessageManager::Snapshot() const
{
    const std::lock_guard lock(fWriteLock);
    return fHandlers;
}

void TMessageManager::ClearHandlers()
{
    // The lock keeps the list whole while another thread writes; the handlers are released
    // outside it, so a handler's destructor may log.
    std::vector<std::shared_ptr<IMessageHandler>> released;
    {
        const std::lock_guard lock(fWriteLock);
        released.swap(fHandlers);
    }
}

void TMessageManager::DeregisterHandler(const std::shared_ptr<IMessageHandler>& pLogger)
{
    // Declared before the lock guard, so it is destroyed after the unlock: the removed handler's
    // destructor may log without deadlock. Only the first match by pointer is removed.
    std::shared_ptr<IMessageHandler> released;
    const std::lock_guard lock(fWriteLock);
    const auto found = std::find(fHandlers.begin(), fHandlers.end(), pLogger);
    if (found == fHandlers.end())
        return;
    released = *found;
    fHandlers.erase(found);
}

// Duplicates are not checked; a handler registered twice receives every message twice and needs
// two deregistrations.
void TMessageManager::EnregisterHandler(const std::shared_ptr<IMessageHandler>& pLogger)
{
    if (!pLogger)
        throw EArgumentNilException(QStringLiteral("pLogger"));
    const std::lock_guard lock(fWriteLock);
    fHandlers.push_back(pLogger);
}

void TMessageManager::OverwriteHandlersCategories(const QStringList& pCategories)
{
    // The queued lambda calls Instance() when it runs, not this object, so it reaches whichever
    // manager is shared at that time.
    if (!IsMainThread())
    {
        // The queued action keeps its own copy, so the caller need not keep the list alive.
        RunOnMainThread([pCategories] { Instance().OverwriteHandlersCategories(pCategories); });
        return;
    }
    for (const auto& handler : Snapshot())
        handler->SetCategories(pCategories);
}

void TMessageManager::OverwriteHandlersMessageLevel(TMessageLevel pMessageLevel)
{
    if (!IsMainThread())
    {
        RunOnMainThread(
            [pMessageLevel] { Instance().OverwriteHandlersMessageLevel(pMessageLevel); });
        return;
    }
    for (const auto& handler : Snapshot())
        handler->SetMessageLevel(pMessageLevel);
}

// Pushes onto this thread's capture stack; captures must be destroyed on the thread that made
// them, innermost first, or tCapture points at a dead object.
TMessageManager::TCapture::TCapture() : fOuter(tCapture)
{
    tCapture = this;
}

TMessageManager::TCapture::~TCapture()
{
    tCapture = fOuter;
}

// Each message goes through WriteToHandlers again, so a capture active on the replaying thread
// takes them again and masking happens only now.
void TMessageManager::WriteCaptured(const std::vector<TCapturedMessage>& pMessages)
{
    for (const TCapturedMessage& message : pMessages)
        Instance().WriteToHandlers(message.Message, message.ExceptionText, message.Level,
                                   message.Category);
}

void TMessageManager::WriteToHandlers(const QString& pMessage, const QString& pExceptionText,
                                      TMessageLevel pMessageLevel, const QString& pCategory)
{
    // Captured text is stored unmasked; passwords are masked when WriteCaptured replays it.
    if (tCapture)
    {
        tCapture->Messages.push_back({pMessage, pExceptionText, pMessageLevel, pCategory});
        return;
    }
    const std::lock_guard lock(fWriteLock);
    // RAII so a handler that throws still restores the depth count.
    struct TDepth
    {
        TDepth() { ++tWriteDepth; }
        ~TDepth() { --tWriteDepth; }
    } depth;
    // A connection string may reach a message from anywhere (a driver's error, a failed
    // import); no log, file or console, gets its password.
    const QString message = MaskPasswords(pMessage);
    const QString exceptionText = MaskPasswords(pExceptionText);
    // The count is read once; the bound check covers a handler that deregisters while it writes.
    const size_t count = fHandlers.size();
    for (size_t i = 0; i < count && i < fHandlers.size(); ++i)
    {
        // A copy, so a handler that deregisters itself inside Write stays alive until its call
        // returns.
        const std::shared_ptr<IMessageHandler> handler = fHandlers[i];
        handler->Write(message, exceptionText, pMessageLevel, pCategory);
    }
}

void TMessageManager::Enregister(const std::shared_ptr<IMessageHandler>& pLogger)
{
    Instance().EnregisterHandler(pLogger);
}

void TMessageManager::Deregister(const std::shared_ptr<IMessageHandler>& pLogger)
{
    Instance().DeregisterHandler(pLogger);
}

void TMessageManager::Clear()
{
    Instance().ClearHandlers();
}

void TMessageManager::OverwriteCategories(const QStringList& pCategories)
{
    Instance().OverwriteHandlersCategories(pCategories);
}

void TMessageManager::OverwriteMessageLevel(TMessageLevel pMessageLevel)
{
    Instance().OverwriteHandlersMessageLevel(pMessageLevel);
}

QString TMessageManager::ExceptionMessage(const std::exception& pException)
{
    if (const auto* own = dynamic_cast<const Exception*>(&pException))
        return own->Message();
    return QString::fromUtf8(pException.what());
}

QString TMessageManager::ExceptionClassName(const std::exception& pException)
{
    if (const auto* own = dynamic_cast<const Exception*>(&pException))
        return own->ClassName();
    // Other exceptions: demangle the dynamic type name and drop namespaces, e.g.
    // std::runtime_error gives runtime_error; if demangling fails the raw name is used.
    const char* mangled = typeid(pException).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    const qsizetype colon = name.lastIndexOf(QStringLiteral("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

QString TMessageManager::FormatException(const std::exception* pException)
{
    if (!pException)
        return {};
    QString text =
        ExceptionClassName(*pException) + QStringLiteral(": ") + ExceptionMessage(*pException);
    // Only EOleSysError adds its code, appended after the message text.
    if (const auto* com = dynamic_cast<const EOleSysError*>(pException))
        text += QStringLiteral(" Error Code: ") + QString::number(com->ErrorCode());
    return text;
}

void TMessageManager::Write(const std::exception& pException, const QString& pCategory)
{
    Instance().WriteToHandlers(ExceptionMessage(pException), FormatException(&pException), mlDebug,
                               pCategory);
}

void TMessageManager::Write(const QString& pMessage, TMessageLevel pMessageLevel,
                            const QString& pCategory)
{
    Instance().WriteToHandlers(pMessage, QString(), pMessageLevel, pCategory);
}

void TMessageManager::Write(const QString& pMessage, const std::exception& pException,
                            const QString& pCategory)
{
    // An empty text falls back to the exception's own message so the line is never blank.
    Instance().WriteToHandlers(pMessage.isEmpty() ? ExceptionMessage(pException) : pMessage,
                               FormatException(&pException), mlDebug, pCategory);
}

void TMessageManager::Write(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                            TMessageLevel pMessageLevel, const QString& pCategory)
{
    Instance().WriteToHandlers(Format(pMessage, pParameters), QString(), pMessageLevel, pCategory);
}

void TMessageManager::Write(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                            const std::exception& pException, const QString& pCategory)
{
    Instance().WriteToHandlers(Format(pMessage, pParameters), FormatException(&pException), mlDebug,
                               pCategory);
}

// Creates the shared instance now rather than on the first Qt message. The previous handler is
// kept only when it is not this route, so a second call does not make the fallback call itself
// forever.
void TMessageManager::RouteQtMessages()
{
    Holder();
    const QtMessageHandler previous = qInstallMessageHandler(QtMessageRoute);
    if (previous != QtMessageRoute)
        gPreviousQtHandler = previous;
}
