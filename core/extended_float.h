// The 80-bit extended floating-point format (sign, 15-bit exponent with bias 16383, 64-bit
// significand with an explicit leading bit) and the one operation the timing needs of it:
// an exact division of two 64-bit integers, rounded to nearest with ties to even. The
// software division gives the same bits as the x87 unit on every target.
#pragma once

#include <cfloat>
#include <cstdint>

// Set where long double is the x87 extended type, whose bits are an Extended80.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define HTMLTITLES_NATIVE_EXTENDED 1
#endif

namespace htmltitles {

struct Extended80 {
  std::uint64_t significand = 0;
  // Bit 15 is the sign, bits 0 to 14 the biased exponent.
  std::uint16_t sign_exponent = 0;

  bool Negative() const { return (sign_exponent & 0x8000) != 0; }
  int BiasedExponent() const { return sign_exponent & 0x7FFF; }
  friend bool operator==(const Extended80&, const Extended80&) = default;
};

// dividend / divisor in the extended format, computed in integers; divisor is not 0.
Extended80 DivideExtended(std::int64_t dividend, std::int64_t divisor);

// The seconds of a tick count at a frequency: the x87 division where long double is the
// x87 type, the software division elsewhere. Both give the same bits.
Extended80 ElapsedSeconds(std::int64_t ticks, std::int64_t frequency);

#ifdef HTMLTITLES_NATIVE_EXTENDED
// The bits of a native value and back; the padding bytes of a long double are not kept.
Extended80 ExtendedFromLongDouble(long double value);
long double LongDoubleFromExtended(const Extended80& value);
#endif

}  // namespace htmltitles
