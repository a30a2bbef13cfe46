// The directories of a tree's run and their files' outcomes, in the walk's order (a
// directory's files, then its subdirectories, each the same way, depth first), whoever lists
// and reads them: the caller alone, or workers that list directories and read files ahead of
// it anywhere in the tree. Either way the caller meets exactly what walking alone shows.
//
// What is held ahead is bounded: directories listed and files read ahead of the caller, and
// the bytes of long titles. A title line past kMostTitleLineAhead goes on on its worker in
// steps of that many bytes, each counted among the bytes held ahead once there is room, and
// at once to its end when the caller waits for that very file: the file is read once, and
// the caller never waits for room. Threads start at once for a directory of the threads'
// files_for_first files or more, or for several directories still to list, and otherwise
// once the first files say that the rest take longer than starting threads costs. The first
// file that cannot be read stops every further claim: the files before it that a worker has
// yet to read the caller reads, which costs little at the run's end and needs no order
// across directories. A directory is opened by one thread and closed by that thread once no
// one needs it any more, since a worker's descriptors are in a table of its own; other
// threads open it anew for themselves. A worker that the system leaves in the caller's table
// lists nothing ahead and keeps no descriptor between its pieces of work. Whatever a worker
// cannot do (a directory it cannot list, a title that does not fit, memory or descriptors
// that run out) is left to the caller, which does it as it would alone; where they run out
// for the caller, the workers let go of all they hold and it tries again. Knows nothing of
// windows or exceptions.
//
// One directory listed by its masks is the walk's one directory, listed on the caller's
// thread: workers read the names listed so far while the listing goes on, and the caller
// takes their outcomes once it has succeeded.
//
// A list of paths is a walk's top too, whose files are the paths the caller adds as they
// come: workers claim them once added, each opened by its path as a file unless it is a
// directory, and the caller takes their outcomes as it goes, in order, while it adds more. A
// path is read as a file where it opens as one; where it does not, it is a file that cannot
// be read if something there is not a directory, and otherwise a directory (or nothing at
// all), which the caller runs in its place. The paths held ahead are bounded in number and
// bytes, the rest as for any directory.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "core/listing/file_listing.h"
#include "core/listing/file_masks.h"
#include "core/listing/listed_files.h"
#include "core/listing/tree_listing.h"
#include "core/platform/file_system.h"
#include "core/read_ahead/worker_pool.h"
#include "core/run/run_options.h"
#include "core/text.h"

namespace htmltitles {

class TreeWalk {
 public:
  // A directory as the caller meets it.
  struct Directory {
    enum class Kind { kListed, kCannotList, kLoop };
    Kind kind = Kind::kListed;
    // Its path below the top: empty for the top itself, otherwise ending in "/".
    Text below;
    // With kCannotList, the system's code of the step that failed; 0 when it gave none.
    int error = 0;
    // With kListed: its files to read, named with the top's prefix and below.
    std::shared_ptr<const ListedFiles> files;
  };

  // The most outcomes one directory holds ahead of the caller: a directory of more files
  // reuses their room as the caller takes them. A listing still going on holds up to the
  // threads' files_while_listing, which wait there for its end.
  static constexpr std::size_t kMostOutcomesAhead = 4096;

  // The top directory alone, listed as one directory is listed by its masks (BuildFileList
  // with every attribute, no subdirectory; one that lists no entry at all cannot be listed);
  // progress, where given, is told of the names listed so far after the workers are; the
  // names that excluded, where given, leaves out are not listed.
  struct ByMasks {
    std::span<FileMaskMatcher> masks;
    ListingProgress* progress = nullptr;
    const ExcludedPaths* excluded = nullptr;
  };

  // A walk from top, the directory text as typed, with the threads options.reading.threads allows;
  // no thread starts before the walk has shown that there is work for it. With by_masks,
  // the walk's one directory is top listed by them, and its listing options do not
  // matter.
  TreeWalk(FileSystem& file_system, const Text& top, const RunOptions& options,
           std::optional<ByMasks> by_masks = std::nullopt);

  // A path of a list as the caller meets it.
  struct Path {
    Text path;
    // Nothing there but a directory, or nothing at all: the caller runs it as a directory.
    bool directory = false;
    // Otherwise what reading it as a file gave, its title line read to its end.
    FileOutcome outcome;
  };
  // The most paths held ahead of the caller, per worker that may read them, and the most
  // bytes they hold.
  static constexpr std::size_t kMostPathsPerWorker = 256;
  static constexpr std::size_t kMostPathBytesAhead = std::size_t{1} << 20;

