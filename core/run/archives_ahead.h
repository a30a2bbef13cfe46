// Web archives read ahead of the caller: each archive that the paths of a run bring, one
// after another, is read on a thread of its own while the caller shows the records of the
// first, so that several archives decompress at once and their records still come in the
// order of the paths. Each thread holds at most a bound of records ahead, and waits for the
// caller beyond it: memory stays bounded whatever the archives hold.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/platform/file_system.h"
#include "core/run/archive_run.h"
#include "core/run/paths_run.h"
#include "core/run/run_options.h"
#include "core/text.h"

namespace htmltitles {

class ArchivesAhead {
 public:
  // The bytes of records that each archive's thread holds ahead at most.
  static constexpr std::size_t kMostBytesAhead = 2 * 1024 * 1024;

  // As many archives at once as the run's first threads; with one, each archive is read by
  // the caller where it comes.
  ArchivesAhead(FileSystem& file_system, const RunOptions& options);
  // Stops every archive's thread and waits for it.
  ~ArchivesAhead();
  ArchivesAhead(const ArchivesAhead&) = delete;
  ArchivesAhead& operator=(const ArchivesAhead&) = delete;

  bool Empty() const { return archives_.empty(); }
  // Whether another archive may start now.
  bool HasRoom() { return archives_.size() < Most(); }

  // Starts reading the archive at path on a thread of its own, or, where the run reads with
  // one thread, reads it here into the window. False where the window abandoned the run.
  bool Start(PathsWindow& window, const Text& path);
  // Shows the records of the first archive started, as they come, until its end, then lets it
  // go. False where the window abandoned the run; a failure that ends the run is thrown.
  bool ShowFirst(PathsWindow& window);

 private:
  struct Archive;
  void Read(Archive& archive);
  // Worked out at the first archive: a run of pages alone starts no thread for archives.
  std::size_t Most();

  FileSystem& file_system_;
  const RunOptions& options_;
  std::optional<std::size_t> most_;
  std::deque<std::unique_ptr<Archive>> archives_;
};

}  // namespace htmltitles
