// Reads the files of one run on worker threads, ahead of the caller, and hands their
// outcomes back strictly in listing order: a title, no title, or the exception that reading
// the file raised. Holds a fixed number of files in flight, each keeping no more than its
// title. Knows nothing of windows; the caller takes the outcomes and shows them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "read_threads.h"
#include "string_list.h"
#include "text.h"

namespace htmltitles {

class TitleReadAhead {
 public:
  // Files in flight per worker at the start: enough that a worker rarely waits for the
  // caller, few enough that memory stays small.
  static constexpr std::size_t kFilesPerWorker = 16;
  // A file that takes longer than this to read came from the disk, not from memory.
  static constexpr auto kSlowFile = std::chrono::microseconds(200);

  // Starts the workers over the files prefix + name, in the order of names. The file system
  // is used from every worker at once. prefix, names and the file system must outlive the
  // object.
  TitleReadAhead(const Text& prefix, const TStringList& names, FileSystem& file_system,
                 ReadThreads threads);
  // Stops the workers and waits for them, also when not every outcome was taken: no thread
  // outlives the object.
  ~TitleReadAhead();
  TitleReadAhead(const TitleReadAhead&) = delete;
  TitleReadAhead& operator=(const TitleReadAhead&) = delete;

  // The outcome of the next file, waiting for it: its title, or nothing; rethrows what
  // reading that file threw. Call it once for each name, in order.
  std::optional<Text> Next();

  // The workers started so far.
  std::size_t Workers() const { return workers_.size(); }

 private:
  // One file's outcome. ready is set, with release order, once title and error are written.
  // Each on a cache line of its own, so that workers writing neighbours do not slow each
  // other down.
  struct alignas(64) Outcome {
    std::atomic<bool> ready{false};
    std::optional<Text> title;
    std::exception_ptr error;
  };

  void Work();
  void Stop();
  // One more worker, when as many files as there are workers came slowly since the last one
  // was added: the caller asks before each outcome it takes.
  void GrowIfSlow();

  const Text& prefix_;
  const TStringList& names_;
  FileSystem& file_system_;
  const unsigned most_workers_;

  // A ring of outcomes: slot i % size for file i, for the files from taken_ on. Workers
  // claim files in order and may run at most size files ahead of the caller.
  const std::size_t size_;
  const std::unique_ptr<Outcome[]> in_flight_;
  alignas(64) std::atomic<std::size_t> claimed_{0};
  alignas(64) std::atomic<std::size_t> taken_{0};
  alignas(64) std::atomic<std::size_t> slow_files_{0};
  std::atomic<bool> stopping_{false};
  // Only the caller's thread changes it.
  std::vector<std::jthread> workers_;
};

}  // namespace htmltitles
