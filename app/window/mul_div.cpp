#include "app/window/mul_div.h"

#include <cstdint>
#include <limits>

namespace htmltitles {

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) {
    return -1;
  }
  const std::int64_t product = std::int64_t{number} * numerator;
  std::int64_t quotient = product / denominator;
  const std::int64_t remainder = product % denominator;
  // Division truncates toward zero; a remainder of at least half the divisor moves the
  // quotient one further away from zero.
  const std::int64_t divisor_magnitude = denominator < 0 ? -std::int64_t{denominator} : denominator;
  const std::int64_t remainder_magnitude = remainder < 0 ? -remainder : remainder;
  if (2 * remainder_magnitude >= divisor_magnitude) {
    quotient += (product < 0) != (denominator < 0) ? -1 : 1;
  }
  if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max()) {
    return -1;
  }
  return static_cast<int>(quotient);
}

}  // namespace htmltitles
