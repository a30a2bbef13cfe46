// The timing's number path. Input: two 64-bit integers (little-endian), then ten bytes of
// an extended value (significand, then sign and exponent), then a byte whose bit 0 picks
// ',' over '.' as the separator; shorter inputs test what they hold.
// - Where long double is the x87 type, the software division gives the bits of the x87
//   division for every dividend and non-zero divisor.
// - FormatGeneralFloat never fails on any ten bytes, and its text is a well-formed "%g"
//   text; where long double is the x87 type, it is the text that the C library's 18
//   correctly rounded digits give after the 15-digit rounding with halves up.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/timing/extended_float.h"
#include "core/timing/general_float_format.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/native_extended.h"

namespace htmltitles::fuzz {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t CountDigits(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && IsDigit(text[end])) {
    ++end;
  }
  return end - from;
}

// Whether text has the form of the "%g" text: fixed notation from 0.0001 up to 10^15,
// otherwise d[.ddd]E[-]xxx with at least three exponent digits; at most 15 significant
// digits and no trailing zeros after the separator.
bool IsWellFormed(std::string_view text, char separator) {
  if (text == "0" || text == "NAN" || text == "INF" || text == "-INF") {
    return true;
  }
  std::size_t pos = 0;
  if (!text.empty() && text[0] == '-') {
    pos = 1;
  }
  const std::size_t integer_digits = CountDigits(text, pos);
  if (integer_digits == 0) {
    return false;
  }
  const std::string_view integer = text.substr(pos, integer_digits);
  pos += integer_digits;
  std::string_view fraction;
  if (pos < text.size() && text[pos] == separator) {
    const std::size_t fraction_digits = CountDigits(text, pos + 1);
    fraction = text.substr(pos + 1, fraction_digits);
    if (fraction.empty() || fraction.back() == '0') {
      return false;
    }
    pos += 1 + fraction_digits;
  }
  if (pos == text.size()) {
    // Fixed notation: no leading zero but a lone one, which needs a fraction that begins
    // with at most three zeros (0.0001 is the smallest fixed value).
    if (integer.size() > 1 && integer[0] == '0') {
      return false;
    }
    if (integer == "0") {
      const std::size_t zeros = fraction.find_first_not_of('0');
      return !fraction.empty() && zeros <= 3 && fraction.size() - zeros <= 15;
    }
    return integer.size() <= 15 && integer.size() + fraction.size() <= 15;
  }
  // Scientific notation.
  if (integer.size() != 1 || integer[0] == '0' || fraction.size() > 14 || text[pos] != 'E') {
    return false;
  }
  ++pos;
  const bool negative_power = pos < text.size() && text[pos] == '-';
  if (negative_power) {
    ++pos;
  }
  const std::size_t power_digits = CountDigits(text, pos);
  if (pos + power_digits != text.size() || power_digits < 3 || power_digits > 4 ||
      (power_digits > 3 && text[pos] == '0')) {
    return false;
  }
  const int power = std::atoi(std::string(text.substr(pos)).c_str());
  // The smallest value taken at its value, an unnormal of exponent 1, is about 3.6E-4951.
  return negative_power ? power >= 5 && power <= 4951 : power >= 15 && power <= 4932;
}

#ifdef HTMLTITLES_NATIVE_EXTENDED

