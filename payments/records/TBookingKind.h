#pragma once

#include <QtGlobal>

// Whether a booking is a payment, a payment also kept as a template, or only a template.
enum TBookingKind : quint8
{
    bkBooking,
    bkBookingAndTemplate,
    bkTemplate,
};
