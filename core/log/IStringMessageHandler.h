#pragma once

#include "core/log/IMessageHandler.h"

// A handler that turns each accepted message into one line of text through a template with the
// placeholders %DATE%, %TIME%, %MESSAGELEVEL%, %CATEGORY% and %MESSAGE%.
class IStringMessageHandler : public virtual IMessageHandler
{
public:
    virtual QString GetMessageFormat() const = 0;
    // Any text is accepted, with or without placeholders.
    virtual void SetMessageFormat(const QString& pMessageFormat) = 0;
};
