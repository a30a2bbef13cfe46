// A run of the parse command blocks the event loop. Through a long one the window still
// shows what has arrived and answers the window manager: once the run has gone on for an
// interval, and every interval after, the window's progress is shown and the events are
// handled, all but the user's input, which is held until the run has ended (HeldInput).
#pragma once

#include <chrono>
#include <functional>

#include "app/window/held_input.h"

namespace htmltitles {

class RunKeepAlive {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{100};

  // show_progress brings the window up to date before the events are handled.
  explicit RunKeepAlive(std::function<void()> show_progress);

  // kInterval unless changed, as a benchmark does.
  void SetInterval(Clock::duration interval) { interval_ = interval; }

  // At the start of a run: the first interval begins now.
  void Start();
  // Asked often during the run; cheap until an interval has passed.
  void Poll();
  // At the end of the run, however it ended: the input held during it goes to its windows.
  void Finish();

 private:
  void KeepAlive();

  // The clock is read only every this many polls: a poll comes before each file, and some
  // machines read the clock through a system call.
  static constexpr unsigned kPollsBetweenClockReads = 64;

  std::function<void()> show_progress_;
  Clock::duration interval_ = kInterval;
  Clock::time_point next_ = {};
  unsigned polls_ = 0;
  HeldInput held_input_;
};

}  // namespace htmltitles
