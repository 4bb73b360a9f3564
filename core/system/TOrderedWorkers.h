#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The number of processors this process may run on (its CPU affinity, as taskset or a container
// limits it), at least 1.
int ProcessorsAvailable();

// The workers to start beside the calling thread, which keeps a share of the work of its own: one
// fewer than the processors available, at most pMost, none on a single processor.
int WorkersBesideCaller(int pMost);

// Work on a row of items done on a few worker threads while the calling thread adds the items and
// takes the results strictly in the order it added them. The caller keeps up to Capacity items in
// flight: it adds one (Push), and once Full it takes the oldest (Front, then Pop). When no worker
// has begun the oldest item yet, the caller does it itself, as worker number Workers, instead of
// waiting for a worker the system keeps from running; otherwise it waits until the worker is
// done. An exception of the work is carried to the result of its item and raised by Front, where
// the caller would have raised it doing the work itself. The workers end with the object; items
// not taken by then are done or dropped unseen.
template <typename TItem, typename TResult> class TOrderedWorkers
{
public:
    // pWork(pWorker, pItem, pResult) runs as worker number pWorker (0 to pWorkers, the last being
    // the calling thread), one item at a time per worker number; it may keep state per worker
    // number. pResult is the slot's result of an earlier item: the work overwrites what it uses.
    using TWork = std::function<void(int pWorker, const TItem& pItem, TResult& pResult)>;

    TOrderedWorkers(int pWorkers, int pCapacity, TWork pWork)
        : fWork(std::move(pWork)), fSlots(std::max(pCapacity, 1)), fWorkers(std::max(pWorkers, 1))
    {
        fThreads.reserve(fWorkers);
        for (int worker = 0; worker < fWorkers; ++worker)
            fThreads.emplace_back([this, worker] { Run(worker); });
    }
    ~TOrderedWorkers()
    {
        {
            const std::lock_guard lock(fLock);
            fStop = true;
        }
        fWorkReady.notify_all();
        for (std::thread& thread : fThreads)
            thread.join();
    }
    TOrderedWorkers(const TOrderedWorkers&) = delete;
    TOrderedWorkers& operator=(const TOrderedWorkers&) = delete;

    int Capacity() const { return int(fSlots.size()); }
    // Only the calling thread changes the counts these read.
    bool Full() const { return fPushed - fPopped == fSlots.size(); }
    bool Empty() const { return fPushed == fPopped; }

    // The next slot's item for the caller to fill; Push hands it to the workers. Not when Full.
    TItem& Back() { return fSlots[fPushed % fSlots.size()].Item; }
    void Push()
    {
        {
            const std::lock_guard lock(fLock);
            fSlots[fPushed % fSlots.size()].Done = false;
            ++fPushed;
        }
        fWorkReady.notify_one();
    }

    // The oldest item and its result, once done; raises what its work raised. Not when Empty.
    TItem& FrontItem() { return fSlots[fPopped % fSlots.size()].Item; }
    TResult& Front()
    {
        TSlot& slot = fSlots[fPopped % fSlots.size()];
        std::unique_lock lock(fLock);
        if (fTaken == fPopped)
        {
            // Nobody has begun it: the workers are busy or not running.
            ++fTaken;
            lock.unlock();
            Do(fWorkers, slot);
            lock.lock();
            slot.Done = true;
        }
        else
            fResultReady.wait(lock, [&slot] { return slot.Done; });
        lock.unlock();
        if (slot.Failure)
            std::rethrow_exception(std::exchange(slot.Failure, nullptr));
        return slot.Result;
    }
    void Pop()
    {
        const std::lock_guard lock(fLock);
        ++fPopped;
    }

private:
    struct TSlot
    {
        TItem Item;
        TResult Result;
        std::exception_ptr Failure;
        bool Done = true;
    };

    void Run(int pWorker)
    {
        std::unique_lock lock(fLock);
        for (;;)
        {
            fWorkReady.wait(lock, [this] { return fStop || fTaken < fPushed; });
            if (fStop)
                return;
            // Slots are taken in the order they were pushed; the caller reuses a slot only after
            // it was popped, so the slot stays this worker's until it is done.
            TSlot& slot = fSlots[fTaken % fSlots.size()];
            ++fTaken;
            lock.unlock();
            Do(pWorker, slot);
            lock.lock();
            slot.Done = true;
            fResultReady.notify_all();
        }
    }

    void Do(int pWorker, TSlot& pSlot)
    {
        try
        {
            fWork(pWorker, pSlot.Item, pSlot.Result);
        }
        catch (...)
        {
            pSlot.Failure = std::current_exception();
        }
    }

    TWork fWork;
    std::vector<TSlot> fSlots;
    int fWorkers;
    std::vector<std::thread> fThreads;
    std::mutex fLock;
    std::condition_variable fWorkReady;
    std::condition_variable fResultReady;
    // Counted from the start: an item is pushed, then taken by a worker, then popped.
    std::size_t fPushed = 0;
    std::size_t fTaken = 0;
    std::size_t fPopped = 0;
    bool fStop = false;
};

