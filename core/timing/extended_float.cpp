#include "core/timing/extended_float.h"

#include <bit>

namespace htmltitles {
namespace {

constexpr int kExponentBias = 16383;

std::uint64_t Magnitude(std::int64_t value) {
  // Unsigned negation, so that INT64_MIN gives 2^63.
  const auto bits = static_cast<std::uint64_t>(value);
  return value < 0 ? 0 - bits : bits;
}

}  // namespace

Extended80 DivideExtended(std::int64_t dividend, std::int64_t divisor) {
  // The sign follows the operands even for a zero quotient: +0 / -x is -0 on the x87.
  const bool negative = (dividend < 0) != (divisor < 0);
  const std::uint16_t sign = negative ? 0x8000 : 0;
  const std::uint64_t a = Magnitude(dividend);
  if (a == 0) {
    return {0, sign};
  }
  const std::uint64_t b = Magnitude(divisor);

  // Both magnitudes normalised to a leading bit at position 63: a / b = (na / nb) * 2^(b_zeros -
  // a_zeros), and na / nb lies in (1/2, 2).
  const int a_zeros = std::countl_zero(a);
  const int b_zeros = std::countl_zero(b);
  const std::uint64_t na = a << a_zeros;
  const std::uint64_t nb = b << b_zeros;
  int exponent = b_zeros - a_zeros;

  // Scale the dividend so that the integer quotient has exactly 64 bits, its leading bit
  // explicit; the remainder then decides the rounding.
  unsigned __int128 numerator = na;
  if (na >= nb) {
    numerator <<= 63;
  } else {
    numerator <<= 64;
    --exponent;
  }
  std::uint64_t quotient = static_cast<std::uint64_t>(numerator / nb);
  const auto twice_remainder = static_cast<unsigned __int128>(numerator % nb) << 1;

  // With 64-bit operands neither an exact half nor a carry out of the significand can
  // occur; both are handled the general way all the same.
  const bool round_up = twice_remainder > nb || (twice_remainder == nb && (quotient & 1) != 0);
  if (round_up) {
    ++quotient;
    if (quotient == 0) {
      quotient = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {quotient, static_cast<std::uint16_t>(sign | (kExponentBias + exponent))};
}

}  // namespace htmltitles
