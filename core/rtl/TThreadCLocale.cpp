#include "core/rtl/TThreadCLocale.h"

TThreadCLocale::TThreadCLocale(int pCategoryMask)
{
    // A copy of the thread's current locale with the categories replaced; newlocale takes over
    // the copy, or leaves it to be freed when it fails.
    const locale_t base = duplocale(uselocale(nullptr));
    if (!base)
        return;
    fLocale = newlocale(pCategoryMask, "C", base);
    if (!fLocale)
    {
        freelocale(base);
        return;
    }
    fPrevious = uselocale(fLocale);
}

TThreadCLocale::~TThreadCLocale()
{
    if (!fLocale)
        return;
    uselocale(fPrevious);
    freelocale(fLocale);
}
