/*
 * Flattens a message into one segment list: its own return segment if set, its signature returns,
 * then each transaction's return segment followed by its answers.
 */
#include "platform/bac/TBACMessage.h"

QList<std::shared_ptr<IBACSegment3>> TBACMessage::Segments() const
{
    QList<std::shared_ptr<IBACSegment3>> segments;
    if (fReturn)
        segments << fReturn;
    segments << fSignatureReturns;
    for (const auto& transaction : fTransactions)
    {
        if (transaction->ReturnSegment())
            segments << transaction->ReturnSegment();
        segments << transaction->AnswerSegments();
    }
    return segments;
}