// The text of a value by the C library: "%.17Le" gives 18 significant digits rounded
// correctly to nearest, which are then cut to 15 with halves up and laid out.
std::string CLibraryText(long double value, char separator) {
  char printed[64];
  std::snprintf(printed, sizeof printed, "%.17Le", std::fabs(value));
  std::string digits;
  const char* p = printed;
  for (; *p != 'e'; ++p) {
    if (IsDigit(*p)) {
      digits += *p;
    }
  }
  int power = std::atoi(p + 1);  // value = d.ddd... * 10^power
  bool carry = digits[15] >= '5';
  digits.resize(15);
  for (std::size_t i = digits.size(); carry && i-- > 0;) {
    carry = digits[i] == '9';
    digits[i] = carry ? '0' : static_cast<char>(digits[i] + 1);
  }
  if (carry) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++power;
  }
  digits.erase(digits.find_last_not_of('0') + 1);

  std::string text = std::signbit(value) ? "-" : "";
  if (power < -4 || power >= 15) {
    text += digits[0];
    if (digits.size() > 1) {
      text += separator;
      text.append(digits, 1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%s%03d", power < 0 ? "-" : "", std::abs(power));
    return text + exponent;
  }
  if (power < 0) {
    return text + '0' + separator + std::string(static_cast<std::size_t>(-power - 1), '0') + digits;
  }
  const auto integer_digits = static_cast<std::size_t>(power) + 1;
  if (digits.size() <= integer_digits) {
    return text + digits + std::string(integer_digits - digits.size(), '0');
  }
  return text + digits.substr(0, integer_digits) + separator + digits.substr(integer_digits);
}

// What FormatGeneralFloat gives by the classes of the encoding, the numbers among them
// through the C library. An unnormal is taken at its value, which ldexpl gives exactly.
std::string ExpectedText(const Extended80& value, char separator) {
  if (value.BiasedExponent() == 0) {
    return "0";
  }
  if (value.BiasedExponent() == 0x7FFF) {
    if (value.significand != std::uint64_t{1} << 63) {
      return "NAN";
    }
    return value.Negative() ? "-INF" : "INF";
  }
  if (value.significand == 0) {
    return "0";
  }
  const long double magnitude =
      std::ldexp(static_cast<long double>(value.significand), value.BiasedExponent() - 16383 - 63);
  return CLibraryText(value.Negative() ? -magnitude : magnitude, separator);
}

#endif

void CheckText(const Extended80& value, char separator) {
  const Text text = FormatGeneralFloat(value, separator);
  if (!IsWellFormed(text, separator)) {
    std::fprintf(stderr, "significand %016llX, sign and exponent %04X\n",
                 static_cast<unsigned long long>(value.significand), value.sign_exponent);
    PrintEscaped("text", text);
    FUZZ_CHECK(IsWellFormed(text, separator));
  }
#ifdef HTMLTITLES_NATIVE_EXTENDED
  const std::string expected = ExpectedText(value, separator);
  if (text != expected) {
    std::fprintf(stderr, "significand %016llX, sign and exponent %04X\n",
                 static_cast<unsigned long long>(value.significand), value.sign_exponent);
    PrintEscaped("text", text);
    PrintEscaped("expected", expected);
    FUZZ_CHECK(text == expected);
  }
#endif
}

}  // namespace
}  // namespace htmltitles::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace htmltitles;
  using namespace htmltitles::fuzz;
  const char separator = size > 26 && (data[26] & 1) != 0 ? ',' : '.';
  if (size >= 16) {
    std::int64_t dividend = 0;
    std::int64_t divisor = 0;
    std::memcpy(&dividend, data, 8);
    std::memcpy(&divisor, data + 8, 8);
    if (divisor != 0) {
      const Extended80 software = DivideExtended(dividend, divisor);
#ifdef HTMLTITLES_NATIVE_EXTENDED
      const Extended80 native = test::NativeQuotient(dividend, divisor);
      if (!(software == native)) {
        std::fprintf(stderr, "%lld / %lld: software %016llX %04X, x87 %016llX %04X\n",
                     static_cast<long long>(dividend), static_cast<long long>(divisor),
                     static_cast<unsigned long long>(software.significand), software.sign_exponent,
                     static_cast<unsigned long long>(native.significand), native.sign_exponent);
        FUZZ_CHECK(software == native);
      }
#endif
      CheckText(software, separator);
    }
  }
  if (size >= 26) {
    Extended80 value;
    std::memcpy(&value.significand, data + 16, 8);
    std::memcpy(&value.sign_exponent, data + 24, 2);
    CheckText(value, separator);
  }
  return 0;
}
