#include "core/timing/general_float_format.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace htmltitles {
namespace {

constexpr int kExponentBias = 16383;
constexpr int kAllOnesExponent = 0x7FFF;
constexpr std::uint64_t kExplicitBit = std::uint64_t{1} << 63;
constexpr std::size_t kPrecision = 15;
// The decimal form that the 15-digit rounding starts from.
constexpr std::size_t kIntermediateDigits = 18;

// A non-negative integer in base 2^32, least significant word first, no leading zero words.
// The largest one needed, 5^4969 times a significand for the smallest values, has about
// 360 words. The loops index the words directly, which keeps unoptimised builds quick.
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint64_t value) {
    words_.reserve(16);
    words_.push_back(static_cast<std::uint32_t>(value));
    words_.push_back(static_cast<std::uint32_t>(value >> 32));
    Trim();
  }

  bool IsZero() const { return words_.empty(); }

  void MultiplyBy(std::uint32_t factor) {
    std::uint32_t* const words = words_.data();
    const std::size_t size = words_.size();
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t product = std::uint64_t{words[i]} * factor + carry;
      words[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      words_.push_back(static_cast<std::uint32_t>(carry));
    }
  }

  // Divides in place and returns the remainder.
  std::uint32_t DivideBy(std::uint32_t divisor) {
    std::uint32_t* const words = words_.data();
    std::uint64_t remainder = 0;
    for (std::size_t i = words_.size(); i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | words[i];
      words[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(remainder);
  }

  void ShiftLeft(int bits) {
    if (IsZero()) {
      return;
    }
    const int bit_shift = bits % 32;
    if (bit_shift != 0) {
      std::uint32_t* const words = words_.data();
      const std::size_t size = words_.size();
      std::uint32_t carry = 0;
      for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t next_carry = words[i] >> (32 - bit_shift);
        words[i] = (words[i] << bit_shift) | carry;
        carry = next_carry;
      }
      if (carry != 0) {
        words_.push_back(carry);
      }
    }
    words_.insert(words_.begin(), static_cast<std::size_t>(bits / 32), 0);
  }

  // Shifts right, rounding towards zero; true when a bit that was set fell off.
  bool ShiftRight(int bits) {
    const auto word_shift = static_cast<std::size_t>(bits / 32);
    const int bit_shift = bits % 32;
    const std::size_t size = words_.size();
    std::uint32_t* const words = words_.data();
    bool lost = false;
    for (std::size_t i = 0; i < word_shift && i < size; ++i) {
      lost = lost || words[i] != 0;
    }
    if (word_shift >= size) {
      words_.clear();
      return lost;
    }
    if (bit_shift != 0) {
      lost = lost || (words[word_shift] & ((std::uint32_t{1} << bit_shift) - 1)) != 0;
    }
    const std::size_t kept = size - word_shift;
    for (std::size_t i = 0; i < kept; ++i) {
      const std::uint64_t pair =
          (i + 1 < kept ? std::uint64_t{words[i + word_shift + 1]} << 32 : 0) |
          words[i + word_shift];
      words[i] = static_cast<std::uint32_t>(pair >> bit_shift);
    }
    words_.resize(kept);
    Trim();
    return lost;
  }

 private:
  void Trim() {
    while (!words_.empty() && words_.back() == 0) {
      words_.pop_back();
    }
  }

  std::vector<std::uint32_t> words_;
};

// 5^13 is the largest power of five in 32 bits.
constexpr int kFivesPerStep = 13;

std::uint32_t PowerOfFive(int exponent) {
  std::uint32_t power = 1;
  for (int i = 0; i < exponent; ++i) {
    power *= 5;
  }
  return power;
}

void MultiplyByPowerOfFive(BigUnsigned& number, int exponent) {
  for (; exponent > 0; exponent -= kFivesPerStep) {
    number.MultiplyBy(PowerOfFive(exponent < kFivesPerStep ? exponent : kFivesPerStep));
  }
}

// Divides rounding towards zero; true when the quotient was not exact.
bool DivideByPowerOfFive(BigUnsigned& number, int exponent) {
  bool inexact = false;
  for (; exponent > 0; exponent -= kFivesPerStep) {
    const std::uint32_t divisor = PowerOfFive(exponent < kFivesPerStep ? exponent : kFivesPerStep);
    inexact = number.DivideBy(divisor) != 0 || inexact;
  }
  return inexact;
}

int FloorDivide(int dividend, int divisor) {
  const int quotient = dividend / divisor;
  return quotient * divisor > dividend ? quotient - 1 : quotient;
}

// The value 0.digits times 10^exponent, and more after the digits when `inexact`; the first
// digit is not 0.
struct DecimalForm {
  std::string digits;
  int exponent = 0;
  bool inexact = false;
};

