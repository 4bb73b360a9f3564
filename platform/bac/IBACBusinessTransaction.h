#pragma once

#include <QList>

#include <memory>

class IBACSegment3;

// One business transaction inside a bank's answer: the order segment it answers, its return
// segment ("HIRMS") and the data the bank delivered for it ("HISAL", ...).
class IBACBusinessTransaction
{
public:
    virtual ~IBACBusinessTransaction() = default;

    virtual std::shared_ptr<IBACSegment3> OrderSegment() const = 0;
    // None when the bank sent no return segment for the transaction.
    virtual std::shared_ptr<IBACSegment3> ReturnSegment() const = 0;
    virtual QList<std::shared_ptr<IBACSegment3>> AnswerSegments() const = 0;
};
