#pragma once

#include <memory>

class IBACSepaOrder;

// The orders of a SEPA message, in document order.
class IBACSepaOrders
{
public:
    virtual ~IBACSepaOrders() = default;

    virtual int Count() const = 0;
    // pIndex from 0; outside the range raises.
    virtual std::shared_ptr<IBACSepaOrder> Item(int pIndex) const = 0;
    // A new, empty order at the end of the message's last payment-information block.
    virtual std::shared_ptr<IBACSepaOrder> Add() = 0;
};
