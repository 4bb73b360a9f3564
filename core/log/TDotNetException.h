#pragma once

#include "core/errors/EDotNetException.h"

#include <QString>

#include <functional>

// A failure of a .NET component as it reaches the program through a component error: the .NET
// type, message and stack trace, our own call stack, the source component and the help link.
// A process-wide table keeps the last record per thread, so that the logs and the crash report
// can show the .NET details of a component error, and the record can be turned into the matching
// exception class of the program.
struct TDotNetException
{
    QString FType;
    QString FMessage;
    QString FCallStack;
    QString FDelphiCallStack;
    QString FSourceDLL;
    QString FHelpLink;

    // Type and message come from the first line of pMsg, "Namespace.Type: message".
    TDotNetException(const QString& pMsg, const QString& pSourceDLL, const QString& pHelpLink);

    EDotNetException CreateEDotNetException() const;
    // Raises the exception class that matches FType.
    [[noreturn]] void RaiseDotNetException() const;
    QString ToString() const;

    // The key of the calling thread, under which producers store and readers look up records.
    static qint32 CurrentThreadKey();
    static void AddException(const TDotNetException& pDotNetException, qint32 pThreadID);
    // The record of the calling thread. pException is always filled: with the record when there
    // is one, else with empty texts and the current call stack.
    static bool GetLastException(TDotNetException& pException, bool pRemoveIfExists);
    // Runs pDelegate; a component error with a stored record becomes the record's exception.
    static void DoSafeCall(const std::function<void()>& pDelegate);
};
