#include "app/window/run_keep_alive.h"

#include <QCoreApplication>
#include <utility>

namespace htmltitles {

RunKeepAlive::RunKeepAlive(std::function<void()> show_progress)
    : show_progress_(std::move(show_progress)) {}

void RunKeepAlive::Start() {
  polls_ = 0;
  next_ = Clock::now() + interval_;
}

void RunKeepAlive::Poll() {
  if (++polls_ < kPollsBetweenClockReads) {
    return;
  }
  polls_ = 0;
  if (Clock::now() >= next_) {
    KeepAlive();
    // Counted from the end of the handling, so that a slow repaint does not take the run over.
    next_ = Clock::now() + interval_;
  }
}

void RunKeepAlive::Finish() {
  held_input_.Release();
}

void RunKeepAlive::KeepAlive() {
  show_progress_();
  held_input_.Hold();
  QCoreApplication::processEvents();
  held_input_.Stop();
}

}  // namespace htmltitles
