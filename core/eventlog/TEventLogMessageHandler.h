#pragma once

#include "core/log/TAbstractMessageHandler.h"

#include <memory>
#include <mutex>

class TQUOREventLog;

// A message handler that writes the messages it accepts as entries of the system log.
class IEventLogMessageHandler : public virtual IMessageHandler
{
public:
    virtual QString GetLogName() const = 0;
    virtual void SetLogName(const QString& pLogName) = 0;
};

class TEventLogMessageHandler : public TAbstractMessageHandler,
                                public virtual IEventLogMessageHandler
{
public:
    TEventLogMessageHandler();
    ~TEventLogMessageHandler() override;

    QString GetLogName() const override;
    // Takes effect only before the first message.
    void SetLogName(const QString& pLogName) override;

protected:
    // Errors become error entries, warnings warning entries, all else information entries; the
    // entry's identifier is the text's length.
    void WriteMessage(const QString& pMessage, const QString& pExceptionText,
                      TMessageLevel pMessageLevel, const QString& pCategory) override;

private:
    // Recursive: registering the source may log, and this handler may be the one that takes it.
    std::recursive_mutex fCriticalSection;
    std::unique_ptr<TQUOREventLog> fEventLog;
    QString fLogName;
};
