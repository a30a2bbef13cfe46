// The "%g" text of extended values: decimal values taken as their nearest extended value,
// tick counts divided at a frequency, the special encodings, the extremes of the exponent
// range, and, where long double is the x87 type, agreement with an independent route
// through the C library over random pairs; the text depends on neither the rounding mode
// nor the C locale.
#include "core/timing/general_float_format.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/timing/extended_float.h"
#include "tests/core/extended_float_testing.h"
#include "tests/support/compiled_locales.h"
#include "tests/support/native_extended.h"

namespace htmltitles {
namespace {

// The expected bits are written out, so the formatting check runs on every platform, while the
// decimal string is read only where long double can confirm those bits.
struct DecimalCase {
  const char* name;
  // The decimal the bits are the nearest extended value of; checked against strtold where
  // long double is the x87 type.
  const char* decimal;
  // The first word is the significand with its integer bit explicit, the second the sign bit above
  // a 15-bit exponent biased by 0x3FFF. For 0.25 the significand 0x8000000000000000 is 1.0 and
  // 0x3FFD is 16383 - 2, giving 1.0 * 2^-2.
  Extended80 value;
  char separator;
  const char* text;
};

// Several rows come in pairs on either side of a limit. Fixed notation covers decimal exponents -4
// to 14, judged after rounding to 15 digits, so a carry can move a value across. Scientific
// exponents have at least three digits and a minus sign but no plus.
const DecimalCase kDecimalCases[] = {
    {"a quarter", "0.25", {0x8000000000000000, 0x3FFD}, '.', "0.25"},
    {"one and a half", "1.5", {0xC000000000000000, 0x3FFF}, '.', "1.5"},
    {"ten without a fraction", "10", {0xA000000000000000, 0x4002}, '.', "10"},
    {"a hundred pads with zeros", "100", {0xC800000000000000, 0x4005}, '.', "100"},
    {"integer and fraction digits", "123.456", {0xF6E978D4FDF3B646, 0x4005}, '.', "123.456"},
    {"a tenth", "0.1", {0xCCCCCCCCCCCCCCCD, 0x3FFB}, '.', "0.1"},
    {"0.0001 is the smallest fixed value", "0.0001", {0xD1B71758E219652C, 0x3FF1}, '.', "0.0001"},
    {"rounding carries up to 0.0001",
     "0.00009999999999999999",
     {0xD1B71758E2195F45, 0x3FF1},
     '.',
     "0.0001"},
    {"just below 0.0001 after rounding",
     "0.000099999999999999",
     {0xD1B71758E21716E0, 0x3FF1},
     '.',
     "9.9999999999999E-005"},
    {"0.00001 is scientific", "0.00001", {0xA7C5AC471B478423, 0x3FEE}, '.', "1E-005"},
    {"a small value", "0.000012345", {0xCF1D5F0B7E386A2A, 0x3FEE}, '.', "1.2345E-005"},
    {"three exponent digits", "1e-7", {0xD6BF94D5E57A42BC, 0x3FE7}, '.', "1E-007"},
    {"rounding carries up to one", "0.99999999999999995", {0xFFFFFFFFFFFFFC66, 0x3FFE}, '.', "1"},
    {"the largest fixed value",
     "999999999999999",
     {0xE35FA9319FFFC000, 0x4030},
     '.',
     "999999999999999"},
    {"rounding carries up to 10^15",
     "999999999999999.9",
     {0xE35FA9319FFFF99A, 0x4030},
     '.',
     "1E015"},
    {"10^15 is scientific without a plus sign", "1e15", {0xE35FA931A0000000, 0x4030}, '.', "1E015"},
    {"15 digits of 18, rounded",
     "123456789012345678",
     {0xDB4DA5D31879A700, 0x4037},
     '.',
     "1.23456789012346E017"},
    {"a negative value", "-0.5", {0x8000000000000000, 0xBFFE}, '.', "-0.5"},
    // Digits 16 to 18 are 499 followed by 9: the 18-digit form ends in 500 and the
    // 15-digit rounding then goes up, where rounding the value itself would not.
    {"just below a half rounds up through 18 digits",
     "0.1234567890123454999",
     {0xFCD6E9BA37B291B2, 0x3FFB},
     '.',
     "0.123456789012346"},
    {"further below a half rounds down",
     "0.12345678901234549",
     {0xFCD6E9BA37B28BFD, 0x3FFB},
     '.',
     "0.123456789012345"},
    // An exact integer whose 19th digit is a tie: 499|5 goes to even, 500.
    {"an 18-digit tie goes to even",
     "1234567890123454995",
     {0x891087A3EF4BD098, 0x403B},
     '.',
     "1.23456789012346E018"},
    {"a large exponent", "1e100", {0x924D692CA61BE758, 0x414B}, '.', "1E100"},
    {"a small exponent", "1.5e-100", {0xA7FB195B541F1F0E, 0x3EB3}, '.', "1.5E-100"},
    {"a four-digit exponent", "1e1000", {0xF38DB1F9DD3DAC05, 0x4CF8}, '.', "1E1000"},
    {"a negative four-digit exponent",
     "-2.5e-1000",
     {0xA82D35EAD2C59981, 0xB306},
     '.',
     "-2.5E-1000"},
    {"the largest finite value",
     "1.18973149535723176502e+4932",
     {0xFFFFFFFFFFFFFFFF, 0x7FFE},
     '.',
     "1.18973149535723E4932"},
    {"the smallest normal value",
     "3.36210314311209350626e-4932",
     {0x8000000000000000, 0x0001},
     '.',
     "3.36210314311209E-4932"},
    // 2^13301 lies just below 10^4004, where estimating the decimal exponent from the binary
    // one comes out one too high.
    {"just above 2^13301",
     "9.999362817037394995124933e4003",
     {0x8000000000001F75, 0x73F4},
     '.',
     "9.9993628170374E4003"},
    {"a comma in fixed notation", "1.5", {0xC000000000000000, 0x3FFF}, ',', "1,5"},
    {"a comma in scientific notation",
     "0.000012345",
     {0xCF1D5F0B7E386A2A, 0x3FEE},
     ',',
     "1,2345E-005"},
};

TEST(FormatGeneralFloat, FormatsDecimalValuesAtTheirNearestExtendedValue) {
  for (const DecimalCase& c : kDecimalCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatGeneralFloat(c.value, c.separator), c.text);
#ifdef HTMLTITLES_NATIVE_EXTENDED
    // strtold may round by the current mode, and the bits in the table are the nearest ones, so
    // the mode is pinned before the conversion.
    const test::RoundingMode nearest(FE_TONEAREST);
    EXPECT_EQ(test::ExtendedFromLongDouble(std::strtold(c.decimal, nullptr)), c.value);
#endif
  }
}

TEST(FormatGeneralFloat, FormatsTickCountsDividedByTheirFrequency) {
  struct Case {
    const char* name;
    std::int64_t ticks;
    std::int64_t frequency;
    char separator;
    const char* text;
  };
  // 999999 / 10^10 is 0.0000999999, which has only six digits, so no carry lifts it to 0.0001 and
  // it stays scientific. 1999999999999999 / 2 is 999999999999999.5, whose 16th digit is 5, so it
  // rounds up to 10^15 and leaves fixed notation.
  const Case cases[] = {
      {"equal start and stop counts", 0, 3579545, '.', "0"},
      {"zero at a negative frequency is -0", 0, -3, '.', "0"},
      {"two thirds", 2, 3, '.', "0.666666666666667"},
      {"a short run", 12345, 3579545, '.', "0.00344876234269998"},
      {"nanoseconds", 5, 1000000000, '.', "5E-009"},
      {"a negative difference", -2500, 3579545, '.', "-0.000698412787100036"},
      {"a quarter with a comma", 1, 4, ',', "0,25"},
      {"one tick short of 0.0001", 999999, 10000000000, '.', "9.99999E-005"},
      {"half a tick short of 10^15", 1999999999999999, 2, '.', "1E015"},
      {"the largest count", std::numeric_limits<std::int64_t>::max(), 1, '.',
       "9.22337203685478E018"},
      {"the most negative count", std::numeric_limits<std::int64_t>::min(), 1, '.',
       "-9.22337203685478E018"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatGeneralFloat(DivideExtended(c.ticks, c.frequency), c.separator), c.text);
  }
}

TEST(FormatGeneralFloat, FormatsTheSpecialEncodings) {
  struct Case {
    const char* name;
    Extended80 value;
    const char* text;
  };
  // A zero exponent field gives "0" whatever the sign and significand. With the exponent field
  // 0x7FFF, only the significand 0x8000000000000000 is an infinity, which keeps its sign; the
  // other significands here give "NAN" without one. The unnormal is 0.5 * 2^0, hence "0.5".
  const Case cases[] = {
      {"zero", {0, 0x0000}, "0"},
      {"negative zero has no sign", {0, 0x8000}, "0"},
      {"the smallest denormal", {1, 0x0000}, "0"},
      {"a negative denormal", {0x7FFFFFFFFFFFFFFF, 0x8000}, "0"},
      {"a pseudo-denormal", {0x8000000000000000, 0x0000}, "0"},
      {"infinity", {0x8000000000000000, 0x7FFF}, "INF"},
      {"negative infinity", {0x8000000000000000, 0xFFFF}, "-INF"},
      {"a quiet NaN", {0xC000000000000000, 0x7FFF}, "NAN"},
      {"the x87 indefinite, a negative NaN", {0xC000000000000000, 0xFFFF}, "NAN"},
      {"a signalling NaN", {0x8000000000000001, 0x7FFF}, "NAN"},
      {"a pseudo-infinity", {0, 0x7FFF}, "NAN"},
      {"a pseudo-NaN", {0x4000000000000000, 0x7FFF}, "NAN"},
      // The x87 unit no longer accepts unnormals; they are read at their value.
      {"a pseudo-zero", {0, 0x3FFF}, "0"},
      {"an unnormal", {0x4000000000000000, 0x3FFF}, "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatGeneralFloat(c.value, '.'), c.text);
  }
}

#ifdef HTMLTITLES_NATIVE_EXTENDED

// The same text by another route: the C library's 18 significant digits, correctly
// rounded to nearest, then the 15-digit rounding with halves up and the layout, done
// plainly in integers.
std::string OracleText(long double value, char separator) {
  // This has to come first: it turns away zeros and denormals, so the digits printed below start
  // with a nonzero one, which the loop that strips trailing zeros relies on.
  if (test::ExtendedFromLongDouble(value).BiasedExponent() == 0) {
    return "0";
  }
  if (std::isnan(value)) {
    return "NAN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-INF" : "INF";
  }
  char printed[64];
  // The sign is dropped here and put back from signbit below, so the text starts with a digit. The
  // C library may round this conversion by the current mode, so callers must have set rounding to
  // nearest.
  std::snprintf(printed, sizeof printed, "%.17Le", std::fabs(value));
  // d.ddddddddddddddddde[+-]x: the radix character is whatever the C locale makes it.
  const char* exponent_mark = std::strchr(printed, 'e');
  // Picking out digits alone skips the radix character of any locale and leaves exactly 18 digits,
  // one before the radix and 17 after.
  std::string digits;
  for (const char* p = printed; p != exponent_mark; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits += *p;
    }
  }
  int point = std::atoi(exponent_mark + 1);  // value = d.ddd * 10^point

  std::uint64_t prefix = std::stoull(digits.substr(0, 15));
  // Only the 16th digit decides, because halves go up and the digits after it cannot change the
  // outcome. For 0.1234567890123454999 the 18 digits are 123456789012345500, so the 16th is 5 and
  // the prefix ends in 346 instead of 345.
  if (digits[15] >= '5') {
    ++prefix;
  }
  // A prefix of fifteen nines grows to a 16th digit when it rounds up. Dividing by ten and raising
  // the exponent restores the form: 0.99999999999999995 goes from exponent -1 to 0 and prints as
  // "1".
  if (prefix == 1'000'000'000'000'000) {
    prefix /= 10;
    ++point;
  }
  // The prefix is at least 10^14 here, so it is never zero and the loop ends at the last nonzero
  // digit.
  while (prefix % 10 == 0) {
    prefix /= 10;
  }
  const std::string kept = std::to_string(prefix);

  std::string text = std::signbit(value) ? "-" : "";
  // The test uses the exponent after the carry, so 0.00009999999999999999 has already become 10^-4
  // and is laid out in fixed notation.
  if (point < -4 || point > 14) {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%s%03d", point < 0 ? "-" : "", std::abs(point));
    text += kept.substr(0, 1);
    if (kept.size() > 1) {
      text += separator + kept.substr(1);
    }
    return text + exponent;
  }
  if (point < 0) {
    // The zeros fill the places between the separator and the first kept digit: 0.0001 has
    // exponent -4 and kept digit 1, so three zeros go in.
    return text + "0" + separator + std::string(-point - 1, '0') + kept;
  }
  std::string whole = kept;
  // Stripping may have removed zeros that belong to the integer part. For 100 the kept digits are
  // just "1" with exponent 2, so two zeros are put back.
  while (whole.size() < static_cast<std::size_t>(point) + 1) {
    whole += '0';
  }
  text += whole.substr(0, point + 1);
  // Digits beyond the integer part form the fraction, and without any the separator is left out:
  // 123.456 has exponent 2 and splits into "123" and "456".
  if (whole.size() > static_cast<std::size_t>(point) + 1) {
    text += separator + whole.substr(point + 1);
  }
  return text;
}

TEST(FormatGeneralFloat, AgreesWithTheCLibraryForEdgeAndRandomPairs) {
  // The expected text comes through snprintf, whose rounding can follow the current mode, so the
  // mode is fixed for the whole comparison.
  const test::RoundingMode nearest(FE_TONEAREST);
  std::vector<test::TickPair> pairs = test::EdgeTickPairs();
  const std::vector<test::TickPair> random = test::RandomTickPairs(50'000);
  pairs.insert(pairs.end(), random.begin(), random.end());

  int failures = 0;
  for (const test::TickPair& pair : pairs) {
    const Extended80 seconds = DivideExtended(pair.ticks, pair.frequency);
    const std::string expected = OracleText(test::LongDoubleFromExtended(seconds), '.');
    const Text text = FormatGeneralFloat(seconds, '.');
    if (text != expected) {
      ADD_FAILURE() << pair.ticks << " / " << pair.frequency << " gives " << text
                    << ", the C library's route " << expected;
      // ADD_FAILURE lets the loop go on, so a fault common to many pairs would flood the log;
      // twenty examples are enough.
      if (++failures == 20) {
        break;
      }
    }
  }
}

TEST(FormatGeneralFloat, AgreesWithTheCLibraryOverTheWholeExponentRange) {
  const test::RoundingMode nearest(FE_TONEAREST);
  // The seed is fixed, so a failure can be reproduced by running the test again.
  std::mt19937_64 random(7);
  // 29684 is 2^13301 (see the decimal cases).
  std::vector<int> exponents = {1,     2,     3,     64,    100,   1000,  5000,
                                16000, 16382, 16383, 16384, 16446, 16447, 17000,
                                29683, 29684, 29685, 30000, 32765, 32766};
  for (int i = 0; i < 60; ++i) {
    // These are biased exponents. The range leaves out 0 and 32767, the fields of zeros,
    // denormals, infinities and NaNs, which have their own test.
    exponents.push_back(std::uniform_int_distribution<int>(1, 32766)(random));
  }
  for (const int exponent : exponents) {
    // Each exponent is tried at both ends of its significand range and at one random point.
    // Setting the top bit of the random one keeps the value normal, and both signs share the same
    // draw.
    for (const std::uint64_t significand :
         {std::uint64_t{0x8000000000000000}, std::uint64_t{0xFFFFFFFFFFFFFFFF},
          random() | 0x8000000000000000}) {
      for (const std::uint16_t sign : {0x0000, 0x8000}) {
        const Extended80 value{significand, static_cast<std::uint16_t>(sign | exponent)};
        SCOPED_TRACE(testing::PrintToString(value));
        EXPECT_EQ(FormatGeneralFloat(value, ','),
                  OracleText(test::LongDoubleFromExtended(value), ','));
      }
    }
  }
}

#endif

// Texts of the decimal cases and of some random pairs, for comparing under other settings.
std::vector<Extended80> SampleValues() {
  std::vector<Extended80> values;
  for (const DecimalCase& c : kDecimalCases) {
    values.push_back(c.value);
  }
  for (const test::TickPair& pair : test::RandomTickPairs(3'000)) {
    // The division happens here, once, so the tests that change a setting format identical values
    // and compare the formatting alone.
    values.push_back(DivideExtended(pair.ticks, pair.frequency));
  }
  return values;
}

std::vector<Text> Texts(const std::vector<Extended80>& values) {
  std::vector<Text> texts;
  for (const Extended80& value : values) {
    texts.push_back(FormatGeneralFloat(value, '.'));
  }
  return texts;
}

TEST(FormatGeneralFloat, DoesNotDependOnTheRoundingMode) {
  const std::vector<Extended80> values = SampleValues();
  // The reference is filled in an inner scope, so that its rounding mode object is gone before the
  // loop below sets other modes.
  std::vector<Text> nearest;
  {
    const test::RoundingMode mode(FE_TONEAREST);
    nearest = Texts(values);
  }
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    SCOPED_TRACE(mode);
    const test::RoundingMode scoped(mode);
    EXPECT_EQ(Texts(values), nearest);
  }
}

// Sets LOCPATH for one scope and restores what it was.
class LocalePath {
 public:
  explicit LocalePath(const std::string& path) {
    // The old value is copied because setenv may invalidate the pointer from getenv. An empty
    // optional records that the variable was unset, which differs from set but empty.
    if (const char* previous = std::getenv("LOCPATH")) {
      previous_ = previous;
    }
    setenv("LOCPATH", path.c_str(), 1);
  }
  ~LocalePath() {
    if (previous_) {
      setenv("LOCPATH", previous_->c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }
  // A copy would restore the variable a second time, possibly undoing a later change.
  LocalePath(const LocalePath&) = delete;
  LocalePath& operator=(const LocalePath&) = delete;

 private:
  std::optional<std::string> previous_;
};

TEST(FormatGeneralFloat, DoesNotDependOnTheCLocale) {
  test::CompiledLocales locales;
  if (!test::RequireLocale(
          locales.CompileWithDecimalPoint("<U002C>", "ANSI_X3.4-1968", "comma_decimal"),
          "comma_decimal")) {
    return;
  }
  // Values and reference texts are made before the locale changes, so only the second call to
  // Texts runs under the comma locale.
  const std::vector<Extended80> values = SampleValues();
  const std::vector<Text> in_c_locale = Texts(values);

  // LOCPATH must be in place before setlocale, which looks there for the compiled locale.
  const LocalePath path(locales.Path());
  // A null locale only queries the name. It is copied into a string because later setlocale calls
  // may overwrite the buffer it points to.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "comma_decimal"), nullptr);
  const std::string decimal_point = std::localeconv()->decimal_point;
  const std::vector<Text> in_comma_locale = Texts(values);
  // The locale is put back before the expectations, so neither their messages nor later tests see
  // the comma.
  std::setlocale(LC_NUMERIC, previous.c_str());

  // Without this check the comparison could pass merely because the comma locale never took
  // effect.
  EXPECT_EQ(decimal_point, ",");
  EXPECT_EQ(in_comma_locale, in_c_locale);
}

}  // namespace
}  // namespace htmltitles
