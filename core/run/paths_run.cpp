#include "core/run/paths_run.h"

#include "core/decode/browser_title_read.h"
#include "core/failures/exceptions.h"
#include "core/title/title_extraction.h"

namespace htmltitles {
namespace {

// A file given by its path is read as the one entry of a run of its own.
void ReadFileOperand(PathsWindow& window, FileSystem& file_system, const std::string& path,
                     const RunOptions& options) {
  try {
    window.ShowFileOperand(path, options.reading.rule == TitleRule::kAsBrowserShows
                                     ? ExtractBrowserTitle(path, file_system)
                                     : ExtractTitle(path, file_system));
  } catch (const EStreamError& failure) {
    if (options.failures != FileFailures::kReportAndGoOn) {
      throw;
    }
    window.ReportFileFailure(failure.Message());
  }
}

// Reads the window's directory: walked as a tree where the listing descends or sorts by name,
// otherwise by the one-directory run, whose timing points the run over paths does not offer.
RunEnd ReadDirectory(PathsWindow& window, FileSystem& file_system, const RunOptions& options) {
  if (options.listing.descend || options.listing.sort_by_name) {
    return RunTree(window, file_system, options);
  }
  ParseTimingPoints untimed;
  return RunParseCommand(window, file_system, untimed, options.reading.threads, options.failures,
                         options.reading.rule);
}

}  // namespace

PathsRunEnd RunPaths(PathsWindow& window, FileSystem& file_system, PathSource& source,
                     ParseTimingPoints& timing, const RunOptions& options) {
  const bool joined = source.Joined();
  timing.StartParseTiming();
  bool complete = true;
  for (std::string path;;) {
    if (window.RunAbandoned()) {
      complete = false;
      break;
    }
    const PathSource::Step step = source.Next(path);
    if (step == PathSource::Step::kFailed) {
      return PathsRunEnd::kSourceFailed;
    }
    if (step == PathSource::Step::kEnd) {
      break;
    }
    if (file_system.IsNonDirectory(path)) {
      ReadFileOperand(window, file_system, path, options);
      continue;
    }
    window.ReadDirectory(path, joined);
    const RunEnd end = ReadDirectory(window, file_system, options);
    if (end == RunEnd::kAbandoned) {
      complete = false;
      break;
    }
    if (end == RunEnd::kListingFailed && options.failures != FileFailures::kReportAndGoOn) {
      break;
    }
  }
  window.RecordsOver(complete);
  if (!complete) {
    return PathsRunEnd::kAbandoned;
  }
  timing.ShowParseTime();
  return PathsRunEnd::kDone;
}

}  // namespace htmltitles
