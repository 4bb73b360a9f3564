#pragma once

#include "core/rtl/TSet.h"

#include <QString>

enum TReplaceFlag : quint8
{
    rfReplaceAll,
    rfIgnoreCase
};
using TReplaceFlags = TSet<TReplaceFlag, 2>;

// pText with pOld replaced by pNew: the first occurrence only, or every one with rfReplaceAll;
// letter case ignored with rfIgnoreCase. An empty pOld replaces nothing.
QString StringReplace(const QString& pText, const QString& pOld, const QString& pNew,
                      TReplaceFlags pFlags);
