#pragma once

#include "core/log/TAbstractStringMessageHandler.h"
#include "core/log/TMessageManager.h"
#include "core/utils/TThread.h"
#include "system/pool/TBasicWorkItem.h"
#include "tests/support/WaitUntil.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A work item that runs a function and records on which thread it ran and its callback.
class TTestWorkItem : public TBasicWorkItem
{
public:
    explicit TTestWorkItem(std::function<void(TTestWorkItem&)> pWork = {},
                           bool pWithCallback = false)
        : fWork(std::move(pWork))
    {
        if (pWithCallback)
            SetOnWorkDone([this] {
                CallbackOnMainThread = TThread::IsMainThread();
                CallbackRan = true;
            });
    }

    void DoWork() override
    {
        RanOnMainThread = TThread::IsMainThread();
        if (fWork)
            fWork(*this);
        Ran = true;
    }

    // Blocks the worker until Release; returns early when the item is cancelled.
    void BlockUntilReleased()
    {
        Started = true;
        while (!Released && !CheckCanceled())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    std::atomic<bool> Started{false};
    std::atomic<bool> Released{false};
    std::atomic<bool> Ran{false};
    std::atomic<bool> RanOnMainThread{true};
    std::atomic<bool> CallbackRan{false};
    std::atomic<bool> CallbackOnMainThread{false};

private:
    std::function<void(TTestWorkItem&)> fWork;
};

class TOtherTestWorkItem : public TTestWorkItem
{
public:
    using TTestWorkItem::TTestWorkItem;
};

// Records every message of the log while it lives; messages may come from any thread.
class TLogRecording
{
public:
    TLogRecording() : fHandler(std::make_shared<THandler>())
    {
        fHandler->SetMessageLevel(mlDebug);
        TMessageManager::Enregister(fHandler);
    }
    ~TLogRecording() { TMessageManager::Deregister(fHandler); }
    TLogRecording(const TLogRecording&) = delete;
    TLogRecording& operator=(const TLogRecording&) = delete;

    // True when a message (with its exception text) contains all the given parts.
    bool Contains(const QStringList& pParts) const
    {
        std::lock_guard guard(fHandler->fLock);
        for (const QString& line : fHandler->fLines)
        {
            bool all = true;
            for (const QString& part : pParts)
                all = all && line.contains(part);
            if (all)
                return true;
        }
        return false;
    }

private:
    class THandler : public TAbstractStringMessageHandler
    {
    public:
        mutable std::mutex fLock;
        QStringList fLines;

    protected:
        void WriteMessage(const QString& pMessage, const QString& pExceptionText, TMessageLevel,
                          const QString&) override
        {
            std::lock_guard guard(fLock);
            fLines.append(pMessage + u' ' + pExceptionText);
        }
    };

    std::shared_ptr<THandler> fHandler;
};
