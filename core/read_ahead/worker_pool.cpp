/*
 * Keeps a vector of threads under a ceiling that is only ever lowered. A refused thread makes the
 * current count the ceiling, so later calls return at once instead of asking the system again.
 */
#include "core/read_ahead/worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "core/platform/address_space.h"

namespace htmltitles {

WorkerPool::WorkerPool(unsigned most, Work work) : most_(most), work_(std::move(work)) {
  try {
    // With room reserved up to the ceiling, emplace_back never reallocates; without that room the
    // ceiling drops to 0 and no thread starts.
    threads_.reserve(most_);
  } catch (const std::bad_alloc&) {
    most_ = 0;
  }
}

void WorkerPool::LowerMost(unsigned most) {
  most_ = std::min(most_, most);
}

bool WorkerPool::StartUpTo(std::size_t count) {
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

void WorkerPool::GrowIfSlow(std::atomic<std::size_t>& slow_files) {
  if (Full()) {
    return;
  }
  const std::size_t readers = std::max<std::size_t>(1, threads_.size());
  if (slow_files.load(std::memory_order_relaxed) < readers) {
    return;
  }
  // Four workers and five slow files spend four, leave one counted and aim for eight; no workers
  // and one slow file aim for one.
  slow_files.fetch_sub(readers, std::memory_order_relaxed);
  StartUpTo(threads_.size() + readers);
}

void WorkerPool::JoinAll() {
  for (std::thread& thread : threads_) {
    thread.join();
  }
  threads_.clear();
}

void WorkerPool::DetachAll() {
  for (std::thread& thread : threads_) {
    thread.detach();
  }
  threads_.clear();
}

bool ThreadsPay(std::chrono::steady_clock::duration took, std::size_t done, std::size_t left) {
  constexpr auto kWorthThreads = std::chrono::microseconds(1500);
  // Two files in 1 ms with ten left predict 5 ms, so the answer is true. Testing done first also
  // keeps the division from zero.
  return done > 0 &&
         took * static_cast<std::int64_t>(left) / static_cast<std::int64_t>(done) >= kWorthThreads;
}

unsigned ThreadsThatFit(unsigned wanted) {
  if (const std::optional<std::uint64_t> left = AddressSpaceLeft()) {
    return static_cast<unsigned>(
        std::min<std::uint64_t>(wanted, *left / 4 / AddressSpaceOfThread()));
  }
  return wanted;
}

}  // namespace htmltitles