// The leading 19 to 21 significant digits of significand * 2^binary_exponent, cut off
// exactly, and whether anything but zeros follows them: enough for any rounding to 18
// digits.
DecimalForm LeadingDigits(std::uint64_t significand, int binary_exponent) {
  // value * 10^scale = significand * 2^(binary_exponent + scale) * 5^scale. With
  // 2^top <= value < 2^(top + 1), top * 0.30103 estimates log10(value) from below by at
  // most 0.302, or, with 0.30103 slightly above log10(2), from above by at most 0.0001
  // (2^13301 lies that close below 10^4004); so value * 10^scale has 19 to 21 digits
  // before the decimal point.
  const int top = std::bit_width(significand) - 1 + binary_exponent;
  const int scale = 19 - FloorDivide(top * 30103, 100000);
  const int twos = binary_exponent + scale;

  BigUnsigned number(significand);
  bool inexact = false;
  if (scale > 0) {
    MultiplyByPowerOfFive(number, scale);
  }
  if (twos > 0) {
    number.ShiftLeft(twos);
  } else if (twos < 0) {
    inexact = number.ShiftRight(-twos);
  }
  if (scale < 0) {
    inexact = DivideByPowerOfFive(number, -scale) || inexact;
  }

  // Groups of nine digits, least significant first; 21 digits need three.
  constexpr std::uint32_t kGroupBase = 1'000'000'000;
  std::uint32_t groups[3] = {};
  int group_count = 0;
  while (!number.IsZero()) {
    groups[group_count++] = number.DivideBy(kGroupBase);
  }

  DecimalForm form;
  for (int group = group_count - 1; group >= 0; --group) {
    char buffer[9];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, groups[group]);
    const auto length = static_cast<std::size_t>(end - buffer);
    if (group != group_count - 1) {
      form.digits.append(9 - length, '0');
    }
    form.digits.append(buffer, length);
  }
  form.exponent = static_cast<int>(form.digits.size()) - scale;
  form.inexact = inexact;
  return form;
}

// One up in the last place, keeping the number of digits; a carry out of the first digit
// gives 1 followed by zeros and raises the exponent.
void IncrementLastPlace(DecimalForm& form) {
  for (auto digit = form.digits.rbegin(); digit != form.digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return;
    }
    *digit = '0';
  }
  form.digits.insert(form.digits.begin(), '1');
  form.digits.pop_back();
  ++form.exponent;
}

// `count` digits, rounded to nearest with ties to even; the form has more digits than that.
void RoundToNearestEven(DecimalForm& form, std::size_t count) {
  const char first_dropped = form.digits[count];
  const bool more_after =
      form.inexact || form.digits.find_first_not_of('0', count + 1) != std::string::npos;
  const bool last_odd = (form.digits[count - 1] - '0') % 2 != 0;
  const bool up = first_dropped > '5' || (first_dropped == '5' && (more_after || last_odd));
  form.digits.resize(count);
  form.inexact = false;
  if (up) {
    IncrementLastPlace(form);
  }
}

// `count` digits, a half and more going away from zero.
void RoundHalfUp(DecimalForm& form, std::size_t count) {
  const bool up = form.digits[count] >= '5';
  form.digits.resize(count);
  if (up) {
    IncrementLastPlace(form);
  }
}

Text FixedNotation(const std::string& digits, int exponent, char separator) {
  Text text;
  if (exponent <= 0) {
    text += '0';
    text += separator;
    text.append(static_cast<std::size_t>(-exponent), '0');
    text += digits;
    return text;
  }
  const auto integer_digits = static_cast<std::size_t>(exponent);
  if (digits.size() <= integer_digits) {
    text += digits;
    text.append(integer_digits - digits.size(), '0');
  } else {
    text.append(digits, 0, integer_digits);
    text += separator;
    text.append(digits, integer_digits);
  }
  return text;
}

Text ScientificNotation(const std::string& digits, int exponent, char separator) {
  Text text(1, digits[0]);
  if (digits.size() > 1) {
    text += separator;
    text.append(digits, 1);
  }
  text += 'E';
  const int power = exponent - 1;
  if (power < 0) {
    text += '-';
  }
  char magnitude[8];
  const auto [end, error] =
      std::to_chars(magnitude, magnitude + sizeof magnitude, power < 0 ? -power : power);
  const std::size_t length = static_cast<std::size_t>(end - magnitude);
  if (length < 3) {
    text.append(3 - length, '0');
  }
  text.append(magnitude, length);
  return text;
}

}  // namespace

Text FormatGeneralFloat(const Extended80& value, char decimal_separator) {
  const int biased_exponent = value.BiasedExponent();
  if (biased_exponent == 0) {
    return "0";
  }
  if (biased_exponent == kAllOnesExponent) {
    if (value.significand != kExplicitBit) {
      return "NAN";
    }
    return value.Negative() ? "-INF" : "INF";
  }
  // An unnormal (explicit bit clear) is taken at its value; with no bit set that is zero.
  if (value.significand == 0) {
    return "0";
  }

  DecimalForm form = LeadingDigits(value.significand, biased_exponent - kExponentBias - 63);
  RoundToNearestEven(form, kIntermediateDigits);
  RoundHalfUp(form, kPrecision);
  form.digits.erase(form.digits.find_last_not_of('0') + 1);

  Text text = value.Negative() ? "-" : "";
  if (form.exponent >= -3 && form.exponent <= 15) {
    text += FixedNotation(form.digits, form.exponent, decimal_separator);
  } else {
    text += ScientificNotation(form.digits, form.exponent, decimal_separator);
  }
  return text;
}

}  // namespace htmltitles
