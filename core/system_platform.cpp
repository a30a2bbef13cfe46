/*
 * Sets the handling of large blocks first, then makes the file system and the clock.
 */
#include "system_platform.h"

#include "platform/large_blocks.h"
#include "platform/linux_file_system.h"

namespace htmltitles {

SystemPlatform MakeSystemPlatform() {
  ReturnLargeBlocksWhenFreed();
  return {std::make_unique<LinuxFileSystem>(), std::make_unique<MonotonicClockCounter>()};
}

}  // namespace htmltitles
