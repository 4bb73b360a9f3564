#pragma once

#include <QObject>
#include <QtGlobal>

// The enumeration lives in a namespace of its own so that the meta-object knows its values: the
// options store writes it by ordinal and refuses values it does not define. The names are
// brought out again, so code uses TBookingType and btTransfer as plain names.
namespace TBookingTypes
{
Q_NAMESPACE

// The kind of payment: a credit transfer (also as salary or capital-forming payment) or the one
// kind of direct debit. The ordinal is stored.
enum TBookingType : quint8
{
    btTransfer,
    btDebit,
    btSalary,
    btCapitalForming,
};
Q_ENUM_NS(TBookingType)
} // namespace TBookingTypes

using TBookingTypes::TBookingType;
using enum TBookingTypes::TBookingType;
