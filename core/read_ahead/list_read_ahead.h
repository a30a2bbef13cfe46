// The paths of a run over paths and what each is, in their order, whoever reads them: the
// caller alone, or workers that tell file from directory and read the files' titles ahead of
// it, as soon as each path has come. Either way the caller meets exactly what reading each
// path in turn shows.
//
// A path is read as a file where it opens as one; where it does not, it is a file that cannot
// be read if something there is not a directory, and otherwise a directory (or nothing at all),
// which the caller runs in its place. What is held ahead is bounded as a tree's walk bounds it:
// paths held (in number and bytes), files read ahead, and the bytes of long titles, with the
// same policy for a long title line (tree_walk.h). Threads start once enough paths are held,
// or once the first files say that the rest take longer than starting threads costs. The
// first file that cannot be read stops every further claim unless failures go on. Whatever a
// worker cannot do (a title that does not fit, memory or descriptors that run out) is left to
// the caller, which does it as it would alone; where they run out for the caller, the workers
// let go of all they hold and it tries again.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "core/listing/listed_files.h"
#include "core/platform/file_system.h"
#include "core/read_ahead/slow_reads.h"
#include "core/read_ahead/worker_pool.h"
#include "core/run/run_options.h"

namespace htmltitles {

class ListReadAhead {
 public:
  // A path as the caller meets it.
  struct Entry {
    std::string path;
    // Nothing there but a directory, or nothing at all: the caller runs it as a directory.
    bool directory = false;
    // Otherwise what reading it as a file gave, its title line read to its end.
    FileOutcome outcome;
  };

  // The most paths held ahead of the caller, and the most bytes they hold, however many
  // workers read them.
  static constexpr std::size_t kMostPathsPerWorker = 256;
  static constexpr std::size_t kMostPathBytesAhead = std::size_t{1} << 20;

  // Reads with the threads options.reading.threads allows; no thread starts before the
  // paths held have shown that there is work for it.
  ListReadAhead(FileSystem& file_system, const RunOptions& options);
  // Workers that are still busy end on their own after the file they read; none enters the
  // file system any more once this returns, since the file system may end with the run.
  ~ListReadAhead();
  ListReadAhead(const ListReadAhead&) = delete;
  ListReadAhead& operator=(const ListReadAhead&) = delete;

  // Whether another path may be added: one at a time where no worker can ever start.
  bool HasRoom() const;
  // Whether a path added has yet to be taken.
  bool Holds() const { return added_ != taken_; }
  // Adds the next path, where there is room; workers may read it from now on.
  void Add(const std::string& path);
  // The oldest path added and not yet taken, waiting for it, or read here; Holds() first.
  Entry Next();
  // Every path added was taken, and none will be added any more: workers end with the run.
  void Over() { over_ = true; }

  // The threads that read ahead of the caller, started so far.
  std::size_t Workers() const { return workers_.Count(); }

  struct Shared;

 private:
  // Starts the first workers once the paths held or the time the first files took say that
  // they pay.
  void StartWorkersIfTheyPay();
  // Reads the path here, the same way; again once the workers let go where memory or
  // descriptors ran out.
  void ReadHere(Entry& entry);
  // No worker can ever start: one thread reads, one path at a time.
  bool NoWorkers() const { return workers_.Full() && workers_.Count() == 0; }

  const std::shared_ptr<Shared> shared_;
  WorkerPool workers_;
  unsigned first_workers_;
  std::size_t files_for_first_;
  SlowReads slow_;
  std::size_t added_ = 0;
  std::size_t taken_ = 0;
  std::size_t path_bytes_ = 0;
  // When the caller took the first path.
  std::chrono::steady_clock::time_point since_;
  bool workers_considered_ = false;
  bool workers_let_go_ = false;
  bool over_ = false;
};

}  // namespace htmltitles
