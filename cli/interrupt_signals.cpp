#include "cli/interrupt_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace htmltitles::cli {
namespace {

constexpr int kComplete = -1;
// Seconds a write may take to return after the signal before the process ends regardless.
constexpr unsigned kWriteReturnsWithin = 1;

// Any thread may take the signal, the worker threads that read the files too, so the state is
// held in atomics, which are safe in a handler as they are lock-free. run_end is 0 while the
// run goes on, then for good kComplete or the signal that abandoned the run.
std::atomic<int> run_end{0};
std::atomic<bool> writing{false};
std::atomic<pthread_t> writer{};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<pthread_t>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
  int open = 0;
  if (!run_end.compare_exchange_strong(open, signal)) {
    return;  // settled already
  }
  // The writer sets writing before it looks at run_end, and this handler sets run_end before
  // it looks at writing: one of the two sees the other and ends the process.
  if (!writing.load()) {
    EndBySignal(signal);
  }
  // Sent on to the writer's thread, the signal cuts its write short wherever it waits.
  const pthread_t thread = writer.load();
  if (!pthread_equal(thread, pthread_self())) {
    pthread_kill(thread, signal);
  }
  alarm(kWriteReturnsWithin);
}

extern "C" void OnAlarm(int) {
  // An alarm that no signal set off ends the process as it would by default.
  const int signal = run_end.load();
  EndBySignal(signal > 0 ? signal : SIGALRM);
}

// Sets the handler for the signal, without SA_RESTART, unless the signal is ignored and
// keep_ignored says to leave it so.
void Catch(int signal, void (*handler)(int), bool keep_ignored) {
  struct sigaction previous {};
  if (sigaction(signal, nullptr, &previous) != 0) {
    throw std::system_error(errno, std::generic_category(), "sigaction");
  }
  if (keep_ignored && previous.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  if (sigaction(signal, &action, nullptr) != 0) {
    throw std::system_error(errno, std::generic_category(), "sigaction");
  }
}

}  // namespace

void CatchInterruptSignals() {
  // The alarm first, as the others may set it off.
  Catch(SIGALRM, OnAlarm, false);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    Catch(signal, OnInterrupt, true);
  }
}

int InterruptingSignal() {
  const int end = run_end.load();
  return end > 0 ? end : 0;
}

void SettleRunComplete() {
  int open = 0;
  if (!run_end.compare_exchange_strong(open, kComplete)) {
    EndIfAbandoned();
  }
}

bool RunComplete() {
  return run_end.load() == kComplete;
}

void EndIfAbandoned() {
  if (const int signal = InterruptingSignal(); signal != 0) {
    EndBySignal(signal);
  }
}

OutputWrite::OutputWrite() {
  writer.store(pthread_self());
  writing.store(true);
  EndIfAbandoned();
}

OutputWrite::~OutputWrite() {
  writing.store(false);
  EndIfAbandoned();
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
