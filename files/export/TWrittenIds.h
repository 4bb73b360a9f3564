#pragma once

#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// The ids of the bookings an export has handed to its files, so that none is written twice. The
// statements read the bookings in id order, so nearly every id is larger than all before it, and
// open bookings mostly follow one another: those ids are kept as runs of consecutive ids, an id
// above all before it without a lookup, so a run of a hundred thousand bookings costs one entry.
// Only an id out of that order is looked for. A hash set of a hundred thousand ids costs a cache
// miss per booking.
class TWrittenIds
{
public:
    // True when pId is new, and from now on it is known; false when it was there already.
    bool Insert(qint64 pId)
    {
        if (fAscending.empty() || pId > fAscending.back().Last)
        {
            // Every id out of order is below the largest id when it came, so not this one.
            if (!fAscending.empty() && pId == fAscending.back().Last + 1)
                fAscending.back().Last = pId;
            else
                fAscending.push_back({pId, pId});
            return true;
        }
        // The first run that does not end below pId.
        const auto run =
            std::lower_bound(fAscending.cbegin(), fAscending.cend(), pId,
                             [](const TRun& pRun, qint64 pValue) { return pRun.Last < pValue; });
        if ((run != fAscending.cend() && run->First <= pId) || fOutOfOrder.contains(pId))
            return false;
        fOutOfOrder.insert(pId);
        return true;
    }

private:
    // The ids First to Last, both included.
    struct TRun
    {
        qint64 First;
        qint64 Last;
    };
    std::vector<TRun> fAscending;
    QSet<qint64> fOutOfOrder;
};
