/*
 * Drives a TreeWalk one directory at a time: NextDirectory gives a listed directory, a loop or a
 * failed listing, and a listed one has its files shown before the walk is asked for the next.
 * RunAbandoned is asked between directories here and between files in ShowEachTitle.
 */
#include "core/run/tree_run.h"

#include "core/read_ahead/tree_walk.h"
#include "core/run/archive_run.h"
#include "core/run/show_titles.h"

namespace htmltitles {

RunEnd RunTree(TreeWindow& window, FileSystem& file_system, const RunOptions& options) {
  TreeWalk walk(file_system, window.DirectoryText(), options);
  bool listing_failed = false;
  TreeWalk::Directory directory;
  for (;;) {
    if (window.RunAbandoned()) {
      return RunEnd::kAbandoned;
    }
    if (!walk.NextDirectory(directory)) {
      break;
    }
    // Comes before the switch, so that a loop or a failed listing also belongs to the directory
    // just entered.
    window.EnterDirectory(directory.below);
    switch (directory.kind) {
      case TreeWalk::Directory::Kind::kLoop:
        window.ReportLoop(directory.below);
        continue;
      case TreeWalk::Directory::Kind::kCannotList:
        if (ShowListingFailure(window, directory.error, file_system) == RunEnd::kAbandoned) {
          return RunEnd::kAbandoned;
        }
        listing_failed = true;
        if (options.failures != FileFailures::kReportAndGoOn) {
          return RunEnd::kListingFailed;
        }
        continue;
      case TreeWalk::Directory::Kind::kListed:
        break;
    }
    const ListedFiles& files = *directory.files;
    if (!ShowEachTitle(
            window, files, options.failures, file_system,
            [&](std::size_t) { return walk.NextFile(); },
            [&](const Text& path) {
              return RunArchiveAt(window, file_system, path, options, false);
            })) {
      return RunEnd::kAbandoned;
    }
  }
  return listing_failed ? RunEnd::kListingFailed : RunEnd::kDone;
}

}  // namespace htmltitles
