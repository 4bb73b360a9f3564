#pragma once

#include "payments/storage/TRecordSet.h"

// Opens a closed set for the time of a walk and closes it again, whatever happens; a set that
// was open stays open.
class TOpenForWalk
{
public:
    explicit TOpenForWalk(TRecordSet& pSet) : fSet(pSet), fOpened(!pSet.Active())
    {
        if (fOpened)
            fSet.Open();
    }
    ~TOpenForWalk()
    {
        if (fOpened)
            fSet.Close();
    }
    TOpenForWalk(const TOpenForWalk&) = delete;
    TOpenForWalk& operator=(const TOpenForWalk&) = delete;

private:
    TRecordSet& fSet;
    bool fOpened;
};
