// Reads the files of one run on worker threads, ahead of the caller, and hands their
// outcomes back strictly in listing order. What it holds ahead is bounded in files and in
// bytes: a worker whose title line or title does not fit among what is held ahead waits for
// the caller to take some, unless its file is the one the caller waits for, which it then
// reads as reading one file after another would; a file during whose read memory or
// descriptors run out is left to the caller. A worker that cannot be started is no error: fewer
// read, down to none. Knows nothing of windows or exceptions.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/listing/listed_files.h"
#include "core/read_ahead/read_ahead_bounds.h"
#include "core/read_ahead/slow_reads.h"
#include "core/read_ahead/thread_counts.h"
#include "core/read_ahead/worker_pool.h"

namespace htmltitles {

class TitleReadAhead {
 public:
  // Files in flight per worker at the start, and in all: enough that a worker rarely waits
  // for room (16 a worker made them sleep and be woken for most files), few enough that
  // memory stays small.
  static constexpr std::size_t kFilesPerWorker = 512;
  static constexpr std::size_t kMostFilesAhead = 4096;

  // Starts threads.first workers over the files (none for one thread: the caller reads),
  // and more up to threads.most while the files come slowly. A listing shorter than
  // threads.files_for_first starts them only once its files have shown that they pay.
  // With stop_at_failure, no worker starts a file after the first one that cannot be read.
  // blocks_read, where the file system has one, tells a slow read from the disk from one
  // that waited for a processor.
  // With listing_goes_on, the caller is still adding names to the listing: workers read
  // only those it has told of (Listed), at most threads.files_while_listing of them or the
  // files they would read ahead of the caller, until it says the listing ended
  // (ListingEnded).
  TitleReadAhead(std::shared_ptr<const ListedFiles> files, ReadThreads threads,
                 bool stop_at_failure = true, ThreadBlockCount blocks_read = nullptr,
                 bool listing_goes_on = false);
  // Stops the workers. Once every outcome was taken they have ended and are joined;
  // otherwise each ends on its own after the file it reads, the run's outcome not waiting
  // for files after it. Either way no worker uses the listed directory afterwards, so that
  // the caller closes it in its own thread: a worker's copy of the descriptor table may hold
  // the directory too, and closing it there would leave it open in the caller's.
  ~TitleReadAhead();
  TitleReadAhead(const TitleReadAhead&) = delete;
  TitleReadAhead& operator=(const TitleReadAhead&) = delete;

  // The listing still going on holds count names, which workers may now read.
  void Listed(std::size_t count);
  // The listing holds all its names. Only then may the caller take outcomes.
  void ListingEnded();

  // The outcome of file index, the next in listing order, waiting for it: true with outcome
  // set when a worker read it, false when the file is the caller's to read.
  bool Take(std::size_t index, FileOutcome& outcome);
  // A file the caller read itself, for the count of slow files.
  void CountCallersRead(std::chrono::steady_clock::duration took);
  // No worker starts another file; those in flight end on their own. Returns once no worker
  // uses the listed directory any more.
  void Stop();
  // Stops the workers and waits for the files in flight: once the object is destroyed
  // afterwards, nothing is held ahead.
  void StopAndWait();

  // The workers started so far.
  std::size_t Workers() const { return workers_.Count(); }

 private:
  struct Shared;

  // For a listing shorter than the threads' files_for_first: the first workers once the files
  // read so far say that the rest take long enough to pay for them; the caller asks before
  // each outcome it takes.
  void StartDeferredIfWorthIt(std::size_t index);

  const std::shared_ptr<Shared> shared_;
  std::size_t outcomes_taken_ = 0;
  SlowReads callers_reads_;
  // The first workers, not yet started, and when the caller took its first outcome.
  unsigned deferred_ = 0;
  std::chrono::steady_clock::time_point deferred_since_;
  // More of them while files come slowly: the caller asks before each outcome it takes.
  WorkerPool workers_;
};

}  // namespace htmltitles
