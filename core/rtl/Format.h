#pragma once

#include "core/rtl/FormatArg.h"

#include <QString>

#include <initializer_list>
#include <span>

struct TFormatSettings;

// Formats a text after a format string with directives of the form
//     "%" [index ":"] ["-"] [width] ["." precision] type
// index, width and precision are numbers or "*" (taken from the next argument, an integer).
// Types (upper or lower case):
//   d  integer (at least precision digits), also a Boolean as 0 or 1
//   u  unsigned integer; x  upper-case hexadecimal (both show negative 32-bit values in 32 bits)
//   e  scientific, precision = significant digits (15): "1.23450000000000E+003"
//   f  fixed, precision = places (2); n  the same with thousands separators
//   g  shortest of fixed and scientific, precision = significant digits (15)
//   m  money after the settings' currency formats, precision = places (CurrencyDecimals)
//   s  text (precision = at most that many characters), also a Boolean as "True" or "False"
// "%%" is one percent sign. The floating types take doubles and Currency; Currency is formatted
// exactly. Width pads with blanks on the left, or on the right with "-". A directive that does not
// fit its argument raises EConvertError "Format '<format>' invalid or incompatible with argument";
// a missing argument raises EConvertError "No argument for format '<format>'".
QString Format(const QString& pFormat, std::initializer_list<TFormatArg> pArgs);
QString Format(const QString& pFormat, std::initializer_list<TFormatArg> pArgs,
               const TFormatSettings& pSettings);
QString Format(const QString& pFormat, std::span<const TFormatArg> pArgs);
QString Format(const QString& pFormat, std::span<const TFormatArg> pArgs,
               const TFormatSettings& pSettings);
