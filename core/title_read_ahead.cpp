#include "title_read_ahead.h"

#include <algorithm>

#include "title_extraction.h"

namespace htmltitles {
TitleReadAhead::TitleReadAhead(const Text& prefix, const TStringList& names,
                               FileSystem& file_system, unsigned threads)
    : prefix_(prefix),
      names_(names),
      file_system_(file_system),
      in_flight_(std::max(1u, threads) * kFilesPerWorker) {
  const unsigned count =
      static_cast<unsigned>(std::min<std::size_t>(std::max(1u, threads), names.Count()));
  workers_.reserve(count);
  try {
    for (unsigned i = 0; i < count; ++i) {
      workers_.emplace_back([this] { Work(); });
    }
  } catch (...) {
    Stop();
    throw;
  }
}

TitleReadAhead::~TitleReadAhead() {
  Stop();
}

void TitleReadAhead::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_free_.notify_all();
  // Each worker ends once the file it reads is done.
  workers_.clear();
}

std::optional<Text> TitleReadAhead::Next() {
  std::unique_lock lock(mutex_);
  Outcome& slot = in_flight_[taken_ % in_flight_.size()];
  outcome_ready_.wait(lock, [&] { return slot.ready; });
  Outcome outcome = std::move(slot);
  slot = Outcome();
  ++taken_;
  lock.unlock();
  room_free_.notify_one();
  if (outcome.error) {
    std::rethrow_exception(outcome.error);
  }
  return std::move(outcome.title);
}

void TitleReadAhead::Work() {
  TStringList lines;
  Text path;
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      room_free_.wait(lock, [&] {
        return stopping_ || claimed_ >= names_.Count() || claimed_ < taken_ + in_flight_.size();
      });
      if (stopping_ || claimed_ >= names_.Count()) {
        return;
      }
      index = claimed_++;
    }
    Outcome outcome;
    try {
      path.assign(prefix_).append(names_[index]);
      outcome.title = ExtractTitle(path, lines, file_system_);
    } catch (...) {
      outcome.error = std::current_exception();
    }
    outcome.ready = true;
    {
      const std::lock_guard lock(mutex_);
      in_flight_[index % in_flight_.size()] = std::move(outcome);
    }
    outcome_ready_.notify_one();
  }
}

unsigned DefaultReadThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace htmltitles
