#pragma once

#include "platform/bac/IBACSepaMessage1.h"

#include <QString>

#include <memory>

// Small complete messages for tests: a valid transfer or debit of the given pain version with
// pOrders orders, ready for Complete().
std::shared_ptr<IBACSepaMessage1> MakeSepaMessage(const QString& pDescriptor, int pOrders);
