#include "title_read_ahead.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>

#include "title_extraction.h"

namespace htmltitles {
namespace {

// A caller whose next outcome is about to be ready looks again this often before it sleeps:
// waking a sleeping thread costs more than reading a small file.
constexpr int kLooksBeforeSleeping = 256;

unsigned AtLeastOne(unsigned count) {
  return std::max(1u, count);
}

}  // namespace

ReadThreads DefaultReadThreads() {
  // Measured over pages in memory: eight threads read 10,000 pages of 8 KB about four times
  // as fast as one, and more gain nothing, their system calls then waiting on each other.
  // Over pages on the disk, 32 threads keep enough reads in flight to be twice as fast.
  return {std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultFirstReadThreads),
          kDefaultMostReadThreads};
}

TitleReadAhead::TitleReadAhead(const Text& prefix, const TStringList& names,
                               FileSystem& file_system, ReadThreads threads)
    : prefix_(prefix),
      names_(names),
      file_system_(file_system),
      most_workers_(static_cast<unsigned>(
          std::min<std::size_t>(std::max(AtLeastOne(threads.first), threads.most), names.Count()))),
      size_(std::max<std::size_t>(AtLeastOne(threads.first) * kFilesPerWorker, most_workers_)),
      in_flight_(std::make_unique<Outcome[]>(size_)) {
  const unsigned first = std::min(AtLeastOne(threads.first), most_workers_);
  workers_.reserve(most_workers_);
  try {
    for (unsigned i = 0; i < first; ++i) {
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

void TitleReadAhead::GrowIfSlow() {
  // As many slow files as there are workers: more than the odd file that a busy machine
  // delays, which is no reason for another thread.
  if (workers_.size() >= most_workers_ ||
      slow_files_.load(std::memory_order_relaxed) < workers_.size()) {
    return;
  }
  slow_files_.fetch_sub(workers_.size(), std::memory_order_relaxed);
  try {
    workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // The workers there are go on; more would only have been faster.
  }
}

std::optional<Text> TitleReadAhead::Next() {
  GrowIfSlow();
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
  if ((index + 1) % std::max<std::size_t>(1, size_ / 4) == 0) {
    taken_.notify_all();
  }
  if (error) {
    std::rethrow_exception(error);
  }
  return title;
}

void TitleReadAhead::Work() {
  file_system_.StartReaderThread();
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
    const auto start = std::chrono::steady_clock::now();
    try {
      path.assign(prefix_).append(names_[index]);
      slot.title = ExtractTitle(path, file_system_);
    } catch (...) {
      slot.error = std::current_exception();
    }
    if (std::chrono::steady_clock::now() - start > kSlowFile) {
      slow_files_.fetch_add(1, std::memory_order_relaxed);
    }
    slot.ready.store(true, std::memory_order_release);
    slot.ready.notify_one();
  }
}

}  // namespace htmltitles
