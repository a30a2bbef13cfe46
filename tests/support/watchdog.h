// Ends the test program, naming what it waited for, once a time limit has passed while the
// watchdog lives: a run that hangs fails its test instead of stalling the whole suite. The
// limit is generous: it catches a run that never ends, never one that a busy machine slows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace htmltitles::test {

class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string what);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  const std::string what_;
  std::thread thread_;
};

}  // namespace htmltitles::test
