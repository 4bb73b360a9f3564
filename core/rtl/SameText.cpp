#include "core/rtl/SameText.h"

#include <QString>

#include <cstring>

bool SameText(QStringView pLeft, QStringView pRight)
{
    // Folding works unit by unit, so texts of different length never compare equal.
    if (pLeft.size() != pRight.size())
        return false;
    if (pLeft.isEmpty())
        return true;
    const char16_t* left = pLeft.utf16();
    const char16_t* right = pRight.utf16();
    // Most texts compared are spelled alike; comparing the bytes at once answers those.
    if (std::memcmp(left, right, std::size_t(pLeft.size()) * sizeof(char16_t)) == 0)
        return true;
    for (qsizetype i = 0; i < pLeft.size(); ++i)
    {
        char16_t l = left[i];
        char16_t r = right[i];
        if (l == r)
            continue;
        // A character outside ASCII may fold onto an ASCII letter (the Kelvin sign onto "k").
        if ((l | r) >= 0x80)
            return pLeft.mid(i).compare(pRight.mid(i), Qt::CaseInsensitive) == 0;
        if (l >= u'A' && l <= u'Z')
            l += u'a' - u'A';
        if (r >= u'A' && r <= u'Z')
            r += u'a' - u'A';
        if (l != r)
            return false;
    }
    return true;
}
