#pragma once

#include "payments/records/TError.h"

#include <QString>

// The German text the error list shows for a fault kind. Raises EInvalidCast "Unknown Error in
// Enum." for a kind without a text (the payment-information id) or a value outside the kinds.
QString ErrorText(TError pError);
