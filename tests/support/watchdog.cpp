/*
 * Runs a thread that waits for at most the limit and aborts the whole process unless the
 * destructor has set the flag by then.
 */
#include "tests/support/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace htmltitles::test {

Watchdog::Watchdog(std::chrono::seconds limit, std::string what)
    : what_(std::move(what)), thread_([this, limit] {
        std::unique_lock lock(mutex_);
        // The predicate catches a flag set before the wait begins, and spurious wake-ups.
        if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) {
          std::fprintf(stderr, "%s: still going after %lld s, taken for a hang\n", what_.c_str(),
                       static_cast<long long>(limit.count()));
          std::abort();
        }
      }) {}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
  done_changed_.notify_one();
  thread_.join();
}

}  // namespace htmltitles::test
