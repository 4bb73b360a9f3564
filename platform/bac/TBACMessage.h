/*
 * Plain holders for a backend's answer message. Each getter hands back a public field, so a
 * backend fills fOrder, fReturn, fAnswers, fTransactions and fSignatureReturns directly, and
 * callers read them through the interfaces. A transaction carries its order, return and answer
 * segments. The message carries its own return, its signature returns and its transactions, and
 * Segments flattens them in that order.
 */
#pragma once

#include "platform/bac/IBACBusinessTransaction.h"
#include "platform/bac/IBACMessage2.h"

// The banking layer's answer message and its business transactions, as a backend builds them.
class TBACBusinessTransaction : public IBACBusinessTransaction
{
public:
    std::shared_ptr<IBACSegment3> OrderSegment() const override { return fOrder; }
    std::shared_ptr<IBACSegment3> ReturnSegment() const override { return fReturn; }
    QList<std::shared_ptr<IBACSegment3>> AnswerSegments() const override { return fAnswers; }

    std::shared_ptr<IBACSegment3> fOrder;
    std::shared_ptr<IBACSegment3> fReturn;
    QList<std::shared_ptr<IBACSegment3>> fAnswers;
};

class TBACMessage : public IBACMessage2
{
public:
    std::shared_ptr<IBACSegment3> ReturnSegment() const override { return fReturn; }
    QList<std::shared_ptr<IBACBusinessTransaction>> BusinessTransactions() const override
    {
        return fTransactions;
    }
    QList<std::shared_ptr<IBACSegment3>> SignatureReturnSegments() const override
    {
        return fSignatureReturns;
    }
    QList<std::shared_ptr<IBACSegment3>> Segments() const override;

    std::shared_ptr<IBACSegment3> fReturn;
    // Held as interface pointers, so the list may hold any IBACBusinessTransaction; Segments
    // reaches them only through ReturnSegment and AnswerSegments.
    QList<std::shared_ptr<IBACBusinessTransaction>> fTransactions;
    QList<std::shared_ptr<IBACSegment3>> fSignatureReturns;
};
