// Times a run of the parse command and shows the result as "Parsing time: <seconds>
// seconds.". The counter is read only at the run's two timing points; the one conversion
// to seconds and its formatting come after the stop reading.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/platform/performance_counter.h"
#include "core/run/parse_command.h"
#include "core/text.h"
#include "core/timing/extended_float.h"
#include "core/timing/locale_format_settings.h"

namespace htmltitles {

// Where the time of a run is shown.
class TimeCaption {
 public:
  virtual ~TimeCaption() = default;
  virtual void SetTimeCaption(std::string_view caption) = 0;
};

inline constexpr std::string_view kParseTimePrefix = "Parsing time: ";
inline constexpr std::string_view kParseTimeSuffix = " seconds.";

// "Parsing time: " + the "%g" text of the seconds + " seconds.".
Text ParseTimeCaption(const Extended80& seconds, char decimal_separator);

// The timing state of the process, shared by every run and written only by its two
// operations. A run that ends by an exception never reaches ShowParseTime, so the caption
// keeps what it showed.
class ParseTiming final : public ParseTimingPoints {
 public:
  ParseTiming(PerformanceCounter& counter, TimeCaption& caption,
              const LocaleFormatSettings& settings)
      : counter_(counter), caption_(caption), settings_(settings) {}

  void StartParseTiming() override;
  void ShowParseTime() override;

  std::int64_t PerfStartCount = 0;
  std::int64_t PerfStopCount = 0;
  std::int64_t PerfFrequency = 0;
  bool PerfCounterAvailable = false;

 private:
  PerformanceCounter& counter_;
  TimeCaption& caption_;
  const LocaleFormatSettings& settings_;
};

}  // namespace htmltitles
