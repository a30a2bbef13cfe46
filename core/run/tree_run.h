// A run over a whole tree of directories: each directory's HTML files in its listing order
// (or by name), then its subdirectories in the same order, each the same way, depth first,
// whatever their names. Subdirectories are opened relative to their parent, so that neither
// depth nor the length of a path matters, and the walk keeps its place in a list of its own,
// not on the stack. Without descending, the top directory alone is the walk's one
// directory. With more than one thread, workers list directories and read files ahead
// anywhere in the tree, with the same outcome.
#pragma once

#include <string_view>

#include "core/archive/archive_reader.h"
#include "core/platform/file_system.h"
#include "core/run/parse_command.h"
#include "core/run/run_options.h"

namespace htmltitles {

// The window of a tree's run: a ParseWindow whose names are those of the directory entered
// last.
class TreeWindow : public ParseWindow {
 public:
  // The directory whose files, or whose listing's failure, come next: its path below the
  // top, empty for the top itself and otherwise ending in "/".
  virtual void EnterDirectory(std::string_view below) = 0;
  // A symbolic link at below (ending in "/") leads back to a directory above it: not walked.
  virtual void ReportLoop(std::string_view below) = 0;
  // The web archive whose records come next, by its path ("-" for standard input), given as
  // a path of the run's or met in a walk; then each of its HTML records, then ArchiveRead
  // where no failure ended the run there. Nothing, unless overridden.
  virtual void ReadArchive(std::string_view archive, bool given) {
    static_cast<void>(archive);
    static_cast<void>(given);
  }
  virtual void ShowArchiveRecord(const ArchiveRecord& record) { static_cast<void>(record); }
  virtual void ArchiveRead() {}
};

// Reads the tree whose top is the window's directory text. A directory that cannot be listed
// shows the error box (none in a run abandoned meanwhile, which ends there) and ends the run,
// or with FileFailures::kReportAndGoOn the walk goes on without it; kListingFailed when one
// could not be listed. A file that cannot be read ends the run with its exception unless the
// run goes on. A web archive met in a walk that descends is read in its place, its records
// shown in the window. Offers no timing points: the caller times its runs.
RunEnd RunTree(TreeWindow& window, FileSystem& file_system, const RunOptions& options);

}  // namespace htmltitles
