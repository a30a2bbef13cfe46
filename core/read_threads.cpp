#include "read_threads.h"

#include <algorithm>
#include <thread>

namespace htmltitles {

ReadThreads DefaultReadThreads() {
  // Measured over pages in memory: eight threads read 10,000 pages of 8 KB about four times
  // as fast as one, and more gain nothing, their system calls then waiting on each other.
  // Over pages on the disk, 32 threads keep enough reads in flight to be twice as fast.
  return {std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultFirstReadThreads),
          kDefaultMostReadThreads};
}

}  // namespace htmltitles
