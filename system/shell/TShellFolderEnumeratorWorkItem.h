#pragma once

#include "system/pool/TBasicWorkItem.h"

#include <QPointer>

#include <functional>
#include <memory>

class TNodewalk;
class TQuorShellChangeNotifier;

// Walks a slow folder (a network place) on a worker and hands every object found to a change
// notifier as a create report. A folder that still grows is walked again, 3 s apart, ten times
// at most; a pass that takes longer than 1.5 s is the last.
class TShellFolderEnumeratorWorkItem : public TBasicWorkItem
{
public:
    TShellFolderEnumeratorWorkItem(TQuorShellChangeNotifier* pShellChangeNotifier,
                                   const TNodewalk& pNodewalk);
    ~TShellFolderEnumeratorWorkItem() override;

    // Creates the item with its own copy of the cursor and queues it on the global pool.
    static std::shared_ptr<TShellFolderEnumeratorWorkItem>
    Create(TQuorShellChangeNotifier* pShellChangeNotifier, const TNodewalk& pNodewalk);

    void DoWork() override;

    // The pause between passes and the clock; tests put in their own.
    std::function<void(int pMilliseconds)> Sleep;
    std::function<qint64()> Ticks;

private:
    QPointer<TQuorShellChangeNotifier> fShellChangeNotifier;
    std::unique_ptr<TNodewalk> fNodewalk;
};
