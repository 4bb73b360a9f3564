#pragma once

#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// The ids of the bookings an export has handed to its files, so that none is written twice. The
// statements read the bookings in id order, so nearly every id is larger than all before it: it
// is kept at the end of an ordered list without a lookup, and only an id out of that order is
// looked for. A hash set of a hundred thousand ids costs a cache miss per booking.
class TWrittenIds
{
public:
    // True when pId is new, and from now on it is known; false when it was there already.
    bool Insert(qint64 pId)
    {
        if (fAscending.empty() || pId > fAscending.back())
        {
            // Every id out of order is below the largest id when it came, so not this one.
            fAscending.push_back(pId);
            return true;
        }
        if (std::binary_search(fAscending.cbegin(), fAscending.cend(), pId) ||
            fOutOfOrder.contains(pId))
            return false;
        fOutOfOrder.insert(pId);
        return true;
    }

private:
    std::vector<qint64> fAscending;
    QSet<qint64> fOutOfOrder;
};
