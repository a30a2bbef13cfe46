// The "%g" text of an extended value: 15 significant digits, fixed notation from 0.0001 up
// to but excluding 10^15, otherwise an "E" exponent of at least three digits without a plus
// sign, no trailing zeros. Exact, and independent of the C library's locale and of the
// floating-point rounding mode; the decimal separator is the caller's.
#pragma once

#include "core/text.h"
#include "core/timing/extended_float.h"

namespace htmltitles {

Text FormatGeneralFloat(const Extended80& value, char decimal_separator);

}  // namespace htmltitles
