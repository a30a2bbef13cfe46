#include "interrupt_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace htmltitles::cli {
namespace {

// Any thread may take the signal, the worker threads that read the files too, so the flag is
// an atomic rather than a volatile sig_atomic_t; lock-free, it is safe in a handler.
std::atomic<int> interrupting_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NoteSignal(int signal) {
  interrupting_signal.store(signal);
}

void Catch(int signal, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes go on; the run stops at its next file.
  action.sa_flags = SA_RESTART;
  if (sigaction(signal, nullptr, &previous) != 0) {
    throw std::system_error(errno, std::generic_category(), "sigaction");
  }
  if (previous.sa_handler == SIG_IGN) {
    return;
  }
  if (sigaction(signal, &action, nullptr) != 0) {
    throw std::system_error(errno, std::generic_category(), "sigaction");
  }
}

}  // namespace

int InterruptingSignal() {
  return interrupting_signal.load();
}

InterruptSignals::InterruptSignals() {
  Catch(SIGINT, previous_int_);
  try {
    Catch(SIGTERM, previous_term_);
  } catch (...) {
    sigaction(SIGINT, &previous_int_, nullptr);
    throw;
  }
}

InterruptSignals::~InterruptSignals() {
  sigaction(SIGTERM, &previous_term_, nullptr);
  sigaction(SIGINT, &previous_int_, nullptr);
}

void EndBySignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Only where the signal could not end the process.
  _exit(128 + signal);
}

}  // namespace htmltitles::cli
