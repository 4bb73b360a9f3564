/*
 * Keeps a list of item-id lists with a current index, like browser back and forward. Add drops the
 * entries ahead of the index and appends the new one. The move methods step the index within
 * bounds. A single recursive mutex guards the list and the index in every method. GetPaths falls
 * back to a folder cursor's shown name when an entry has no file-system path.
 */
#include "system/shell/TPidlHistory.h"

#include "system/shell/TNodewalk.h"

void TPidlHistory::Add(const IItemIdListPtr& pItemIdList)
{
    if (!pItemIdList || pItemIdList->IsInvalid())
        return;
    QMutexLocker lock(&fLock);
    // Compares with the entry at the index by display comparison. Re-adding it removes it before
    // appending, so the same entry is not left twice in a row.
    if (!fItems.isEmpty() && fPosition >= 0 && fPosition < fItems.size() &&
        pItemIdList->CompareTo(fItems.at(fPosition), ilcDisplay) == 0)
        fItems.removeAt(fPosition);
    // Truncates the forward entries. With [A,B,C] at index 1, adding D gives [A,B] and then
    // [A,B,D] at index 2. On an empty history the index is -1 and nothing is cut.
    if (fPosition < fItems.size() - 1)
        fItems.resize(fPosition + 1);
    fItems.append(pItemIdList);
    fPosition = static_cast<int>(fItems.size()) - 1;
}

void TPidlHistory::MoveForward(int pDelta)
{
    QMutexLocker lock(&fLock);
    for (int step = 0; step < pDelta && fPosition < fItems.size() - 1; ++step)
        ++fPosition;
}

void TPidlHistory::MoveBack(int pDelta)
{
    QMutexLocker lock(&fLock);
    for (int step = 0; step < pDelta && fPosition > 0; ++step)
        --fPosition;
}

bool TPidlHistory::IsMovePossible(int pDelta) const
{
    QMutexLocker lock(&fLock);
    if (fItems.isEmpty())
        return false;
    // With 3 entries at index 0, a delta of 2 passes because 3-0-1=2. A delta of 0 is possible
    // whenever the history is not empty.
    if (pDelta > 0)
        return fItems.size() - fPosition - 1 >= pDelta;
    if (pDelta < 0)
        return fPosition >= -pDelta;
    return true;
}

void TPidlHistory::Clear()
{
    QMutexLocker lock(&fLock);
    fItems.clear();
    fPosition = -1;
}

int TPidlHistory::Count() const
{
    QMutexLocker lock(&fLock);
    return static_cast<int>(fItems.size());
}

int TPidlHistory::Position() const
{
    QMutexLocker lock(&fLock);
    return fItems.isEmpty() ? -1 : fPosition;
}

// Stores pValue unchecked. CurrentItemIDList returns null while it lies outside the list.
void TPidlHistory::SetPosition(int pValue)
{
    QMutexLocker lock(&fLock);
    fPosition = pValue;
}

IItemIdListPtr TPidlHistory::CurrentItemIDList() const
{
    QMutexLocker lock(&fLock);
    return fPosition >= 0 && fPosition < fItems.size() ? fItems.at(fPosition) : nullptr;
}

IItemIdListPtr TPidlHistory::Items(int pIndex) const
{
    QMutexLocker lock(&fLock);
    return pIndex >= 0 && pIndex < fItems.size() ? fItems.at(pIndex) : nullptr;
}

QString TPidlHistory::GetPaths(int pIndex) const
{
    // Items takes the lock itself, so GetPaths holds no lock while the cursor works.
    const IItemIdListPtr entry = Items(pIndex);
    if (!entry)
        return {};
    const QString path = entry->Path();
    if (!path.isEmpty())
        return path;
    TNodewalk cursor(static_cast<const TNodewalk*>(nullptr));
    cursor.SetFolderIdList(entry);
    return cursor.GetShellObjectName(true);
}
