#pragma once

#include <QtGlobal>

// How verbose a message is, and for a handler the most verbose level it still writes. Ordered
// from quiet to verbose, so that a handler compares levels by their ordinals.
enum TMessageLevel : quint8
{
    mlSilent,
    mlError,
    mlWarning,
    mlInformation,
    mlDetail,
    mlDebug
};
