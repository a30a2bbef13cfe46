// How many threads read the files of a run: the run's one option. The driver's command line
// and its help take their limits from here.
#pragma once

#include <cstddef>

namespace htmltitles {

// How many threads read: first at the start, and up to most while the files come slowly,
// as from a disk: a thread that waits for the disk leaves its processor idle. One thread is
// the caller's own, reading one file after another.
struct ReadThreads {
  unsigned first = 1;
  unsigned most = 1;
  // A listing of fewer files starts with the caller alone, and the first threads only once
  // its first files say that the rest take longer than starting them costs: a small
  // directory in memory takes less.
  std::size_t files_for_first = 0;
  // While the listing goes on, the threads read at most this many of its files, which wait
  // there for the listing to end: nothing is shown before it has succeeded.
  std::size_t files_while_listing = 65536;
  // first is then an upper bound: the processors the process may use, fewer than first, take
  // its place once threads are about to start. Working them out reads the cgroup's files,
  // which a run that starts no thread need not pay for.
  bool first_at_most_processors = false;
};

// The most threads a run can be asked for.
inline constexpr unsigned kMostReadThreads = 256;
// By default: the processors the process may use, at most kDefaultFirstReadThreads, at the
// start, and up to kDefaultMostReadThreads while the files come from the disk; a listing of
// fewer than kDefaultFilesForFirstThreads files starts them only where they pay.
inline constexpr unsigned kDefaultFirstReadThreads = 8;
inline constexpr unsigned kDefaultMostReadThreads = 32;
inline constexpr std::size_t kDefaultFilesForFirstThreads = 512;

// Exactly count threads.
constexpr ReadThreads FixedReadThreads(unsigned count) {
  return {count, count, 0};
}

// What a run uses unless told otherwise.
ReadThreads DefaultReadThreads();

// The threads to start first: first, or fewer where threads allows only the processors the
// process may use. Costs a few reads of the cgroup's files where it asks for these.
unsigned FirstReadThreads(const ReadThreads& threads);

}  // namespace htmltitles
