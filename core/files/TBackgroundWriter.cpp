#include "core/files/TBackgroundWriter.h"

#include <QIODevice>

#include <algorithm>

TBackgroundWriter::TBackgroundWriter(QIODevice& pDevice, int pMostWaiting)
    : fDevice(pDevice), fMostWaiting(std::size_t(std::max(pMostWaiting, 1)))
{
    fThread = std::thread([this] { Run(); });
}

TBackgroundWriter::~TBackgroundWriter()
{
    Finish();
}

bool TBackgroundWriter::Write(QByteArray pPiece)
{
    {
        std::unique_lock lock(fLock);
        fChanged.wait(lock, [this] { return fFailed || fWaiting.size() < fMostWaiting; });
        if (fFailed || fFinishing)
            return false;
        fWaiting.push_back(std::move(pPiece));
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
        QByteArray piece;
        {
            std::unique_lock lock(fLock);
            fChanged.wait(lock, [this] { return !fWaiting.empty() || fFinishing; });
            if (fWaiting.empty())
                return;
            piece = std::move(fWaiting.front());
            fWaiting.pop_front();
        }
        // There is room for the next piece while this one is written.
        fChanged.notify_all();
        if (fDevice.write(piece) == piece.size())
            continue;
        {
            const std::lock_guard lock(fLock);
            fFailed = true;
            fWaiting.clear();
        }
        fChanged.notify_all();
        return;
    }
}
