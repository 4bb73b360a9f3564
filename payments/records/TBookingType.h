#pragma once

#include <QtGlobal>

// The kind of payment: a credit transfer (also as salary or capital-forming payment) or the one
// kind of direct debit. The ordinal is stored.
enum TBookingType : quint8
{
    btTransfer,
    btDebit,
    btSalary,
    btCapitalForming,
};
