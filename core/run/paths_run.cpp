#include "core/run/paths_run.h"

#include <optional>

#include "core/failures/exceptions.h"
#include "core/listing/listed_files.h"
#include "core/read_ahead/tree_walk.h"
#include "core/run/archive_run.h"
#include "core/run/archives_ahead.h"

namespace htmltitles {
namespace {

// A file given by its path is shown as the one entry of a run of its own.
void ShowFileOperand(PathsWindow& window, FileSystem& file_system, TreeWalk::Path& entry,
                     const RunOptions& options) {
  try {
    const TitlePlace place = entry.outcome.place;
    window.ShowFileOperand(
        entry.path, TitleOfOutcome(std::move(entry.outcome), entry.path, file_system), place);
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
                         options.reading.rule, options.listing.excluded.get());
}

bool IsArchive(const TreeWalk::Path& entry) {
  return !entry.directory && entry.outcome.kind == FileOutcome::Kind::kArchive;
}

// A file or an archive given by its path, read ahead before it is known to be one: left out,
// it is neither shown nor reported.
bool LeftOut(const RunOptions& options, const TreeWalk::Path& entry) {
  return !entry.directory && options.listing.excluded &&
         options.listing.excluded->ExcludesGiven(entry.path);
}

enum class EntryEnd { kGoOn, kAbandoned, kRunFailed };

// Shows what one path gave: a file's title, an archive's records (read ahead where it may
// be), or a directory's run.
EntryEnd ShowEntry(PathsWindow& window, FileSystem& file_system, TreeWalk::Path& entry,
                   const RunOptions& options, bool joined, ArchivesAhead& archives) {
  if (LeftOut(options, entry)) {
    return EntryEnd::kGoOn;
  }
  if (IsArchive(entry)) {
    return archives.Start(window, entry.path) ? EntryEnd::kGoOn : EntryEnd::kAbandoned;
  }
  if (!entry.directory) {
    ShowFileOperand(window, file_system, entry, options);
    return EntryEnd::kGoOn;
  }
  window.ReadDirectory(entry.path, joined);
  const RunEnd end = ReadDirectory(window, file_system, options);
  if (end == RunEnd::kAbandoned) {
    return EntryEnd::kAbandoned;
  }
  if (end == RunEnd::kListingFailed && options.failures != FileFailures::kReportAndGoOn) {
    return EntryEnd::kRunFailed;
  }
  return EntryEnd::kGoOn;
}

}  // namespace

PathsRunEnd RunPaths(PathsWindow& window, FileSystem& file_system, PathSource& source,
                     ParseTimingPoints& timing, const RunOptions& options) {
  const bool joined = source.Joined();
  timing.StartParseTiming();
  TreeWalk ahead(file_system, options, TreeWalk::ByPaths{});
  ArchivesAhead archives(file_system, options);
  // An entry taken while archives were read ahead that is not an archive: it waits for them.
  std::optional<TreeWalk::Path> pending;
  bool complete = true;
  bool source_open = true;
  bool source_failed = false;
  // Standard input is read by the caller, once every path before it has been shown.
  bool standard_input_next = false;
  for (std::string path;;) {
    if (window.RunAbandoned()) {
      complete = false;
      break;
    }
    // The paths that have come are taken while there is room for them; the source is waited
    // for only once every path taken has been shown, so that no record waits for the list.
    while (source_open && !standard_input_next && ahead.HasRoomForPath()) {
      const PathSource::Step step = ahead.HoldsPaths() ? source.TryNext(path) : source.Next(path);
      if (step == PathSource::Step::kWouldWait) {
        break;
      }
      if (step != PathSource::Step::kPath) {
        source_open = false;
        source_failed = step == PathSource::Step::kFailed;
        break;
      }
      if (source.IsStandardInput(path)) {
        standard_input_next = true;
        break;
      }
      ahead.AddPath(path);
    }
    // While archives are read ahead, the archives that follow start too, as long as there is
    // room; the first one's records are shown meanwhile.
    if (!archives.Empty()) {
      if (!pending && archives.HasRoom() && ahead.HoldsPaths()) {
        TreeWalk::Path entry = ahead.NextPath();
        if (!IsArchive(entry)) {
          pending = std::move(entry);
        } else if (!LeftOut(options, entry)) {
          archives.Start(window, entry.path);
        }
        continue;
      }
      if (!archives.ShowFirst(window)) {
        complete = false;
        break;
      }
      continue;
    }
    if (!pending && !ahead.HoldsPaths()) {
      if (standard_input_next) {
        standard_input_next = false;
        if (!RunStandardInput(window, file_system, options)) {
          complete = false;
          break;
        }
        continue;
      }
      if (source_failed) {
        return PathsRunEnd::kSourceFailed;
      }
      ahead.PathsOver();
      break;
    }
    TreeWalk::Path entry = pending ? std::move(*pending) : ahead.NextPath();
    pending.reset();
    const EntryEnd end = ShowEntry(window, file_system, entry, options, joined, archives);
    if (end == EntryEnd::kAbandoned) {
      complete = false;
      break;
    }
    if (end == EntryEnd::kRunFailed) {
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
