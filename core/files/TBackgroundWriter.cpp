/*
 * Runs a queue of parts between the caller's thread and one worker thread, sharing fWaiting,
 * fSpare and the flags under fLock, with fChanged waking both sides. Write blocks until the queue
 * has room, and Run takes parts off in order, joins their pieces and writes them. Finish sets
 * fFinishing and joins the thread. The first short write records its error, drops the queue and
 * ends Run.
 */
#include "core/files/TBackgroundWriter.h"

#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <utility>

TBackgroundWriter::TBackgroundWriter(QIODevice& pDevice, int pMostWaiting)
    : fDevice(pDevice), fMostWaiting(std::size_t(std::max(pMostWaiting, 1)))
{
    fThread = std::thread([this] { Run(); });
}

TBackgroundWriter::~TBackgroundWriter()
{
    Finish();
}

bool TBackgroundWriter::Write(QByteArrayList pPart)
{
    {
        std::unique_lock lock(fLock);
        fChanged.wait(lock, [this] { return fFailed || fWaiting.size() < fMostWaiting; });
        if (fFailed || fFinishing)
            return false;
        fWaiting.push_back(std::move(pPart));
    }
    fChanged.notify_all();
    return true;
}

QByteArray TBackgroundWriter::Spare()
{
    const std::lock_guard lock(fLock);
    return std::exchange(fSpare, QByteArray());
}

bool TBackgroundWriter::Finish()
{
    {
        const std::lock_guard lock(fLock);
        fFinishing = true;
    }
    fChanged.notify_all();
    if (fThread.joinable())
        fThread.join();
    return !fFailed;
}

void TBackgroundWriter::Run()
{
    for (;;)
    {
        QByteArrayList part;
        {
            std::unique_lock lock(fLock);
            fChanged.wait(lock, [this] { return !fWaiting.empty() || fFinishing; });
            // Run returns only once the queue is empty and Finish was called, so every part handed
            // over before Finish is still written.
            if (fWaiting.empty())
                return;
            part = std::move(fWaiting.front());
            fWaiting.pop_front();
        }
        // There is room for the next part while this one is written.
        fChanged.notify_all();
        QByteArray bytes = part.size() == 1 ? part.takeFirst() : part.join();
        part.clear();
        // errno is cleared so that a short write which sets no error can be told apart; such a
        // write is recorded as ENOSPC.
        errno = 0;
        if (fDevice.write(bytes) == bytes.size())
        {
            // Only a buffer nobody else holds is handed back; emptied, it keeps its room.
            if (bytes.isDetached())
            {
                bytes.truncate(0);
                const std::lock_guard lock(fLock);
                fSpare = std::move(bytes);
            }
            continue;
        }
        const int error = errno ? errno : ENOSPC;
        {
            const std::lock_guard lock(fLock);
            fError = error;
            fFailed = true;
            fWaiting.clear();
        }
        fChanged.notify_all();
        return;
    }
}
