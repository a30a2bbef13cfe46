// SIGINT, SIGTERM and SIGHUP during a run end the driver at once by that signal, so that its
// parent sees how it ended (a shell shows 130, 143 or 129), whatever the run is waiting for: a
// file, a thread that reads ahead, or a reader of its output that does not read. Standard
// output keeps what it received, which ends with a whole record (record_output.h); the records
// still held are dropped.
//
// The handler ends the process itself unless a write of output is under way (OutputWrite). A
// write is left to return, as it does at once to a file and, since the handler is set without
// SA_RESTART, as soon as the signal cuts it short where it waits for a reader; the writer then
// ends the process. Should the write not return within a second, as when the signal came just
// before it began to wait, an alarm ends the process all the same.
//
// How a run ends is settled once: complete, after which a signal changes nothing, or abandoned
// by the first signal.
#pragma once

namespace htmltitles::cli {

// Catches SIGINT, SIGTERM and SIGHUP on every thread for the rest of the process, and SIGALRM
// for the alarm. A signal that was ignored when the program started (a background job, nohup)
// stays ignored. Throws std::system_error when a handler cannot be set.
void CatchInterruptSignals();

// The signal that abandoned the run, or 0.
int InterruptingSignal();

// Settles the run as complete, so that a signal from now on changes nothing; where a signal
// has abandoned it already, ends the process by that signal instead.
void SettleRunComplete();

// Whether the run has been settled as complete.
bool RunComplete();

// Ends the process by the signal that abandoned the run, if one has.
void EndIfAbandoned();

// Marks a write of output on the thread that makes it, for as long as it exists: a signal that
// comes meanwhile does not end the process in the middle of the write. The writer calls
// EndIfAbandoned each time write(2) returns; the constructor and the destructor call it too.
// Only one thread writes at a time.
class OutputWrite {
 public:
  OutputWrite();
  ~OutputWrite();
  OutputWrite(const OutputWrite&) = delete;
  OutputWrite& operator=(const OutputWrite&) = delete;
};

// Ends the process by the signal, with its default action. Safe in a signal handler.
[[noreturn]] void EndBySignal(int signal);

}  // namespace htmltitles::cli
