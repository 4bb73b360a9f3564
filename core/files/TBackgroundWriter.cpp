#include "core/files/TBackgroundWriter.h"

#include <QIODevice>

#include <algorithm>
#include <cerrno>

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
            if (fWaiting.empty())
                return;
            part = std::move(fWaiting.front());
            fWaiting.pop_front();
        }
        // There is room for the next part while this one is written.
        fChanged.notify_all();
        const QByteArray bytes = part.size() == 1 ? part.front() : part.join();
        part.clear();
        errno = 0;
        if (fDevice.write(bytes) == bytes.size())
            continue;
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
