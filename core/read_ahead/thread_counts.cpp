#include "core/read_ahead/thread_counts.h"

#include <algorithm>

#include "core/platform/usable_processors.h"

namespace htmltitles {

ReadThreads DefaultReadThreads() {
  // Measured over pages in memory: eight threads read 10,000 pages of 8 KB about four times
  // as fast as one, and more gain nothing, their system calls then waiting on each other.
  // Over pages on the disk, 32 threads keep enough reads in flight to be twice as fast.
  // Counted are the processors the process may run on: more threads than those only wait.
  // A directory of 300 pages of 8 KB took 2.0 ms with eight threads from the start and 1.5 ms
  // with one; 1,000 took 3.1 ms and 3.8 ms.
  return {.first = kDefaultFirstReadThreads,
          .most = kDefaultMostReadThreads,
          .files_for_first = kDefaultFilesForFirstThreads,
          .first_at_most_processors = true};
}

unsigned FirstReadThreads(const ReadThreads& threads) {
  return threads.first_at_most_processors ? std::min(UsableProcessors(), threads.first)
                                          : threads.first;
}

}  // namespace htmltitles
