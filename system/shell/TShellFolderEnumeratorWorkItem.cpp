#include "system/shell/TShellFolderEnumeratorWorkItem.h"

#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellChangeNotifier.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

TShellFolderEnumeratorWorkItem::TShellFolderEnumeratorWorkItem(
    TQuorShellChangeNotifier* pShellChangeNotifier, const TNodewalk& pNodewalk)
    : fShellChangeNotifier(pShellChangeNotifier), fNodewalk(std::make_unique<TNodewalk>(&pNodewalk))
{
    SetGroupTag(reinterpret_cast<qintptr>(pNodewalk.Owner()));
    // The pause ends early when the walk is cancelled, so that a closing program, which cancels
    // the items and waits for its workers, is not kept waiting for it.
    Sleep = [this](int pMilliseconds) {
        constexpr int step = 50;
        for (int left = pMilliseconds; left > 0 && !CheckCanceled(); left -= step)
            QThread::msleep(static_cast<unsigned long>(std::min(left, step)));
    };
    // Started once for all workers; starting it on first use would let two of them race.
    Ticks = [] {
        static const QElapsedTimer clock = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return clock.elapsed();
    };
}

TShellFolderEnumeratorWorkItem::~TShellFolderEnumeratorWorkItem() = default;

std::shared_ptr<TShellFolderEnumeratorWorkItem>
TShellFolderEnumeratorWorkItem::Create(TQuorShellChangeNotifier* pShellChangeNotifier,
                                       const TNodewalk& pNodewalk)
{
    auto item = std::make_shared<TShellFolderEnumeratorWorkItem>(pShellChangeNotifier, pNodewalk);
    TWorkerThreadPool::Instance()->AddWorkItem(item);
    return item;
}

void TShellFolderEnumeratorWorkItem::DoWork()
{
    try
    {
        int previousCount = 0;
        for (int pass = 1; pass <= 10; ++pass)
        {
            const qint64 start = Ticks();
            int count = 0;
            while (!CheckCanceled() && fNodewalk->Next())
            {
                ++count;
                // A notifier that has gone wants nothing more; whether it has is only a hint here,
                // as it goes on the main thread, which is where the report is handed over.
                if (fShellChangeNotifier.isNull())
                    return;
                TQuorShellChangeNotifier::PostFoundObject(
                    fShellChangeNotifier, fNodewalk->AbsoluteItemIdList(),
                    fNodewalk->IsFolder() ? neFolderCreate : neFileCreate);
            }
            if (CheckCanceled())
                return;
            if (Ticks() - start > 1500)
                return;
            if (pass >= 4 && count > 0 && count <= previousCount)
                return;
            previousCount = count;
            if (pass < 10)
            {
                Sleep(3000);
                if (CheckCanceled())
                    return;
            }
        }
    }
    catch (...)
    {
        if (!CheckCanceled())
            throw;
    }
}
