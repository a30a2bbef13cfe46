#include "app/program/termination_signals.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace htmltitles {
namespace {

// The handler's only state; lock-free atomics are safe to use in a signal handler.
std::atomic<int> wake_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void WakeEventLoop(int /*signal*/) {
  const int saved_errno = errno;
  requested.store(true);
  const std::uint64_t one = 1;
  // A full counter only means that a wake-up is already pending.
  [[maybe_unused]] const ssize_t written = write(wake_fd.load(), &one, sizeof one);
  errno = saved_errno;
}

[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void Install(int signal, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = WakeEventLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(signal, &action, &previous) != 0) {
    ThrowSystemError("sigaction");
  }
}

}  // namespace

bool TerminationRequested() {
  return requested.load();
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  requested.store(false);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) {
    ThrowSystemError("eventfd");
  }
  wake_fd.store(wake_fd_);
  notifier_ = new QSocketNotifier(wake_fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::quitLoop);
  try {
    Install(SIGTERM, previous_term_);
    Install(SIGHUP, previous_hup_);
  } catch (...) {
    sigaction(SIGTERM, &previous_term_, nullptr);
    wake_fd.store(-1);
    close(wake_fd_);
    throw;
  }
}

TerminationSignals::~TerminationSignals() {
  sigaction(SIGHUP, &previous_hup_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
  wake_fd.store(-1);
  notifier_->setEnabled(false);
  close(wake_fd_);
  requested.store(false);
}

void TerminationSignals::quitLoop() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t read_bytes = read(wake_fd_, &count, sizeof count);
  // The same way out as the closed window: the loop ends and main takes everything down.
  QCoreApplication::quit();
}

}  // namespace htmltitles
