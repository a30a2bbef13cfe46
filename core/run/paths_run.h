// A run over paths that come one at a time, as a command line's operands or a list of paths
// give them. A path that is not a directory is read as a file whatever its name, the one
// entry of a run of its own; a directory is read by the one-directory run, or walked as a
// tree where the listing descends or sorts by name. With FileFailures::kReportAndGoOn, a file
// given by its path that cannot be read, or a directory that cannot be listed, is reported
// and the run goes on with the next path. The whole run is timed as one. With more than one
// thread, workers tell file from directory and read the files ahead of the caller as the
// paths come (a TreeWalk over them), with the same outcome; a directory is met in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/platform/file_system.h"
#include "core/run/parse_command.h"
#include "core/run/run_options.h"
#include "core/run/tree_run.h"
#include "core/text.h"

namespace htmltitles {

// Where the paths of a run come from.
class PathSource {
 public:
  // kWouldWait only from TryNext.
  enum class Step { kPath, kEnd, kFailed, kWouldWait };

  virtual ~PathSource() = default;
  // Takes the next path into path; after anything but kPath the source gives nothing more.
  virtual Step Next(std::string& path) = 0;
  // The same, or kWouldWait where taking the next path would wait for it, as for a pipe's
  // writer: the run asks so while it holds paths still to read. Next, unless overridden.
  virtual Step TryNext(std::string& path) { return Next(path); }
  // Whether a record's path is the path given joined with the file's path below it: not for
  // the current directory read because no path was given.
  virtual bool Joined() const = 0;
  // Whether the path it gave stands for the program's standard input. Never, unless
  // overridden.
  virtual bool IsStandardInput(const std::string& path) const {
    static_cast<void>(path);
    return false;
  }
};

// The window of a run over paths: each directory's run is a tree's run in it.
class PathsWindow : public TreeWindow {
 public:
  // The directory that the next run reads, as the source gave it (DirectoryText() from then
  // on), and whether its records' paths start with it.
  virtual void ReadDirectory(std::string_view directory, bool joined) = 0;
  // A file given by its path, read as one entry: its title, or nothing without one, and
  // where the title begins, as for ShowListedFile.
  virtual void ShowFileOperand(std::string_view path, const std::optional<Text>& title,
                               const TitlePlace& place) = 0;
  // Told once no record follows, before the time is shown: complete unless the window
  // abandoned the run. Nothing, unless overridden.
  virtual void RecordsOver(bool complete) { static_cast<void>(complete); }
};

// How a run over paths that no exception left ended. Whether a file or a directory failed on
// the way, in a run that went on, the window was told.
enum class PathsRunEnd {
  kDone,
  kAbandoned,
  // The source could not give its next path; the run ends there, without its time.
  kSourceFailed,
};

// Reads each path of the source in turn, until the source ends, the window abandons the run
// (checked before each path), a directory cannot be listed and failures end the run, or an
// exception leaves it (a file that cannot be read, unless failures go on). timing starts
// before the first path and shows its time once the records are over, unless the run was
// abandoned or the source failed. The paths that have come are taken ahead while there is
// room (TryNext); the source is waited for (Next) only once every path it gave has been
// shown, so that a record never waits for the paths after it.
PathsRunEnd RunPaths(PathsWindow& window, FileSystem& file_system, PathSource& source,
                     ParseTimingPoints& timing, const RunOptions& options);

}  // namespace htmltitles
