/*
 * Routes every logging overload to the single TMessageManager instance, which offers the message
 * to each registered handler. Each overload only fixes the level, fills a template or builds the
 * exception text. The exception overloads built on WriteException replace an empty message with
 * the exception's own message. FormatException composes the exception text from the exception and
 * the call stack.
 */
#include "core/log/TCommonMessageManager.h"

#include "core/errors/Exceptions.h"
#include "core/log/TDotNetException.h"
#include "core/rtl/Format.h"

namespace
{
void ToHandlers(const QString& pMessage, const QString& pExceptionText, TMessageLevel pLevel,
                const QString& pCategory)
{
    // Handlers test level and category themselves, so every message reaches this call whatever its
    // level.
    TMessageManager::GetInstance()->WriteToHandlers(pMessage, pExceptionText, pLevel, pCategory);
}

void WriteException(const QString& pMessage, const std::exception& pException, TMessageLevel pLevel,
                    const QString& pCategory)
{
    // The empty message is replaced so that a string handler still fills its template, since it
    // writes the exception text alone for an empty message.
    ToHandlers(pMessage.isEmpty() ? TMessageManager::ExceptionMessage(pException) : pMessage,
               TCommonMessageManager::FormatException(&pException), pLevel, pCategory);
}
} // namespace

QString TCommonMessageManager::FormatException(const std::exception* pException)
{
    // For an EOleException, the exception recorded for the calling thread replaces the whole text,
    // including class, message and both stacks. Without a record the text is empty.
    if (dynamic_cast<const EOleException*>(pException))
    {
        TDotNetException record{QString(), QString(), QString()};
        return TDotNetException::GetLastException(record, false) ? record.ToString() : QString();
    }
    QString text;
    // A null exception skips the class and message, leaving only CR LF and the writer's frame.
    if (pException)
        text = ExceptionClassName(*pException) + QStringLiteral(": ") +
               ExceptionMessage(*pException) + u' ';
    text += QStringLiteral("\r\n") + GetCallStackText(1, 1).trimmed();
    // The exception's own stack follows, after a blank, only when an exception is given.
    if (pException)
        text += u' ' + GetExceptionCallStackText(-1);
    return text;
}

void TCommonMessageManager::Write(const std::exception& pException, const QString& pCategory)
{
    // A Write without a message logs at mlDebug, the same as WriteDebug with an exception.
    WriteException(QString(), pException, mlDebug, pCategory);
}

void TCommonMessageManager::Write(const QString& pMessage, const std::exception& pException,
                                  const QString& pCategory)
{
    // Unlike WriteException, an empty pMessage is passed on as it is, so a string handler writes
    // the exception text without its template.
    ToHandlers(pMessage, FormatException(&pException), mlDebug, pCategory);
}

void TCommonMessageManager::Write(const QString& pMessage,
                                  std::initializer_list<TFormatArg> pParameters,
                                  const std::exception& pException, const QString& pCategory)
{
    // Delegates so that both names share one implementation at mlDebug.
    WriteDebug(pMessage, pParameters, pException, pCategory);
}

void TCommonMessageManager::WriteError(const QString& pMessage, const QString& pCategory)
{
    ToHandlers(pMessage, QString(), mlError, pCategory);
}

void TCommonMessageManager::WriteError(const std::exception& pException, const QString& pCategory)
{
    WriteException(QString(), pException, mlError, pCategory);
}

void TCommonMessageManager::WriteError(const QString& pMessage, const std::exception& pException,
                                       const QString& pCategory)
{
    WriteException(pMessage, pException, mlError, pCategory);
}

void TCommonMessageManager::WriteWarning(const QString& pMessage, const QString& pCategory)
{
    ToHandlers(pMessage, QString(), mlWarning, pCategory);
}

void TCommonMessageManager::WriteInformation(const QString& pMessage, const QString& pCategory)
{
    ToHandlers(pMessage, QString(), mlInformation, pCategory);
}

void TCommonMessageManager::WriteDetail(const QString& pMessage, const QString& pCategory)
{
    ToHandlers(pMessage, QString(), mlDetail, pCategory);
}

void TCommonMessageManager::WriteDebug(const QString& pMessage, const QString& pCategory)
{
    ToHandlers(pMessage, QString(), mlDebug, pCategory);
}

void TCommonMessageManager::WriteDebug(const std::exception& pException, const QString& pCategory)
{
    WriteException(QString(), pException, mlDebug, pCategory);
}

void TCommonMessageManager::WriteDebug(const QString& pMessage, const std::exception& pException,
                                       const QString& pCategory)
{
    WriteException(pMessage, pException, mlDebug, pCategory);
}

void TCommonMessageManager::WriteError(const QString& pMessage,
                                       std::initializer_list<TFormatArg> pParameters,
                                       const QString& pCategory)
{
    // Format fills the template before any handler checks the level, so the formatting is done
    // even when every handler rejects the message.
    ToHandlers(Format(pMessage, pParameters), QString(), mlError, pCategory);
}

void TCommonMessageManager::WriteWarning(const QString& pMessage,
                                         std::initializer_list<TFormatArg> pParameters,
                                         const QString& pCategory)
{
    ToHandlers(Format(pMessage, pParameters), QString(), mlWarning, pCategory);
}

void TCommonMessageManager::WriteInformation(const QString& pMessage,
                                             std::initializer_list<TFormatArg> pParameters,
                                             const QString& pCategory)
{
    ToHandlers(Format(pMessage, pParameters), QString(), mlInformation, pCategory);
}

void TCommonMessageManager::WriteDetail(const QString& pMessage,
                                        std::initializer_list<TFormatArg> pParameters,
                                        const QString& pCategory)
{
    ToHandlers(Format(pMessage, pParameters), QString(), mlDetail, pCategory);
}

void TCommonMessageManager::WriteDebug(const QString& pMessage,
                                       std::initializer_list<TFormatArg> pParameters,
                                       const QString& pCategory)
{
    ToHandlers(Format(pMessage, pParameters), QString(), mlDebug, pCategory);
}

void TCommonMessageManager::WriteError(const QString& pMessage,
                                       std::initializer_list<TFormatArg> pParameters,
                                       const std::exception& pException, const QString& pCategory)
{
    // The formatted message is passed even when it comes out empty; here there is no fallback to
    // the exception's message.
    ToHandlers(Format(pMessage, pParameters), FormatException(&pException), mlError, pCategory);
}

void TCommonMessageManager::WriteDebug(const QString& pMessage,
                                       std::initializer_list<TFormatArg> pParameters,
                                       const std::exception& pException, const QString& pCategory)
{
    ToHandlers(Format(pMessage, pParameters), FormatException(&pException), mlDebug, pCategory);
}
