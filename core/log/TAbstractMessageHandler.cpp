/*
 * Filters each message before the handler's WriteMessage runs. The level test reads only the
 * atomic level, while the category list is read under a shared lock that SetCategories takes
 * exclusively.
 */
#include "core/log/TAbstractMessageHandler.h"

#include <mutex>

QStringList TAbstractMessageHandler::GetCategories() const
{
    const std::shared_lock lock(fCategoriesLock);
    return fCategories;
}

TMessageLevel TAbstractMessageHandler::GetMessageLevel() const
{
    return fMessageLevel;
}

void TAbstractMessageHandler::SetCategories(const QStringList& pCategories)
{
    const std::unique_lock lock(fCategoriesLock);
    fCategories = pCategories;
}

void TAbstractMessageHandler::SetMessageLevel(TMessageLevel pMessageLevel)
{
    fMessageLevel = pMessageLevel;
}

void TAbstractMessageHandler::Write(const QString& pMessage, const QString& pExceptionText,
                                    TMessageLevel pMessageLevel, const QString& pCategory)
{
    // The level is read once, so both tests see the same level even if SetMessageLevel runs
    // meanwhile; mlSilent drops every message.
    const TMessageLevel level = fMessageLevel;
    if (level == mlSilent || pMessageLevel > level)
        return;
    {
        const std::shared_lock lock(fCategoriesLock);
        // Category names match case-insensitively, so "IO" passes a list holding "io".
        if (!fCategories.isEmpty() && !fCategories.contains(pCategory, Qt::CaseInsensitive))
            return;
    }
    WriteMessage(pMessage, pExceptionText, pMessageLevel, pCategory);
}
