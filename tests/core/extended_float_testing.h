// Shared by the tests of the extended division and of the number format: a readable
// printout of an Extended80, a scoped rounding mode, and tick/frequency pairs that compare
// the software path with the x87 unit and the C library, edge values and random pairs from
// a fixed seed that lean on the places where rounding is delicate.
#pragma once

#include <bit>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "core/timing/extended_float.h"

namespace htmltitles {

inline void PrintTo(const Extended80& value, std::ostream* out) {
  char text[40];
  std::snprintf(text, sizeof text, "{0x%016llX, 0x%04X}",
                static_cast<unsigned long long>(value.significand), value.sign_exponent);
  *out << text;
}

namespace test {

// Sets a floating-point rounding mode for one scope and restores the previous one.
class RoundingMode {
 public:
  explicit RoundingMode(int mode) : previous_(std::fegetround()) { std::fesetround(mode); }
  ~RoundingMode() { std::fesetround(previous_); }
  RoundingMode(const RoundingMode&) = delete;
  RoundingMode& operator=(const RoundingMode&) = delete;

 private:
  int previous_;
};

struct TickPair {
  std::int64_t ticks;
  std::int64_t frequency;
};

inline std::vector<TickPair> EdgeTickPairs() {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::int64_t dividends[] = {0,
                                    1,
                                    -1,
                                    2,
                                    -2,
                                    3,
                                    7,
                                    10,
                                    12345,
                                    -2500,
                                    999'999,
                                    (std::int64_t{1} << 53) + 1,
                                    (std::int64_t{1} << 62) + 1,
                                    -(std::int64_t{1} << 62),
                                    0x5555'5555'5555'5555,
                                    999'999'999'999'999,
                                    1'000'000'000'000'000'000,
                                    kMax,
                                    kMax - 1,
                                    kMin,
                                    kMin + 1};
  const std::int64_t divisors[] = {1,
                                   -1,
                                   2,
                                   3,
                                   -3,
                                   7,
                                   10,
                                   1000,
                                   3'579'545,
                                   -3'579'545,
                                   10'000'000,
                                   1'000'000'000,
                                   10'000'000'000,
                                   (std::int64_t{1} << 32) + 1,
                                   0x5555'5555'5555'5555,
                                   kMax,
                                   kMin,
                                   kMin + 1};
  std::vector<TickPair> pairs;
  for (const std::int64_t dividend : dividends) {
    for (const std::int64_t divisor : divisors) {
      pairs.push_back({dividend, divisor});
    }
  }
  return pairs;
}

// Random pairs in six kinds, taken in turn: any 64-bit difference; a difference of random
// magnitude; results near 0.0001 and near 10^15, where the notation changes; quotients
// close to a midpoint between two neighbouring extended values; and quotients whose 16th
// significant digit is a 5 followed by zeros, where the 15-digit rounding is decided.
// Frequencies are log-uniform from 1 to 10^10 unless a kind needs others.
class TickPairSource {
 public:
  explicit TickPairSource(std::uint64_t seed) : random_(seed) {}

  TickPair Next() {
    switch (kind_++ % 6) {
      case 0:
        return {static_cast<std::int64_t>(random_()), WithRandomSign(Frequency(), 8)};
      case 1:
        return {WithRandomSign(WithTopBit(Uniform(0, 62)), 2), Frequency()};
      case 2:
        return NearTenThousandth();
      case 3:
        return NearTenToThe15();
      case 4:
        return NearBinaryMidpoint();
      default:
        return NearDecimalHalf();
    }
  }

 private:
  std::int64_t Uniform(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
  }

  // A number whose highest set bit is `top`.
  std::int64_t WithTopBit(int top) {
    const std::int64_t low = std::int64_t{1} << top;
    return Uniform(low, low + (low - 1));
  }

  // Negative once in `one_in` draws.
  std::int64_t WithRandomSign(std::int64_t magnitude, int one_in) {
    return Uniform(1, one_in) == 1 ? -magnitude : magnitude;
  }

  std::int64_t Frequency() {
    for (;;) {
      const std::int64_t frequency = WithTopBit(static_cast<int>(Uniform(0, 33)));
      if (frequency <= 10'000'000'000) {
        return frequency;
      }
    }
  }

  static std::int64_t PowerOfTen(int exponent) {
    std::int64_t power = 1;
    for (int i = 0; i < exponent; ++i) {
      power *= 10;
    }
    return power;
  }

  TickPair NearTenThousandth() {
    std::int64_t frequency = PowerOfTen(static_cast<int>(Uniform(4, 10)));
    if (Uniform(0, 1) == 0) {
      do {
        frequency = Frequency();
      } while (frequency < 10'000);
    }
    return {WithRandomSign(frequency / 10'000 + Uniform(-2, 2), 2), frequency};
  }

  TickPair NearTenToThe15() {
    // 10^15 * 9223 plus 9223 still fits a signed 64-bit count.
    const std::int64_t frequency = Uniform(1, 9'223);
    const std::int64_t ticks = 1'000'000'000'000'000 * frequency - Uniform(-frequency, frequency);
    return {WithRandomSign(ticks, 2), frequency};
  }

  TickPair NearBinaryMidpoint() {
    const std::int64_t frequency = Frequency();
    const auto dividend =
        static_cast<unsigned __int128>(WithTopBit(static_cast<int>(Uniform(40, 61))));
    // Scale so that the quotient has 65 bits; setting its last bit makes it a midpoint
    // between two 64-bit significands.
    int shift = 64 + std::bit_width(static_cast<std::uint64_t>(frequency)) -
                std::bit_width(static_cast<std::uint64_t>(dividend));
    unsigned __int128 quotient = (dividend << shift) / frequency;
    if ((quotient >> 64) == 0) {
      ++shift;
      quotient = (dividend << shift) / frequency;
    }
    quotient |= 1;
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    const auto ticks = static_cast<std::int64_t>((quotient * frequency + half) >> shift);
    return {WithRandomSign(ticks + Uniform(-1, 1), 2), frequency};
  }

  TickPair NearDecimalHalf() {
    // A power of ten keeps the count's digits, so the quotient's 16th digit is the 5.
    const std::int64_t frequency = PowerOfTen(static_cast<int>(Uniform(0, 10)));
    const int digits = static_cast<int>(Uniform(16, 19));
    const std::int64_t low = PowerOfTen(digits - 1);
    const std::int64_t high =
        digits == 19 ? std::numeric_limits<std::int64_t>::max() : PowerOfTen(digits) - 1;
    const std::int64_t unit = PowerOfTen(digits - 16);
    std::int64_t ticks = Uniform(low, high);
    ticks = ticks - ticks % (10 * unit) + 5 * unit + Uniform(-2, 2);
    return {WithRandomSign(ticks, 2), frequency};
  }

  std::mt19937_64 random_;
  unsigned kind_ = 0;
};

inline std::vector<TickPair> RandomTickPairs(std::size_t count) {
  TickPairSource source(20240611);
  std::vector<TickPair> pairs;
  pairs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    pairs.push_back(source.Next());
  }
  return pairs;
}

}  // namespace test
}  // namespace htmltitles
