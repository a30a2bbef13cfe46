// The high-resolution counter that times a run: a signed 64-bit count and its frequency in
// counts per second. Either query can fail; tests substitute a scripted counter.
#pragma once

#include <cstdint>

namespace htmltitles {

class PerformanceCounter {
 public:
  virtual ~PerformanceCounter() = default;
  // False when the system has no such counter; frequency is then left as it was.
  virtual bool QueryFrequency(std::int64_t& frequency) = 0;
  // False when the counter cannot be read; count is then left as it was.
  virtual bool QueryCounter(std::int64_t& count) = 0;
};

// CLOCK_MONOTONIC in nanoseconds: frequency 10^9, available when clock_getres answers.
class MonotonicClockCounter final : public PerformanceCounter {
 public:
  bool QueryFrequency(std::int64_t& frequency) override;
  bool QueryCounter(std::int64_t& count) override;
};

}  // namespace htmltitles
