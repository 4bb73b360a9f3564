#pragma once

#include "core/log/TMessageLevel.h"

#include <QString>
#include <QStringList>

#include <memory>

class IMessageHandler;

// The message log's handler list: every message written goes to each registered handler in
// the order of registration.
class IMessageManager
{
public:
    virtual ~IMessageManager() = default;

    virtual void ClearHandlers() = 0;
    // Removes the first registration of the handler; nothing happens when it is not registered.
    virtual void DeregisterHandler(const std::shared_ptr<IMessageHandler>& pLogger) = 0;
    // Appends the handler; a handler registered twice receives every message twice.
    virtual void EnregisterHandler(const std::shared_ptr<IMessageHandler>& pLogger) = 0;
    virtual void OverwriteHandlersCategories(const QStringList& pCategories) = 0;
    virtual void OverwriteHandlersMessageLevel(TMessageLevel pMessageLevel) = 0;
    virtual void WriteToHandlers(const QString& pMessage, const QString& pExceptionText,
                                 TMessageLevel pMessageLevel, const QString& pCategory) = 0;
};
