#include "system/shell/TShellFolderEnumeratorWorkItem.h"

#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellChangeNotifier.h"

#include <QElapsedTimer>
#include <QThread>

TShellFolderEnumeratorWorkItem::TShellFolderEnumeratorWorkItem(
    TQuorShellChangeNotifier* pShellChangeNotifier, const TNodewalk& pNodewalk)
    : fShellChangeNotifier(pShellChangeNotifier), fNodewalk(std::make_unique<TNodewalk>(&pNodewalk))
{
    SetGroupTag(reinterpret_cast<qintptr>(pNodewalk.Owner()));
    Sleep = [](int pMilliseconds) { QThread::msleep(static_cast<unsigned long>(pMilliseconds)); };
    Ticks = [] {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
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
                if (fShellChangeNotifier)
                    fShellChangeNotifier->PostFoundObject(fNodewalk->AbsoluteItemIdList(),
                                                          fNodewalk->IsFolder() ? neFolderCreate
                                                                                : neFileCreate);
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
