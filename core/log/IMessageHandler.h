#pragma once

#include "core/log/TMessageLevel.h"

#include <QString>
#include <QStringList>

// A receiver of the message log: the manager offers it every message, and the handler decides by
// its own level and categories whether and how it records it.
class IMessageHandler
{
public:
    virtual ~IMessageHandler() = default;

    // Empty means every category, the empty one included.
    virtual QStringList GetCategories() const = 0;
    virtual TMessageLevel GetMessageLevel() const = 0;
    // The handler keeps its own copy of the names.
    virtual void SetCategories(const QStringList& pCategories) = 0;
    virtual void SetMessageLevel(TMessageLevel pMessageLevel) = 0;
    virtual void Write(const QString& pMessage, const QString& pExceptionText,
                       TMessageLevel pMessageLevel, const QString& pCategory) = 0;
};
