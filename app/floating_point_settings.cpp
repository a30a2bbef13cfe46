#include "floating_point_settings.h"

#include <cfenv>

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

namespace htmltitles {

void SetFloatingPointSettings() {
  // Sets both the SSE unit's and the x87 unit's rounding.
  std::fesetround(FE_TONEAREST);
#if defined(__i386__) || defined(__x86_64__)
  // long double is computed by the x87 unit, whose precision field whoever started us may
  // have narrowed to a double's 53 bits; that would cut the extended division short.
  constexpr fpu_control_t kPrecisionField = _FPU_EXTENDED;
  constexpr fpu_control_t kAllMasked =
      _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
  fpu_control_t control = 0;
  _FPU_GETCW(control);
  control = (control & ~kPrecisionField) | _FPU_EXTENDED | kAllMasked;
  _FPU_SETCW(control);
#endif
}

}  // namespace htmltitles
