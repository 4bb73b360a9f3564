#pragma once

#include <QtGlobal>

// The SEPA sequence types a debit file gives its mandates; INVALID for a reference the file does
// not type.
enum class TSequenceTypes : quint8
{
    INVALID,
    OOFF,
    FRST,
    RCUR,
    FNAL,
};
