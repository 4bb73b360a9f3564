#pragma once

#include <QtGlobal>

// How many of one kind of fault an import names one by one: the first cListed, the rest only
// counted. A list of a million faults helps nobody, and the error list of the window and the
// lines on standard error stop at the same number.
class TListedLimit
{
public:
    static constexpr qsizetype cListed = 1000;

    // True while fewer than cListed were named, and this one is named; false when it is only
    // counted.
    bool Name()
    {
        if (fNamed < cListed)
        {
            ++fNamed;
            return true;
        }
        ++fUnlisted;
        return false;
    }
    // Counted beyond the named ones.
    qsizetype Unlisted() const { return fUnlisted; }
    void Clear()
    {
        fNamed = 0;
        fUnlisted = 0;
    }

private:
    qsizetype fNamed = 0;
    qsizetype fUnlisted = 0;
};
