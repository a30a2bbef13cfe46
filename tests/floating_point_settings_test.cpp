// The floating-point settings that the program puts in force before anything else.
#include "app/floating_point_settings.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

namespace htmltitles {
namespace {

// Puts the thread's settings back after each test, so that no other test runs under the
// disturbed ones.
class FloatingPointSettingsTest : public testing::Test {
 protected:
  void SetUp() override { std::fegetenv(&saved_); }
  void TearDown() override { std::fesetenv(&saved_); }

 private:
  std::fenv_t saved_{};
};

TEST_F(FloatingPointSettingsTest, RoundToNearestWhateverWasInForce) {
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    SetFloatingPointSettings();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST) << "from mode " << mode;
  }
}

#if defined(__i386__) || defined(__x86_64__)
TEST_F(FloatingPointSettingsTest, FullSignificandWithEveryTrapMasked) {
  // As a start with a double's precision, upward rounding and division-by-zero traps left.
  fpu_control_t narrowed =
      (_FPU_DEFAULT & ~(_FPU_EXTENDED | _FPU_RC_ZERO | _FPU_MASK_ZM)) | _FPU_DOUBLE | _FPU_RC_UP;
  _FPU_SETCW(narrowed);

  SetFloatingPointSettings();

  fpu_control_t control = 0;
  _FPU_GETCW(control);
  EXPECT_EQ(control & _FPU_EXTENDED, _FPU_EXTENDED) << std::hex << control;
  EXPECT_EQ(control & _FPU_RC_ZERO, _FPU_RC_NEAREST) << std::hex << control;
  const fpu_control_t all_masked =
      _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
  EXPECT_EQ(control & all_masked, all_masked) << std::hex << control;

  // The full significand in use: one plus the smallest step above it stays above one, which
  // a double's precision would round away.
  volatile long double one = 1.0L;
  volatile long double step = LDBL_EPSILON;
  EXPECT_GT(one + step, one);
  // And a division by zero gives infinity instead of a signal.
  volatile long double zero = 0.0L;
  EXPECT_EQ(one / zero, 1.0L / 0.0L);
}
#endif

}  // namespace
}  // namespace htmltitles
