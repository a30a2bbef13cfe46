// The 80-bit extended floating-point format (sign, 15-bit exponent with bias 16383, 64-bit
// significand with an explicit leading bit) and the one operation the timing needs of it:
// an exact division of two 64-bit integers, rounded to nearest with ties to even. Computed
// in integers, so it gives the bits of the x87 division on every target whatever the
// floating-point settings of the thread.
#pragma once

#include <cstdint>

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

}  // namespace htmltitles
