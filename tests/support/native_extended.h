// Where long double is the x87 extended type, the bits of a native value as an Extended80
// and back, so that the tests and the fuzzer can check the software division and the
// number format against the x87 unit and the C library. The programs never divide natively.
#pragma once

#include <cfloat>
#include <cstring>

#include "core/timing/extended_float.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define HTMLTITLES_NATIVE_EXTENDED 1

namespace htmltitles::test {

// The x87 layout on a little-endian target: the significand in bytes 0 to 7, sign and
// exponent in bytes 8 and 9; the padding bytes of a long double are not kept.
inline Extended80 ExtendedFromLongDouble(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof bytes);
  Extended80 result;
  std::memcpy(&result.significand, bytes, 8);
  std::memcpy(&result.sign_exponent, bytes + 8, 2);
  return result;
}

inline long double LongDoubleFromExtended(const Extended80& value) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &value.significand, 8);
  std::memcpy(bytes + 8, &value.sign_exponent, 2);
  long double result;
  std::memcpy(&result, bytes, sizeof bytes);
  return result;
}

// The x87 division of two counts.
inline Extended80 NativeQuotient(std::int64_t dividend, std::int64_t divisor) {
  return ExtendedFromLongDouble(static_cast<long double>(dividend) /
                                static_cast<long double>(divisor));
}

}  // namespace htmltitles::test

#endif
