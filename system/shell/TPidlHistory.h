#pragma once

#include "system/shell/IItemIdList.h"

#include <QMutex>

// The back-and-forward history of a browsing view. Single operations are atomic; a sequence such
// as IsMovePossible then MoveBack is not.
class TPidlHistory
{
public:
    TPidlHistory() = default;
    virtual ~TPidlHistory() = default;

    // Ignores null and invalid lists. Re-adding the current entry moves it to the end.
    virtual void Add(const IItemIdListPtr& pItemIdList);
    virtual void MoveForward(int pDelta);
    virtual void MoveBack(int pDelta);
    bool IsMovePossible(int pDelta) const;
    void Clear();
    int Count() const;
    // -1 when the history is empty.
    int Position() const;
    void SetPosition(int pValue);
    IItemIdListPtr CurrentItemIDList() const;
    IItemIdListPtr Items(int pIndex) const;
    // The entry's path; for virtual folders its shown name.
    QString GetPaths(int pIndex) const;

private:
    mutable QRecursiveMutex fLock;
    TItemIdLists fItems;
    int fPosition = -1;
};
