/*
 * Times with the monotonic clock, so setting the system's date does not disturb a measurement.
 */
#include "core/platform/performance_counter.h"

#include <time.h>

namespace htmltitles {

bool MonotonicClockCounter::QueryFrequency(std::int64_t& frequency) {
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) {
    return false;
  }
  // The count is in nanoseconds whatever the clock's resolution; clock_getres only shows that the
  // clock exists.
  frequency = 1'000'000'000;
  return true;
}

bool MonotonicClockCounter::QueryCounter(std::int64_t& count) {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
    return false;
  }
  count = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  return true;
}

}  // namespace htmltitles
