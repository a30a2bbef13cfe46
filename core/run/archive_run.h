// The records of a web archive, met among the paths of a run, shown in archive order: read
// here, or on a thread of the archive's own while the caller shows those of an archive before
// it (archives_ahead.h).
#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include "core/archive/archive_reader.h"
#include "core/platform/file_system.h"
#include "core/run/paths_run.h"
#include "core/run/run_options.h"
#include "core/run/tree_run.h"
#include "core/text.h"

namespace htmltitles {

// What reading an archive gives, one after another: its HTML records, and the failures on
// the way, each with its exception.
struct ArchiveItem {
  ArchiveRecord record;
  std::exception_ptr failure;
};

// Takes each item in turn; false stops the reading.
using ArchiveItemSink = std::function<bool(ArchiveItem& item)>;

// Gives each item of the archive that file holds, whose first bytes were read already. A
// failure ends the reading unless failures go on: then the reader goes on where it can. False
// where give stopped it.
bool ReadArchiveItems(const Text& name, OpenedFile& file, std::string_view first_bytes,
                      const RunOptions& options, const ArchiveItemSink& give);

// The same for the archive at path, whose opening may fail too. Safe on any thread that may
// open files (FileSystem::StartReaderThread).
bool ReadArchiveItemsAt(FileSystem& file_system, const Text& path, const RunOptions& options,
                        const ArchiveItemSink& give);

// Shows a record in the window; a failure is reported where failures go on, and thrown
// otherwise, ending the run.
void ShowArchiveItem(TreeWindow& window, const ArchiveItem& item, FileFailures failures);

// Reads the archive at path here, showing its items in the window between ReadArchive and
// ArchiveRead. False where the window abandoned the run.
bool RunArchiveAt(TreeWindow& window, FileSystem& file_system, const Text& path,
                  const RunOptions& options, bool given);

// The program's standard input, named "-": a web archive's records where it starts like one,
// else one page's title (ShowFileOperand). False where the window abandoned the run.
bool RunStandardInput(PathsWindow& window, FileSystem& file_system, const RunOptions& options);

}  // namespace htmltitles
