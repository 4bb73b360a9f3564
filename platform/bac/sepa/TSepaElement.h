#pragma once

#include <QString>

#include <vector>

// Part of a party that the model keeps as the file gave it instead of breaking it into fields:
// a postal address or an identification (organisation or private, with its scheme and issuer).
// A file read and written again carries these through, so a debtor's address required for a
// payment outside the EEA never silently disappears on its way to the bank. fName of a carried
// element is the party's element and its own ("Cdtr/PstlAdr", "InitgPty/Id"); below it, plain
// element names.
struct TSepaElement
{
    QString fName;
    QString fText; // of a leaf
    std::vector<TSepaElement> fChildren;

    bool operator==(const TSepaElement&) const = default;
};
