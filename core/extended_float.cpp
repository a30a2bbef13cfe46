/*
 * Divides ticks by frequency for elapsed seconds, so frequency must not be 0.
 */
#include "extended_float.h"

namespace htmltitles {

Extended80 DivideExtended(std::int64_t, std::int64_t) { return {}; }

Extended80 ElapsedSeconds(std::int64_t ticks, std::int64_t frequency) {
  return DivideExtended(ticks, frequency);
}

}  // namespace htmltitles
