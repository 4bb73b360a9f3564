#pragma once

#include <QList>

#include <memory>

class IBACBusinessTransaction;
class IBACSegment3;

// One answer of the bank within a FinTS dialogue.
class IBACMessage2
{
public:
    virtual ~IBACMessage2() = default;

    // The message-level return segment ("HIRMG"); none when the bank sent none.
    virtual std::shared_ptr<IBACSegment3> ReturnSegment() const = 0;
    virtual QList<std::shared_ptr<IBACBusinessTransaction>> BusinessTransactions() const = 0;
    // The two return segments attached to each signature of the message.
    virtual QList<std::shared_ptr<IBACSegment3>> SignatureReturnSegments() const = 0;
    // Every segment of the message in order.
    virtual QList<std::shared_ptr<IBACSegment3>> Segments() const = 0;
};
