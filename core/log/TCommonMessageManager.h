#pragma once

#include "core/log/TMessageManager.h"

// The logging entry of the whole program: WriteError, WriteWarning, WriteInformation, WriteDetail
// and WriteDebug on the shared message manager. Its exception text carries the writer's frame of
// the call stack. Never instantiated; its class operations hide TMessageManager's so that calls
// through this class use its own FormatException.
class TCommonMessageManager : public TMessageManager
{
public:
    TCommonMessageManager() = delete;

    // For a component error (EOleException) the text of the .NET exception recorded for the
    // calling thread, empty when there is none; otherwise "Class: message " + CR LF + the caller's
    // frame.
    static QString FormatException(const std::exception* pException);

    static void Write(const std::exception& pException, const QString& pCategory = {});
    // Passes pMessage on even when it is empty.
    static void Write(const QString& pMessage, const std::exception& pException,
                      const QString& pCategory = {});
    static void Write(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                      const std::exception& pException, const QString& pCategory = {});
    using TMessageManager::Write;

    // The overloads with pParameters pass Format(pMessage, pParameters) on.
    static void WriteError(const QString& pMessage, const QString& pCategory = {});
    static void WriteError(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                           const QString& pCategory = {});
    static void WriteError(const std::exception& pException, const QString& pCategory = {});
    // pMessage, or the exception's message when pMessage is empty.
    static void WriteError(const QString& pMessage, const std::exception& pException,
                           const QString& pCategory = {});
    static void WriteError(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                           const std::exception& pException, const QString& pCategory = {});
    static void WriteWarning(const QString& pMessage, const QString& pCategory = {});
    static void WriteWarning(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                             const QString& pCategory = {});
    static void WriteInformation(const QString& pMessage, const QString& pCategory = {});
    static void WriteInformation(const QString& pMessage,
                                 std::initializer_list<TFormatArg> pParameters,
                                 const QString& pCategory = {});
    static void WriteDetail(const QString& pMessage, const QString& pCategory = {});
    static void WriteDetail(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                            const QString& pCategory = {});
    static void WriteDebug(const QString& pMessage, const QString& pCategory = {});
    static void WriteDebug(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                           const QString& pCategory = {});
    static void WriteDebug(const std::exception& pException, const QString& pCategory = {});
    static void WriteDebug(const QString& pMessage, const std::exception& pException,
                           const QString& pCategory = {});
    static void WriteDebug(const QString& pMessage, std::initializer_list<TFormatArg> pParameters,
                           const std::exception& pException, const QString& pCategory = {});
};
