/*
 * Keeps the running threads in a vector beside a ceiling, most_, that only goes down: through
 * LowerMost, a failed reservation or a thread that could not be started. StartUpTo does all the
 * starting; GrowIfSlow decides when to ask it for more. Each thread stays in the vector until
 * JoinAll or DetachAll, one of which must come before destruction, since destroying a joinable
 * std::thread ends the process.
 */
#include "reader_threads.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace htmltitles {

ReaderThreads::ReaderThreads(unsigned most, Work work) : most_(most), work_(std::move(work)) {
  try {
    threads_.reserve(most_);
  } catch (const std::bad_alloc&) {
    most_ = 0;
  }
}

void ReaderThreads::LowerMost(unsigned most) {
  most_ = std::min(most_, most);
}

bool ReaderThreads::StartUpTo(std::size_t count) {
  while (threads_.size() < count) {
    if (Full()) {
      return false;
    }
    try {
      threads_.emplace_back(work_, threads_.size());
    } catch (const std::system_error&) {
      most_ = static_cast<unsigned>(threads_.size());
      return false;
    } catch (const std::bad_alloc&) {
      most_ = static_cast<unsigned>(threads_.size());
      return false;
    }
  }
  return true;
}

void ReaderThreads::GrowIfSlow(std::atomic<std::size_t>& slow_files) {
  if (Full()) {
    return;
  }
  const std::size_t readers = std::max<std::size_t>(1, threads_.size());
  if (slow_files.load(std::memory_order_relaxed) < readers) {
    return;
  }
  // Only what is spent is taken off: with 4 threads and 5 slow files, 1 stays counted and up to 8
  // threads run.
  slow_files.fetch_sub(readers, std::memory_order_relaxed);
  StartUpTo(threads_.size() + readers);
}

void ReaderThreads::JoinAll() {
  for (std::thread& thread : threads_) {
    thread.join();
  }
  threads_.clear();
}

void ReaderThreads::DetachAll() {
  for (std::thread& thread : threads_) {
    thread.detach();
  }
  threads_.clear();
}

}  // namespace htmltitles
