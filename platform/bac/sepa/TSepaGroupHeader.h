#pragma once

#include "core/rtl/Currency.h"
#include "platform/bac/sepa/TSepaElement.h"

#include <QString>

#include <optional>
#include <vector>

// The group header ("GrpHdr") of a SEPA document: message id, creation time, totals and the
// initiating party.
struct TSepaGroupHeader
{
    QString fMsgId;
    QString fCreationDateTime; // kept as text, so that a document read back writes the same
    std::optional<qint64> fNbOfTxs;
    std::optional<Currency> fCtrlSum;
    QString fInitiatorName;
    std::vector<TSepaElement> fExtras; // of the initiating party, carried through
};
