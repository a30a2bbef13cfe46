// Tells, on one thread, whether a read that took long came from a device: only then is it a
// reason for another reading thread, since a thread that waits for the disk leaves its
// processor idle, and one that waited for a processor does not.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/platform/file_system.h"

namespace htmltitles {

class SlowReads {
 public:
  // A read that takes longer than this may have come from the disk, not from memory: it did
  // where the thread's count of blocks read from devices grew meanwhile.
  static constexpr auto kSlowRead = std::chrono::microseconds(200);

  // blocks_read, where the file system has one, tells a slow read from the disk from one
  // that waited for a processor; without, every slow read counts.
  explicit SlowReads(ThreadBlockCount blocks_read)
      : blocks_read_(blocks_read), seen_(blocks_read != nullptr ? blocks_read() : 0) {}

  bool FromDevice(std::chrono::steady_clock::duration took);

 private:
  ThreadBlockCount blocks_read_;
  std::uint64_t seen_;
};

}  // namespace htmltitles