  // A walk over a list of paths that the caller adds (AddPath) and takes (NextPath) as they
  // come, with the threads options.reading.threads allows; no thread starts before the paths
  // held have shown that there is work for it.
  struct ByPaths {};
  TreeWalk(FileSystem& file_system, const RunOptions& options, ByPaths);
  // Workers that are still busy end on their own after what they do; none enters the file
  // system any more once this returns, since the file system may end with the run.
  ~TreeWalk();
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  // The next directory, listed or found unlistable, waiting for it; false once the walk is
  // over. Every file of the directory before, taken or not, is let go.
  bool NextDirectory(Directory& next);
  // The outcome of the current directory's next file, in order, waiting for it; a file's
  // title line is read to its end. Once for each file at most.
  FileOutcome NextFile();

  // A walk over a list: whether another path may be added, one at a time where no worker can
  // ever start.
  bool HasRoomForPath() const;
  // Whether a path added has yet to be taken.
  bool HoldsPaths() const { return paths_added_ != next_file_; }
  // Adds the next path, where there is room; workers may read it from now on.
  void AddPath(const Text& path);
  // The oldest path added and not yet taken, waiting for it, or read here; HoldsPaths() first.
  Path NextPath();
  // Every path added was taken, and none will be added any more: workers end with the walk.
  void PathsOver();

  // The threads that list and read ahead of the caller, started so far.
  std::size_t Workers() const { return workers_.Count(); }

  struct Shared;
  struct Reader;

 private:
  // Lets go of the caller's current directory.
  void FinishDirectory();
  // Starts the first workers at once where the walk has found enough to do: a directory of
  // the threads' files_for_first files or more, or several directories still to list.
  void StartWorkersIfWorthIt();
  // Otherwise, before the current directory's file index: once the files read so far say
  // that the rest take longer than starting threads costs.
  void StartWorkersIfTheyPay(std::size_t index);
  void StartWorkers();
  // More workers while files come slowly from a device, once the first were considered.
  void GrowIfSlow();
  // Lists the current directory on the caller's thread, again once the workers let go where
  // memory or descriptors ran out.
  void ListHere();
  // The same by the masks, once: a listing that fails is the run's outcome.
  void ListByMasks();
  // The listing by masks holds count names so far: workers may start, and read them.
  void ListedSoFar(const std::shared_ptr<ListedFiles>& files, std::size_t count);
  // No worker can ever start: one thread reads.
  bool NoWorkers() const { return workers_.Full() && workers_.Count() == 0; }
  // The outcome of the current directory's file index, waiting for it, or read here; with
  // directory set where it is a listed path to run as a directory.
  FileOutcome TakeFile(std::size_t index, bool& directory);
  // Reads the current directory's file index on the caller's thread, the same way; once.
  FileOutcome ReadHere(std::size_t index, bool& directory);
  FileOutcome ReadHereOnce(std::size_t index, bool& directory);
  // A walk over a list: starts the first workers once the paths held, or the time the first
  // took, say that they pay.
  void StartPathWorkersIfTheyPay();
  // Tells the workers of every path added so far.
  void TellPaths();
  // What workers hold may be what ran out, memory or descriptors: once, they let go of all of
  // it, and the caller tries again and goes on alone, where only what that runs out of ends
  // the run. False where there was nothing to let go of.
  bool LetWorkersGo();

  const std::optional<ByMasks> by_masks_;
  const std::shared_ptr<Shared> shared_;
  std::unique_ptr<Reader> caller_;
  WorkerPool workers_;
  // Only the first count: what it allows is worked out when the workers start.
  ReadThreads first_threads_;
  std::size_t files_for_first_;
  std::size_t files_while_listing_;
  // When the caller took the current directory's first file.
  std::chrono::steady_clock::time_point directory_since_;
  bool workers_considered_ = false;
  bool workers_let_go_ = false;
  bool directory_open_ = false;
  bool walk_over_ = false;
  std::size_t next_file_ = 0;
  // A walk over a list: the paths added, those told to the workers, the most held, and the
  // bytes of those held.
  std::size_t paths_added_ = 0;
  std::size_t paths_told_ = 0;
  std::size_t most_paths_ = 0;
  std::size_t path_bytes_ = 0;
};

}  // namespace htmltitles
