#include "core/read_ahead/slow_reads.h"

#include <algorithm>

namespace htmltitles {

bool SlowReads::FromDevice(std::chrono::steady_clock::duration took) {
  if (took <= kSlowRead) {
    return false;
  }
  if (blocks_read_ == nullptr) {
    return true;
  }
  // A thread that waited for a processor, as where more threads run than processors, read
  // nothing from a device meanwhile.
  const std::uint64_t now = blocks_read_();
  const bool more = now > seen_;
  seen_ = now;
  return more;
}

}  // namespace htmltitles
