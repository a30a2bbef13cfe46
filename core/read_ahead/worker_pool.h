// The threads a run starts to read ahead of its caller: each runs the run's work with its
// index, at most a given count of them, fewer where the system gives no more, and more
// while the files come slowly from the disk. Only the caller's thread uses it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace htmltitles {

// Workers for a count of reading threads: one thread is the caller's own.
constexpr unsigned WorkersFor(unsigned threads) {
  return threads > 1 ? threads : 0;
}

class WorkerPool {
 public:
  using Work = std::function<void(std::size_t index)>;

  WorkerPool(unsigned most, Work work);

  std::size_t Count() const { return threads_.size(); }
  bool Full() const { return threads_.size() >= most_; }
  // No more than most run from now on; those running go on.
  void LowerMost(unsigned most);

  // Starts threads until count run; false where one could not be started, because the most
  // run or the system gives no more threads, which lowers the most to those there are.
  bool StartUpTo(std::size_t count);
  // Doubles the readers (the caller alone counts as one) once as many files as there are
  // readers came slowly from a device: more than the odd file that a busy machine delays,
  // and reads from the disk come faster the more are in flight. slow_files counts those
  // files, and loses what was spent.
  void GrowIfSlow(std::atomic<std::size_t>& slow_files);

  // Waits for every thread to end, or lets each end on its own; either way none is left.
  void JoinAll();
  void DetachAll();

 private:
  unsigned most_;
  Work work_;
  std::vector<std::thread> threads_;
};

// Whether threads pay for the left files still to read, where the done files read before
// them took took in all: only where the rest would take longer than starting threads costs. A
// directory of 300 pages of 8 KB took 1.5 ms alone and 2.0 ms with eight threads from the start;
// 1,000 took 3.8 ms and 3.1 ms. The first file, read while the process is cold, takes two to
// three times the others: judged by it, 100 pages of 8 KB stay alone, and 200 pages of 1 MB of
// which a few are read whole, 1.8 ms alone in the process and 1.6 ms with threads from the
// second file on, get them.
bool ThreadsPay(std::chrono::steady_clock::duration took, std::size_t done, std::size_t left);

// How many of wanted threads to start at most: under a limit on the address space, threads
// take from what the caller may need for a long title, so no more than a quarter of what is
// left at the start goes to them.
unsigned ThreadsThatFit(unsigned wanted);

}  // namespace htmltitles
