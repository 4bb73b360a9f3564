#pragma once

#include "platform/bac/sepa/TSepaGroupHeader.h"
#include "platform/bac/sepa/TSepaPaymentInfo.h"
#include "platform/bac/sepa/TSepaVersion.h"

#include <QStringList>

#include <deque>

// A typed payment-initiation document of one pain version: the group header and its
// payment-information blocks with their transactions. The writer turns it into XML and the
// reader builds it from XML; values by element path go through TSepaPaths.
struct TSepaDocument
{
    explicit TSepaDocument(TSepaVersion pVersion) : fVersion(pVersion) {}

    TSepaVersion fVersion;
    TSepaGroupHeader fGroupHeader;
    // A deque: a file of many small blocks grows it without the moment of a vector's growth in
    // which the old and the new room exist at once.
    std::deque<TSepaPaymentInfo> fPaymentInfos;
    // The first element of a file read that the model neither holds nor carries ("<Tax>, line
    // 12"); empty for a document that can be written again without losing anything.
    QString fDroppedElement;
    // Every element path of a file read that the model neither holds nor carries, each once and
    // without its line ("RmtInf/Strd/RfrdDocInf/Nb"), so that an import can name all of them; at
    // most cMaxDroppedElements.
    QStringList fDroppedElements;
    static constexpr qsizetype cMaxDroppedElements = 20;

    const TSepaVersionInfo& Info() const { return TSepaVersionInfo::Get(fVersion); }
    qint64 TransactionCount() const;
    Currency ComputedControlSum() const;
    // A new block with the defaults of the version (service level, charge bearer, scheme,
    // sequence type, execution date 1999-01-01: execute at once).
    TSepaPaymentInfo& AddPaymentInfo();
    // Fills in the group header's message id and creation time when they are empty.
    void FillIdentification();
};
