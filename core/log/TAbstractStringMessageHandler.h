#pragma once

#include "core/log/IStringMessageHandler.h"
#include "core/log/TAbstractMessageHandler.h"

#include <QDateTime>

#include <mutex>

// Base of the handlers that write text lines: formats an accepted message by the template, the
// format of every log file the program writes.
class TAbstractStringMessageHandler : public TAbstractMessageHandler,
                                      public virtual IStringMessageHandler
{
public:
    TAbstractStringMessageHandler();

    // "%DATE%T%TIME% -- %MESSAGELEVEL% [%CATEGORY%] %MESSAGE%"
    static QString DefaultMessageFormat();
    // "SLNT", "ERRR", "WARN", "INFO", "DTAL", "DBUG".
    static QString LevelTag(TMessageLevel pMessageLevel);

    QString GetMessageFormat() const override;
    void SetMessageFormat(const QString& pMessageFormat) override;

    // The line for a message at the current local time. An empty message gives the exception
    // text alone (no template); otherwise the filled template, then a blank and the exception
    // text when there is one. Texts are not changed: a placeholder inside the message stays.
    QString FormatLine(const QString& pMessage, const QString& pExceptionText,
                       const QString& pCategory, TMessageLevel pMessageLevel) const;
    // The same for a given template and moment; one moment fills both date and time. The time is
    // written with the time separator of the process format settings.
    static QString FormatLine(const QString& pMessageFormat, const QDateTime& pNow,
                              const QString& pMessage, const QString& pExceptionText,
                              const QString& pCategory, TMessageLevel pMessageLevel);

private:
    mutable std::mutex fFormatLock;
    QString fMessageFormat;
};
