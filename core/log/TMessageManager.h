#pragma once

#include "core/log/IMessageManager.h"
#include "core/rtl/FormatArg.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

class IMessageHandler;

// The message log of the whole program. Code on any thread writes a message with a level and a
// category through the class operations; the one shared manager passes it to every registered
// handler under one lock, so the lines of two messages never interleave. With no handler
// registered a write does nothing. Most program code writes through TCommonMessageManager.
class TMessageManager : public IMessageManager
{
public:
    TMessageManager() = default;
    ~TMessageManager() override;
    TMessageManager(const TMessageManager&) = delete;
    TMessageManager& operator=(const TMessageManager&) = delete;

    // The shared instance, created on first use and released at the end of the process.
    static std::shared_ptr<IMessageManager> GetInstance();

    void ClearHandlers() override;
    void DeregisterHandler(const std::shared_ptr<IMessageHandler>& pLogger) override;
    void EnregisterHandler(const std::shared_ptr<IMessageHandler>& pLogger) override;
    // On the main thread the handlers change at once; from another thread the change is queued
    // to the main thread and happens when its event loop runs.
    void OverwriteHandlersCategories(const QStringList& pCategories) override;
    void OverwriteHandlersMessageLevel(TMessageLevel pMessageLevel) override;
    // An exception from a handler is not caught: the handlers after it miss the message and the
    // exception reaches the writer; the lock is released either way.
    void WriteToHandlers(const QString& pMessage, const QString& pExceptionText,
                         TMessageLevel pMessageLevel, const QString& pCategory) override;

    // Class operations on the shared instance.
    static void Enregister(const std::shared_ptr<IMessageHandler>& pLogger);
    static void Deregister(const std::shared_ptr<IMessageHandler>& pLogger);
    static void Clear();
    static void OverwriteCategories(const QStringList& pCategories);
    static void OverwriteMessageLevel(TMessageLevel pMessageLevel);

    // Class name + ": " + message; for a component error the error code is appended as
    // " Error Code: <signed decimal>". Empty for no exception.
    static QString FormatException(const std::exception* pException);

    // The exception's message and FormatException, at mlDebug.
    static void Write(const std::exception& pException, const QString& pCategory = {});
    static void Write(const QString& pMessage, TMessageLevel pMessageLevel,
                      const QString& pCategory = {});
    // pMessage, or the exception's message when pMessage is empty, at mlDebug.
    static void Write(const QString& pMessage, const std::exception& pException,
                      const QString& pCategory = {});
    // The message is Format(pMessage, pParameters), formatted before the lock is taken; a template
    // that does not fit its parameters raises EConvertError to the writer.
    static void Write(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                      TMessageLevel pMessageLevel, const QString& pCategory = {});
    // The formatted message and FormatException, at mlDebug.
    static void Write(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                      const std::exception& pException, const QString& pCategory = {});

    // A message held back by a TCapture, as it was written.
    struct TCapturedMessage
    {
        QString Message;
        QString ExceptionText;
        TMessageLevel Level = mlDebug;
        QString Category;
    };
    // While it lives, the messages written on the thread that made it are kept in Messages
    // instead of going to the handlers: work done on a worker is logged where its result is
    // used, in the order a run on one thread logs it. Captures nest; the innermost takes.
    class TCapture
    {
    public:
        TCapture();
        ~TCapture();
        TCapture(const TCapture&) = delete;
        TCapture& operator=(const TCapture&) = delete;

        std::vector<TCapturedMessage> Messages;

    private:
        TCapture* fOuter;
    };
    // Passes held-back messages on in their order, as if they were written now on this thread.
    static void WriteCaptured(const std::vector<TCapturedMessage>& pMessages);

    // Routes Qt's own debug output, warnings and errors into the message log (category "Qt").
    // Messages that a handler raises while it writes go to Qt's previous handler instead, so a
    // failing handler cannot recurse into itself.
    static void RouteQtMessages();

    // The message text of any exception: ours carry a QString, others what().
    static QString ExceptionMessage(const std::exception& pException);
    // The dynamic class name without namespaces.
    static QString ExceptionClassName(const std::exception& pException);

private:
    std::vector<std::shared_ptr<IMessageHandler>> Snapshot() const;

    // Recursive like the critical section it stands for: a handler may write again while it
    // writes, and a handler may register or deregister from inside its Write.
    mutable std::recursive_mutex fWriteLock;
    std::vector<std::shared_ptr<IMessageHandler>> fHandlers;
};
