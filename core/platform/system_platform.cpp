/*
 * Settles the heaps before making the file system and clock, which the caller then owns.
 */
#include "core/platform/system_platform.h"

#include "core/platform/heap_settings.h"
#include "core/platform/linux_file_system.h"

namespace htmltitles {

SystemPlatform MakeSystemPlatform() {
  SettleHeaps();
  return {std::make_unique<LinuxFileSystem>(), std::make_unique<MonotonicClockCounter>()};
}

}  // namespace htmltitles
