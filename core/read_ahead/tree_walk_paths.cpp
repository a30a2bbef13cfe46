// The walk over a list of paths: its top, whose files the caller adds as they come, and what
// reads them by their paths. All else is the walk's, as for any directory.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>

#include "core/archive/archive_reader.h"
#include "core/read_ahead/first_bytes_file.h"
#include "core/read_ahead/read_ahead_bounds.h"
#include "core/read_ahead/tree_walk.h"
#include "core/read_ahead/tree_walk_state.h"
#include "core/read_ahead/worker_pool.h"

namespace htmltitles {
namespace {

// The slots and paths of a list are made in segments of this many as the paths come.
constexpr std::size_t kPathsPerSegment = 256;

}  // namespace

std::unique_ptr<OpenedFile> OpenListedPath(FileSystem& file_system, const Text& path,
                                           FileOutcome& outcome, bool& directory) noexcept {
  outcome = FileOutcome();
  directory = false;
  try {
    std::unique_ptr<OpenedFile> file =
        file_system.OpenFileUnlessDirectory(path, directory, outcome.error);
    if (!file && !directory) {
      outcome.kind = FileOutcome::Kind::kOpenFailed;
    }
    return file;
  } catch (const std::bad_alloc&) {
    outcome.kind = FileOutcome::Kind::kOutOfMemory;
    return nullptr;
  }
}

FileOutcome ScanListedPath(std::unique_ptr<OpenedFile> file, TitleRule rule,
                           std::size_t most_held_bytes) noexcept {
  FileOutcome outcome;
  try {
    auto first = std::make_unique<FirstBytesFile>(std::move(file));
    if (!first->ReadFirst(
            static_cast<std::size_t>(std::min<std::uint64_t>(first->Size(), kArchiveSniffBytes)),
            outcome.error)) {
      outcome.kind = FileOutcome::ReadFailure(outcome.error);
    } else if (StartsLikeArchive(first->First())) {
      outcome.kind = FileOutcome::Kind::kArchive;
    } else {
      outcome = ScanFile(std::move(first), rule, most_held_bytes);
    }
  } catch (const std::bad_alloc&) {
    outcome.kind = FileOutcome::Kind::kOutOfMemory;
  }
  return outcome;
}

FileOutcome ReadListedPath(FileSystem& file_system, const Text& path, TitleRule rule,
                           std::size_t most_held_bytes, bool& directory) noexcept {
  FileOutcome outcome;
  std::unique_ptr<OpenedFile> file = OpenListedPath(file_system, path, outcome, directory);
  if (file) {
    outcome = ScanListedPath(std::move(file), rule, most_held_bytes);
  }
  return outcome;
}

bool TreeWalk::Shared::ReadPath(Reader& me, const Text& path, FileOutcome& outcome,
                                bool& directory) noexcept {
  // The file system belongs to the caller, which may end it with the run: with the end's
  // store to ending and its look at reopening, both in one total order, either the end waits
  // for this worker, or this worker sees the end. Reading an opened file needs it no more.
  reopening.fetch_add(1);
  if (ending.load()) {
    reopening.fetch_sub(1, std::memory_order_release);
    return false;
  }
  if (!me.started) {
    me.shares_callers_table = !file_system.StartReaderThread();
    me.started = true;
  }
  std::unique_ptr<OpenedFile> file = OpenListedPath(file_system, path, outcome, directory);
  reopening.fetch_sub(1, std::memory_order_release);
  if (file) {
    outcome = ScanListedPath(std::move(file), options.reading.rule, kMostTitleLineAhead);
  }
  return true;
}

TreeWalk::TreeWalk(FileSystem& file_system, const RunOptions& options, ByPaths)
    : TreeWalk(file_system, Text(), options) {
  most_paths_ =
      NoWorkers() ? 1 : shared_->most_files_ahead / kFilesAheadPerWorker * kMostPathsPerWorker;
  Shared& shared = *shared_;
  TreeNode& top = shared.nodes.front();
  top.listed_paths = true;
  top.state = TreeNode::State::kListed;
  top.listing_goes_on = true;
  top.settled.store(true, std::memory_order_relaxed);
  top.paths.Reserve(kPathsPerSegment, most_paths_);
  if (!shared.caller_alone) {
    top.slots.Reserve(kPathsPerSegment, most_paths_);
  }
  shared.pending = 0;
  shared.callers_node.store(&top);
  directory_open_ = true;
}

bool TreeWalk::HasRoomForPath() const {
  const std::size_t held = paths_added_ - next_file_;
  return held < most_paths_ && (held == 0 || path_bytes_ < kMostPathBytesAhead);
}

void TreeWalk::AddPath(const Text& path) {
  Shared& shared = *shared_;
  TreeNode& top = shared.nodes.front();
  const std::size_t count = std::min(paths_added_ + 1, most_paths_);
  top.paths.MakeUpTo(count);
  if (!shared.caller_alone) {
    top.slots.MakeUpTo(count);
  }
  top.paths[paths_added_] = path;
  path_bytes_ += path.size();
  ++paths_added_;
  // Paths come in bursts, a block of the list at a time: they are told to the workers a claim
  // at a time, since each telling takes the walk's lock and wakes them, and at once only
  // where the caller is about to reach the last path told.
  if (workers_.Count() > 0 &&
      (paths_added_ - paths_told_ >= kBatch || paths_told_ < next_file_ + kBatch)) {
    TellPaths();
  }
}

void TreeWalk::TellPaths() {
  Shared& shared = *shared_;
  const std::lock_guard lock(shared.mutex);
  shared.nodes.front().claim_end = paths_added_;
  paths_told_ = paths_added_;
  shared.Announce();
}

TreeWalk::Path TreeWalk::NextPath() {
  StartPathWorkersIfTheyPay();
  GrowIfSlow();
  TreeNode& top = shared_->nodes.front();
  if (paths_told_ != paths_added_ && paths_told_ < next_file_ + kBatch && workers_.Count() > 0) {
    TellPaths();
  }
  const std::size_t index = next_file_++;
  Path next;
  next.outcome = TakeFile(index, next.directory);
  // Taken: no worker reads it any more, and its room is the caller's for a later path.
  next.path = std::move(top.paths[index]);
  top.paths[index] = Text();
  path_bytes_ -= next.path.size();
  return next;
}

void TreeWalk::StartPathWorkersIfTheyPay() {
  if (workers_considered_ || NoWorkers()) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const std::size_t taken = next_file_;
  const std::size_t held = paths_added_ - taken;
  if (taken == 0) {
    directory_since_ = now;
  }
  if (held >= std::max<std::size_t>(files_for_first_, 2) ||
      (taken > 0 && ThreadsPay(now - directory_since_, taken, held))) {
    StartWorkers();
  }
}

void TreeWalk::PathsOver() {
  Shared& shared = *shared_;
  {
    const std::lock_guard lock(shared.mutex);
    shared.nodes.front().listing_goes_on = false;
    shared.Announce();
  }
  walk_over_ = true;
}

}  // namespace htmltitles
