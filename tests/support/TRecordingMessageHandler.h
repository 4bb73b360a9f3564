#pragma once

#include "core/log/IMessageHandler.h"

#include <QList>
#include <QStringList>

#include <mutex>
#include <thread>

// Keeps every message of the log as "TAG message", with the thread that wrote it. Writes from
// several threads are taken one after the other.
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
        const std::lock_guard lock(fLock);
        lines << QString::fromLatin1(tags[pMessageLevel]) + u' ' + pMessage;
        threads << std::this_thread::get_id();
    }

    QStringList lines;
    QList<std::thread::id> threads;

private:
    std::mutex fLock;
};
