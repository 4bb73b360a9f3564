#pragma once

#include <QtGlobal>

// The kind of direct debit an account collects, a byte: 0 DTA debit with collection authorisation,
// 1 DTA debit order, 2 SEPA CORE, 3 SEPA B2B, 4 SEPA COR1, 255 none.
using TDebitType = quint8;

constexpr TDebitType cNoDebitType = 255;

// SEPA debit types are those above 1 with the byte read as signed, so "none" (255, -1) never is.
constexpr bool IsSEPADebitType(TDebitType pDebitType)
{
    return static_cast<qint8>(pDebitType) > 1;
}
