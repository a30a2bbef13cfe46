/*
 * Brackets a run with two counter readings and turns their difference into the caption.
 * StartParseTiming has to run first: ShowParseTime relies on the flag, frequency and start count
 * it leaves in the object.
 */
#include "core/timing/parse_timing.h"

#include "core/timing/general_float_format.h"

namespace htmltitles {

Text ParseTimeCaption(const Extended80& seconds, char decimal_separator) {
  Text caption(kParseTimePrefix);
  caption += FormatGeneralFloat(seconds, decimal_separator);
  caption += kParseTimeSuffix;
  return caption;
}

void ParseTiming::StartParseTiming() {
  PerfCounterAvailable = counter_.QueryFrequency(PerfFrequency);
  if (PerfCounterAvailable) {
    counter_.QueryCounter(PerfStartCount);
  }
}

void ParseTiming::ShowParseTime() {
  if (!PerfCounterAvailable) {
    return;
  }
  counter_.QueryCounter(PerfStopCount);
  // Two's-complement wrap, as a 64-bit counter difference has it.
  const auto ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(PerfStopCount) -
                                               static_cast<std::uint64_t>(PerfStartCount));
  // Ticks over ticks per second: 25 ticks at 10 per second show as 2.5.
  caption_.SetTimeCaption(
      ParseTimeCaption(DivideExtended(ticks, PerfFrequency), settings_.LocaleDecimalSeparator));
}

}  // namespace htmltitles
