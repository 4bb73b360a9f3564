#pragma once

#include "core/log/IMessageHandler.h"

#include <atomic>
#include <shared_mutex>

// Base of every message handler: accepts a message when its level is not above the handler's
// and its category is in the handler's list (an empty list accepts all), then hands it to
// WriteMessage. A new handler is silent until a level is set.
class TAbstractMessageHandler : public virtual IMessageHandler
{
public:
    QStringList GetCategories() const override;
    TMessageLevel GetMessageLevel() const override;
    void SetCategories(const QStringList& pCategories) override;
    void SetMessageLevel(TMessageLevel pMessageLevel) override;
    void Write(const QString& pMessage, const QString& pExceptionText, TMessageLevel pMessageLevel,
               const QString& pCategory) override;

protected:
    // Called only for accepted messages.
    virtual void WriteMessage(const QString& pMessage, const QString& pExceptionText,
                              TMessageLevel pMessageLevel, const QString& pCategory) = 0;

private:
    // Level and categories may change on the main thread while a worker writes, so the level is
    // atomic and the list has a lock of its own; a rejected level costs no lock at all.
    std::atomic<TMessageLevel> fMessageLevel{mlSilent};
    mutable std::shared_mutex fCategoriesLock;
    QStringList fCategories;
};
