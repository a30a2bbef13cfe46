// The operating system as both programs run on it: its file system and its clock, made in
// one place for the window and the driver.
#pragma once

#include <memory>

#include "core/platform/file_system.h"
#include "core/platform/performance_counter.h"

namespace htmltitles {

struct SystemPlatform {
  std::unique_ptr<FileSystem> file_system;
  std::unique_ptr<PerformanceCounter> counter;
};

// Reads the environment's charset, for the paths' lead bytes and the system's fixed texts, and
// sets how the allocator keeps its heaps for the process.
SystemPlatform MakeSystemPlatform();

}  // namespace htmltitles
