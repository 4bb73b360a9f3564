#pragma once

#include "core/rtl/Currency.h"

#include <QString>

#include <optional>

// The group header ("GrpHdr") of a SEPA document: message id, creation time, totals and the
// initiating party.
struct TSepaGroupHeader
{
    QString fMsgId;
    QString fCreationDateTime; // kept as text, so that a document read back writes the same
    std::optional<qint64> fNbOfTxs;
    std::optional<Currency> fCtrlSum;
    QString fInitiatorName;
};
