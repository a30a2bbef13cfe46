// The extended division: quotients whose bits are known, the same bits as the x87 division
// over edge and random pairs where long double is the x87 type, and no dependence on the
// floating-point rounding mode.
#include "core/timing/extended_float.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/core/extended_float_testing.h"
#include "tests/support/native_extended.h"

namespace htmltitles {
namespace {

// Checks DivideExtended, which divides two signed 64-bit counts into an 80-bit extended value, bit
// for bit. A table of known quotients needs no x87 hardware; where HTMLTITLES_NATIVE_EXTENDED is
// defined, the x87 unit confirms the table and then judges a large set of edge and random pairs. A
// last test takes the results under round-to-nearest as the reference and repeats the same pairs
// under the three other rounding modes.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(DivideExtended, GivesTheBitsOfKnownQuotients) {
  struct Case {
    const char* name;
    std::int64_t dividend;
    std::int64_t divisor;
    Extended80 quotient;
  };
  // The second number holds the sign in its top bit and the exponent plus 0x3FFF below it. One
  // third is 4/3 times 2^-2, so its exponent is 0x3FFD; its bits repeat 10 without end and the
  // first one cut off is a 1, so the last digit rounds up from A to B. The largest count, 2^63 -
  // 1, has 63 bits and is shifted left by one, which makes it end in E with exponent 0x3FFF + 62 =
  // 0x403D.
  const Case cases[] = {
      {"one", 1, 1, {0x8000000000000000, 0x3FFF}},
      {"an exact fraction", 3, 2, {0xC000000000000000, 0x3FFF}},
      {"a negative dividend", -1, 2, {0x8000000000000000, 0xBFFE}},
      {"a negative divisor", 1, -2, {0x8000000000000000, 0xBFFE}},
      {"two negatives", -3, -2, {0xC000000000000000, 0x3FFF}},
      {"a third rounds up", 1, 3, {0xAAAAAAAAAAAAAAAB, 0x3FFD}},
      {"two thirds round up", 2, 3, {0xAAAAAAAAAAAAAAAB, 0x3FFE}},
      {"a seventh rounds down", 1, 7, {0x9249249249249249, 0x3FFC}},
      {"minus five sevenths", -5, 7, {0xB6DB6DB6DB6DB6DB, 0xBFFE}},
      {"zero over a positive divisor is +0", 0, 5, {0, 0x0000}},
      {"zero over a negative divisor is -0", 0, -5, {0, 0x8000}},
      {"the most negative count", kMin, 1, {0x8000000000000000, 0xC03E}},
      {"the most negative count over -1", kMin, -1, {0x8000000000000000, 0x403E}},
      {"the largest count needs 63 bits", kMax, 1, {0xFFFFFFFFFFFFFFFE, 0x403D}},
      {"the largest over the most negative", kMax, kMin, {0xFFFFFFFFFFFFFFFE, 0xBFFE}},
      {"one over the largest keeps its last bit", 1, kMax, {0x8000000000000001, 0x3FC0}},
      {"12345 ticks at 3579545 per second", 12345, 3579545, {0xE204A1793C10763E, 0x3FF6}},
      {"5 ticks at 10^9 per second", 5, 1000000000, {0xABCC77118461CEFD, 0x3FE3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DivideExtended(c.dividend, c.divisor), c.quotient);
#ifdef HTMLTITLES_NATIVE_EXTENDED
    EXPECT_EQ(test::NativeQuotient(c.dividend, c.divisor), c.quotient);
    // A round trip through long double must give back the same bits.
    EXPECT_EQ(test::ExtendedFromLongDouble(test::LongDoubleFromExtended(c.quotient)), c.quotient);
#endif
  }
}

#ifdef HTMLTITLES_NATIVE_EXTENDED
TEST(DivideExtended, GivesTheBitsOfTheX87DivisionForEdgeAndRandomPairs) {
  // The x87 division follows the current rounding mode, so the mode is pinned for the whole
  // comparison.
  const test::RoundingMode nearest(FE_TONEAREST);
  std::vector<test::TickPair> pairs = test::EdgeTickPairs();
  const std::vector<test::TickPair> random = test::RandomTickPairs(200'000);
  pairs.insert(pairs.end(), random.begin(), random.end());

  int failures = 0;
  for (const test::TickPair& pair : pairs) {
    const Extended80 native = test::NativeQuotient(pair.ticks, pair.frequency);
    const Extended80 software = DivideExtended(pair.ticks, pair.frequency);
    if (software != native) {
      ADD_FAILURE() << pair.ticks << " / " << pair.frequency << ": software "
                    << testing::PrintToString(software) << ", x87 "
                    << testing::PrintToString(native);
      // Ends the loop after 20 mismatches, since a systematic error would otherwise print up to
      // 200,378 of them.
      if (++failures == 20) {
        break;
      }
    }
  }
}
#endif

TEST(DivideExtended, DoesNotDependOnTheRoundingMode) {
  std::vector<test::TickPair> pairs = test::EdgeTickPairs();
  const std::vector<test::TickPair> random = test::RandomTickPairs(6'000);
  pairs.insert(pairs.end(), random.begin(), random.end());
  std::vector<Extended80> nearest;
  {
    // The inner block restores the previous mode before the loop below sets its own.
    const test::RoundingMode mode(FE_TONEAREST);
    for (const test::TickPair& pair : pairs) {
      nearest.push_back(DivideExtended(pair.ticks, pair.frequency));
    }
  }
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    SCOPED_TRACE(mode);
    const test::RoundingMode scoped(mode);
    std::size_t differences = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      // Mismatches are counted, not reported one by one. The pairs are the same and in the same
      // order, so index i finds its reference value.
      if (DivideExtended(pairs[i].ticks, pairs[i].frequency) != nearest[i]) {
        ++differences;
      }
    }
    EXPECT_EQ(differences, 0u);
  }
}

}  // namespace
}  // namespace htmltitles
