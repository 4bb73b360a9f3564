#pragma once

#include "core/log/IMessageHandler.h"

#include <QStringList>

// Keeps every message of the log as "TAG message".
class TRecordingMessageHandler : public IMessageHandler
{
public:
    QStringList GetCategories() const override { return {}; }
    TMessageLevel GetMessageLevel() const override { return mlDebug; }
    void SetCategories(const QStringList&) override {}
    void SetMessageLevel(TMessageLevel) override {}
    void Write(const QString& pMessage, const QString&, TMessageLevel pMessageLevel,
               const QString&) override
    {
        static const char* const tags[] = {"SLNT", "ERRR", "WARN", "INFO", "DTAL", "DBUG"};
        lines << QString::fromLatin1(tags[pMessageLevel]) + u' ' + pMessage;
    }

    QStringList lines;
};
