// The records of a web archive, met among the paths of a run, shown in archive order.
#pragma once

#include <memory>

#include "core/platform/file_system.h"
#include "core/run/paths_run.h"
#include "core/run/run_options.h"
#include "core/text.h"

namespace htmltitles {

// Shows each HTML record of the archive that file holds, whose first bytes were read already,
// in the window (ReadArchive first, then ShowArchiveRecord). A record that cannot be read
// ends the run with EArchiveError, after the records before it, unless failures go on: then
// it is reported and the archive is read on where it can be. False where the window abandoned
// the run.
bool RunArchive(PathsWindow& window, const Text& name, OpenedFile& file,
                std::string_view first_bytes, const RunOptions& options);

// The same for the archive at path.
bool RunArchiveAt(PathsWindow& window, FileSystem& file_system, const Text& path,
                  const RunOptions& options);

// The program's standard input, named "-": a web archive's records where it starts like one,
// else one page's title (ShowFileOperand). False where the window abandoned the run.
bool RunStandardInput(PathsWindow& window, FileSystem& file_system, const RunOptions& options);

}  // namespace htmltitles
