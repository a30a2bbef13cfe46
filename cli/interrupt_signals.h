// SIGINT and SIGTERM during a run: the handler only notes the signal, the window asks for it
// before each file and so abandons the run there, and the driver, having written the whole
// records it holds, ends by that same signal, so that its parent sees how it ended (a shell
// shows 130 or 143).
#pragma once

#include <csignal>

namespace htmltitles::cli {

// The signal that came while an InterruptSignals existed, or 0.
int InterruptingSignal();

// Catches SIGINT and SIGTERM while it exists. A signal that was ignored when the program
// started (as in a background job) stays ignored.
class InterruptSignals {
 public:
  // Throws std::system_error when a handler cannot be set.
  InterruptSignals();
  // Puts the earlier handling back.
  ~InterruptSignals();
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

 private:
  struct sigaction previous_int_ {};
  struct sigaction previous_term_ {};
};

// Ends the process by the signal, with its default action.
[[noreturn]] void EndBySignal(int signal);

}  // namespace htmltitles::cli
