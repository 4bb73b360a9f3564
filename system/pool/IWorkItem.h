#pragma once

#include "system/pool/TTaskStatus.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// A job for the worker pool. A worker runs DoWork; a completion callback, when the item has one,
// then runs on the main thread while the worker waits. The two tags let a caller find or cancel
// its own items later (by convention Tag names the element the result is for, GroupTag the
// control that asked). Items are reference counted and held by std::shared_ptr.
class IWorkItem
{
public:
    virtual ~IWorkItem() = default;

    // The callback to run on the main thread after DoWork; empty when there is none.
    virtual std::function<void()> GetOnWorkDone() const = 0;
    virtual qintptr GetTag() const = 0;
    virtual qintptr GetGroupTag() const = 0;
    virtual void DoWork() = 0;
    // Requests cancellation.
    virtual void Terminate() = 0;
    virtual void SetStatus(TTaskStatus pValue) = 0;
    // Name of the implementing class, for log lines.
    virtual QString ClassName() const = 0;
    virtual TTaskStatus GetStatus() const = 0;
};

using IWorkItemPtr = std::shared_ptr<IWorkItem>;

// A class filter over work items: matches items of one class or of a class derived from it. An
// empty filter matches every item.
class TWorkItemClass
{
public:
    TWorkItemClass() = default;

    template <typename T> static TWorkItemClass Of()
    {
        TWorkItemClass result;
        result.fTest = [](const IWorkItem& pItem) {
            return dynamic_cast<const T*>(&pItem) != nullptr;
        };
        return result;
    }

    bool IsEmpty() const { return fTest == nullptr; }
    // True for an empty filter, else when the item's class is the class or derives from it.
    bool Matches(const IWorkItem& pItem) const { return !fTest || fTest(pItem); }

private:
    bool (*fTest)(const IWorkItem&) = nullptr;
};

// True when the item passes every filter given: a tag of 0 and an empty class match every item.
inline bool WorkItemMatches(const IWorkItem& pItem, qintptr pTag, qintptr pGroupTag,
                            const TWorkItemClass& pClass)
{
    return (pTag == 0 || pItem.GetTag() == pTag) &&
           (pGroupTag == 0 || pItem.GetGroupTag() == pGroupTag) && pClass.Matches(pItem);
}
