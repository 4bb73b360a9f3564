#pragma once

#include "core/rtl/TSet.h"

#include <QtGlobal>

// The pain format versions of SEPA messages. The X values stand for a group: 001.00X.02 and
// 001.00X.03 are the credit transfers of the German and the international schema of that
// generation, 008.00X.01 and 008.00X.02 the direct debits. The ordinal is stored.
enum TSEPAStandard : quint8
{
    ss001X02,
    ss001X03,
    ss00100303,
    ss00100103,
    ss008X01,
    ss008X02,
    ss00800302,
    ss00800102,
};

// Bit n stands for the version of ordinal n: the pain versions a bank accepts.
using TSEPAStandards = TSet<TSEPAStandard, 8>;
