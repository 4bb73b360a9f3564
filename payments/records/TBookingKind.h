#pragma once

#include <QObject>
#include <QtGlobal>

// The enumeration lives in a namespace of its own so that the meta-object knows its values: the
// options store writes it by ordinal and refuses values it does not define. The names are
// brought out again, so code uses TBookingKind and bkBooking as plain names.
namespace TBookingKinds
{
Q_NAMESPACE

// Whether a booking is a payment, a payment also kept as a template, or only a template.
enum TBookingKind : quint8
{
    bkBooking,
    bkBookingAndTemplate,
    bkTemplate,
};
Q_ENUM_NS(TBookingKind)
} // namespace TBookingKinds

using TBookingKinds::TBookingKind;
using enum TBookingKinds::TBookingKind;