// Work on the blocks 0 to Count - 1 of a task, done by a few worker threads, while the calling
// thread takes the results strictly in block order (Next, then Front and Pop). Block b is worker
// b % Workers's, and its result lies in a slot that only that worker ever fills: what the work
// frees of the slot's earlier result goes back to the memory of the thread that made it. (Taking
// the next block nobody had taken, a worker freed the other workers' results, and each waited
// for the others' heap locks most of the time.) At most Capacity blocks are worked on ahead of
// the oldest one not yet popped, so the results held stay few however many blocks there are. An
// exception of the work is carried to its block and raised by Next, where the caller would have
// raised it doing the blocks itself in order. The workers end with the object; blocks not begun
// by then are dropped.
template <typename TResult> class TOrderedBlocks
{
public:
    // pWork(pWorker, pBlock, pResult) runs as worker number pWorker (0 to pWorkers - 1), one block
    // at a time per worker number. pResult is the slot's result of an earlier block of the same
    // worker: the work overwrites what it uses.
    using TWork = std::function<void(int pWorker, std::size_t pBlock, TResult& pResult)>;

    TOrderedBlocks(int pWorkers, int pCapacity, std::size_t pCount, TWork pWork)
        : fWork(std::move(pWork)), fWorkers(std::size_t(std::max(pWorkers, 1))),
          fCapacity(std::size_t(std::max(pCapacity, 1))),
          // A whole number of slots per worker, so a slot's blocks are all one worker's; the
          // blocks in flight are fewer than the slots, so no two share one.
          fSlots((fCapacity + fWorkers - 1) / fWorkers * fWorkers), fTurns(fWorkers), fCount(pCount)
    {
        fThreads.reserve(fWorkers);
        for (std::size_t worker = 0; worker < fWorkers; ++worker)
            fThreads.emplace_back([this, worker] { Run(worker); });
    }
    ~TOrderedBlocks()
    {
        {
            const std::lock_guard lock(fLock);
            fStop = true;
        }
        for (std::condition_variable& turn : fTurns)
            turn.notify_all();
        for (std::thread& thread : fThreads)
            thread.join();
    }
    TOrderedBlocks(const TOrderedBlocks&) = delete;
    TOrderedBlocks& operator=(const TOrderedBlocks&) = delete;

    // Waits until the oldest block not yet popped is done; false when every block was popped.
    // Raises what the work on that block raised.
    bool Next()
    {
        std::unique_lock lock(fLock);
        if (fPopped == fCount)
            return false;
        TSlot& slot = SlotOf(fPopped);
        fResultReady.wait(lock, [&slot] { return slot.Done; });
        lock.unlock();
        if (slot.Failure)
            std::rethrow_exception(std::exchange(slot.Failure, nullptr));
        return true;
    }
    // The result of the block Next waited for; valid until Pop.
    const TResult& Front() const { return SlotOf(fPopped).Result; }
    void Pop()
    {
        std::size_t allowed = 0;
        {
            const std::lock_guard lock(fLock);
            SlotOf(fPopped).Done = false;
            ++fPopped;
            allowed = fPopped + fCapacity - 1;
        }
        // One more block may be begun: only its worker is woken.
        if (allowed < fCount)
            fTurns[allowed % fWorkers].notify_one();
    }

private:
    struct TSlot
    {
        TResult Result;
        std::exception_ptr Failure;
        bool Done = false;
    };

    TSlot& SlotOf(std::size_t pBlock) { return fSlots[pBlock % fSlots.size()]; }
    const TSlot& SlotOf(std::size_t pBlock) const { return fSlots[pBlock % fSlots.size()]; }

    void Run(std::size_t pWorker)
    {
        std::unique_lock lock(fLock);
        for (std::size_t block = pWorker; block < fCount; block += fWorkers)
        {
            // A block is popped only once done, so this worker's next block is not behind the
            // oldest one not popped.
            fTurns[pWorker].wait(lock,
                                 [this, block] { return fStop || block - fPopped < fCapacity; });
            if (fStop)
                return;
            TSlot& slot = SlotOf(block);
            lock.unlock();
            try
            {
                fWork(int(pWorker), block, slot.Result);
            }
            catch (...)
            {
                slot.Failure = std::current_exception();
            }
            lock.lock();
            slot.Done = true;
            // Woken with the lock free: woken while this worker holds it, the caller would only
            // wait again, for the lock.
            lock.unlock();
            fResultReady.notify_one();
            lock.lock();
        }
    }

    TWork fWork;
    const std::size_t fWorkers;
    const std::size_t fCapacity;
    std::vector<TSlot> fSlots;
    // Each worker waits on its own, for room for its next block.
    std::vector<std::condition_variable> fTurns;
    std::size_t fCount;
    std::vector<std::thread> fThreads;
    std::mutex fLock;
    std::condition_variable fResultReady;
    // Counted from the start: the blocks popped.
    std::size_t fPopped = 0;
    bool fStop = false;
};
