#include "title_read_ahead.h"

#include <algorithm>
#include <limits>

#include "title_extraction.h"

namespace htmltitles {
namespace {

// A caller whose next outcome is about to be ready looks again this often before it sleeps:
// waking a sleeping thread costs more than reading a small file.
constexpr int kLooksBeforeSleeping = 256;

}  // namespace

TitleReadAhead::TitleReadAhead(const Text& prefix, const TStringList& names,
                               FileSystem& file_system, unsigned threads)
    : prefix_(prefix),
      names_(names),
      file_system_(file_system),
      size_(std::max(1u, threads) * kFilesPerWorker),
      in_flight_(std::make_unique<Outcome[]>(size_)) {
  const auto count =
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
  stopping_.store(true);
  // Workers waiting for room wake at a change of taken_; this one lets every file in.
  taken_.store(std::numeric_limits<std::size_t>::max() / 2);
  taken_.notify_all();
  // Each worker ends once the file it reads is done.
  workers_.clear();
}

std::optional<Text> TitleReadAhead::Next() {
  const std::size_t index = taken_.load(std::memory_order_relaxed);
  Outcome& slot = in_flight_[index % size_];
  for (int look = 0; look < kLooksBeforeSleeping && !slot.ready.load(std::memory_order_acquire);
       ++look) {
    std::this_thread::yield();
  }
  slot.ready.wait(false, std::memory_order_acquire);
  std::optional<Text> title = std::move(slot.title);
  const std::exception_ptr error = std::move(slot.error);
  slot.title.reset();
  slot.error = nullptr;
  slot.ready.store(false, std::memory_order_relaxed);
  taken_.store(index + 1, std::memory_order_release);
  // Workers that wait for room are woken a batch of files at a time: every wake costs a
  // system call, and any size_ files in a row pass a batch's end.
  if ((index + 1) % (size_ / 4) == 0) {
    taken_.notify_all();
  }
  if (error) {
    std::rethrow_exception(error);
  }
  return title;
}

void TitleReadAhead::Work() {
  Text path;
  for (;;) {
    const std::size_t index = claimed_.fetch_add(1, std::memory_order_relaxed);
    if (index >= names_.Count()) {
      return;
    }
    for (std::size_t taken = taken_.load(std::memory_order_acquire); index >= taken + size_;
         taken = taken_.load(std::memory_order_acquire)) {
      taken_.wait(taken, std::memory_order_acquire);
    }
    if (stopping_.load()) {
      return;
    }
    Outcome& slot = in_flight_[index % size_];
    try {
      path.assign(prefix_).append(names_[index]);
      slot.title = ExtractTitle(path, file_system_);
    } catch (...) {
      slot.error = std::current_exception();
    }
    slot.ready.store(true, std::memory_order_release);
    slot.ready.notify_one();
  }
}

unsigned DefaultReadThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace htmltitles
