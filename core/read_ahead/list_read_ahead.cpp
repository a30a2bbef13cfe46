#include "core/read_ahead/list_read_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

#include "core/read_ahead/read_ahead_bounds.h"

namespace htmltitles {
namespace {

// Claims start at one path and double while files are read quickly, up to this many, and
// halve while they take long; a long title brings them back to one (tree_walk.cpp).
constexpr std::size_t kBatch = 16;
// The slots of the paths held are made in segments of this many as the paths come.
constexpr std::size_t kSlotsPerSegment = 256;
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

// One path and, once a worker wrote them (release order), what it is: kReady, or kLeft when
// the worker left it to the caller.
struct Slot {
  enum : unsigned char { kFree, kReady, kLeft };
  std::atomic<unsigned char> state{kFree};
  bool directory = false;
  std::string path;
  FileOutcome outcome;
};

// The path opened as a file, or directory set where it is to be run as a directory; null
// with the outcome's kind and error set where it cannot be opened.
std::unique_ptr<OpenedFile> OpenPath(const std::string& path, FileSystem& file_system,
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

// Reads the path as a file, or tells that it is to be run as a directory (true).
bool ReadPath(const std::string& path, FileSystem& file_system, TitleRule rule,
              std::size_t most_held_bytes, FileOutcome& outcome) noexcept {
  bool directory = false;
  std::unique_ptr<OpenedFile> file = OpenPath(path, file_system, outcome, directory);
  if (file) {
    outcome = ScanFile(std::move(file), rule, most_held_bytes);
  }
  return directory;
}

}  // namespace

struct ListReadAhead::Shared {
  Shared(FileSystem& system, const RunOptions& options, std::size_t most_held)
      : file_system(system),
        rule(options.reading.rule),
        failures(options.failures),
        blocks_read(system.BlocksReadCounter()),
        capacity(most_held),
        segments(std::make_unique<std::unique_ptr<Slot[]>[]>((most_held + kSlotsPerSegment - 1) /
                                                             kSlotsPerSegment)) {}

  Slot& SlotOf(std::size_t index) const {
    const std::size_t at = index % capacity;
    return segments[at / kSlotsPerSegment][at % kSlotsPerSegment];
  }

  // The worker's loop. Whatever fails in it is left to the caller.
  void Work() noexcept;
  // Claims the next paths to read, [first, end); false where there are none now or claims
  // have stopped. A claim counts as busy until its paths are published.
  bool Claim(std::size_t& first, std::size_t& end);
  // Until a path may have come: looks for a while, then sleeps.
  void AwaitWork();
  void Read(SlowReads& slow, std::size_t first, std::size_t end);
  // Reads the path of index into outcome, a title counted among the bytes held ahead; false
  // where the caller is to read it itself.
  bool ReadOne(SlowReads& slow, std::size_t index, Slot& slot, FileOutcome& outcome,
               bool& directory);
  enum class Room { kRoom, kCallersFile, kStopped };
  // As in a tree's walk: waits until bytes more fit among those held ahead, or until the
  // caller is at the path, which is then counted beyond the bound; kStopped once claims stop.
  Room WaitForRoom(std::size_t index, const Slot& slot, std::size_t bytes);
  bool Hold(std::size_t index, const Slot& slot, const FileOutcome& outcome, std::size_t reserved);
  void LetGoOfBytes(std::size_t bytes) {
    if (bytes > 0) {
      bytes_ahead.fetch_sub(bytes, std::memory_order_relaxed);
    }
  }
  void AdjustClaimSize(std::chrono::steady_clock::duration took, std::size_t files);
  void Publish(Slot& slot, unsigned char state);
  // The caller's: waits until the slot holds an outcome, or the path is left to it.
  void AwaitSlot(const Slot& slot);
  // The caller's: no worker claims anything any more; once none is busy, every outcome held
  // ahead is let go of, left to the caller.
  void DropHeldAhead(std::size_t taken_so_far);
  // The caller's: wakes the workers, to claim or to end.
  void Wake(bool all);
  // A worker's way into the file system, which belongs to the caller: false once the run has
  // ended, after which no worker enters it any more.
  bool EnterFileSystem() {
    // With the end's store to ending and its look at in_file_system, both in one total order,
    // either the end waits for this worker, or this worker sees the end.
    in_file_system.fetch_add(1);
    if (ending.load()) {
      LeaveFileSystem();
      return false;
    }
    return true;
  }
  void LeaveFileSystem() { in_file_system.fetch_sub(1, std::memory_order_release); }
  // The caller's, at the run's end: once this returns, no worker is in the file system.
  void End() {
    ending.store(true);
    while (in_file_system.load() > 0) {
      std::this_thread::yield();
    }
  }

  FileSystem& file_system;
  const TitleRule rule;
  const FileFailures failures;
  const ThreadBlockCount blocks_read;
  const std::size_t capacity;
  // Made by the caller before the paths they hold are added.
  const std::unique_ptr<std::unique_ptr<Slot[]>[]> segments;

  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable caller;

  alignas(64) std::atomic<std::size_t> added{0};
  alignas(64) std::atomic<std::size_t> claimed{0};
  alignas(64) std::atomic<std::size_t> taken{0};
  alignas(64) std::atomic<bool> claims_stopped{false};
  std::atomic<bool> stopping{false};
  alignas(64) std::atomic<int> busy{0};
  alignas(64) std::atomic<unsigned> idle{0};
  alignas(64) std::atomic<const Slot*> caller_waits_for{nullptr};
  alignas(64) std::atomic<std::size_t> bytes_ahead{0};
  alignas(64) std::atomic<std::size_t> slow_files{0};
  alignas(64) std::atomic<std::size_t> claim_size{1};
  alignas(64) std::atomic<bool> ending{false};
  alignas(64) std::atomic<int> in_file_system{0};
};

void ListReadAhead::Shared::Work() noexcept {
  if (!EnterFileSystem()) {
    return;
  }
  file_system.StartReaderThread();
  LeaveFileSystem();
  SlowReads slow(blocks_read);
  while (!stopping.load(std::memory_order_relaxed)) {
    std::size_t first = 0;
    std::size_t end = 0;
    if (Claim(first, end)) {
      Read(slow, first, end);
      busy.fetch_sub(1);
      continue;
    }
    if (claims_stopped.load()) {
      return;
    }
    AwaitWork();
  }
}

bool ListReadAhead::Shared::Claim(std::size_t& first, std::size_t& end) {
  // Busy before the look at claims_stopped, both in one total order with the caller's store
  // and look: either the caller waits for this claim, or no claim is made.
  busy.fetch_add(1);
  if (claims_stopped.load()) {
    busy.fetch_sub(1);
    return false;
  }
  first = claimed.load(std::memory_order_relaxed);
  for (;;) {
    const std::size_t count = added.load(std::memory_order_acquire);
    if (first >= count) {
      busy.fetch_sub(1);
      return false;
    }
    // Near the caller, a claim is no longer than its distance from the caller's path.
    const std::size_t at = taken.load(std::memory_order_relaxed);
    const std::size_t size =
        std::min(claim_size.load(std::memory_order_relaxed),
                 first > at ? std::max<std::size_t>((first - at) / 4, 1) : std::size_t{1});
    const std::size_t take = std::min(size, count - first);
    if (claimed.compare_exchange_weak(first, first + take, std::memory_order_acq_rel,
                                      std::memory_order_relaxed)) {
      end = first + take;
      return true;
    }
  }
}

void ListReadAhead::Shared::AwaitWork() {
  // Paths come in bursts, a block of the list at a time: a worker that slept between two
  // would spend more on being woken than on reading.
  constexpr auto kLookFor = std::chrono::microseconds(50);
  const std::size_t seen = added.load(std::memory_order_acquire);
  const auto news = [&] {
    return added.load() != seen || stopping.load() || claims_stopped.load();
  };
  const auto until = std::chrono::steady_clock::now() + kLookFor;
  for (int look = 1;; ++look) {
    if (news()) {
      return;
    }
    if (look % 64 == 0) {
      if (std::chrono::steady_clock::now() >= until) {
        break;
      }
      std::this_thread::yield();
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::unique_lock lock(mutex);
  idle.fetch_add(1);
  work.wait(lock, news);
  idle.fetch_sub(1);
}

void ListReadAhead::Shared::Wake(bool all) {
  if (all || idle.load() > 0) {
    const std::lock_guard lock(mutex);
    if (all) {
      work.notify_all();
    } else {
      work.notify_one();
    }
  }
}

void ListReadAhead::Shared::Read(SlowReads& slow, std::size_t first, std::size_t end) {
  const auto start = std::chrono::steady_clock::now();
  bool long_title = false;
  for (std::size_t index = first; index < end; ++index) {
    Slot& slot = SlotOf(index);
    FileOutcome outcome;
    bool directory = false;
    const bool kept = !claims_stopped.load(std::memory_order_relaxed) &&
                      ReadOne(slow, index, slot, outcome, directory);
    if (!long_title && outcome.HeldBytes() > kUncountedTitle) {
      long_title = true;
      claim_size.store(1, std::memory_order_relaxed);
    }
    if (!kept) {
      Publish(slot, Slot::kLeft);
      continue;
    }
    if (!directory && outcome.Fails() && failures == FileFailures::kEndTheRun) {
      // The run ends at this path or before: nothing further is worth reading ahead.
      claims_stopped.store(true, std::memory_order_relaxed);
    }
    slot.directory = directory;
    slot.outcome = std::move(outcome);
    Publish(slot, Slot::kReady);
  }
  if (!long_title) {
    AdjustClaimSize(std::chrono::steady_clock::now() - start, end - first);
  }
}

bool ListReadAhead::Shared::ReadOne(SlowReads& slow, std::size_t index, Slot& slot,
                                    FileOutcome& outcome, bool& directory) {
  const auto start = std::chrono::steady_clock::now();
  if (!EnterFileSystem()) {
    return false;
  }
  std::unique_ptr<OpenedFile> file = OpenPath(slot.path, file_system, outcome, directory);
  LeaveFileSystem();
  if (file) {
    outcome = ScanFile(std::move(file), rule, kMostTitleLineAhead);
  }
  if (slow.FromDevice(std::chrono::steady_clock::now() - start)) {
    slow_files.fetch_add(1, std::memory_order_relaxed);
  }
  if (directory) {
    return true;
  }
  std::size_t reserved = 0;
  while (outcome.kind == FileOutcome::Kind::kTitleTooLong && outcome.rest) {
    const Room room = WaitForRoom(index, slot, kMostTitleLineAhead);
    if (room == Room::kStopped) {
      LetGoOfBytes(reserved);
      return false;
    }
    reserved += kMostTitleLineAhead;
    const std::size_t limit =
        room == Room::kCallersFile ? kWhole : outcome.rest->HeldBytes() + kMostTitleLineAhead;
    outcome = ListedFiles::Continue(std::move(outcome.rest), limit);
  }
  if (outcome.OutOfResources() || outcome.kind == FileOutcome::Kind::kTitleTooLong) {
    LetGoOfBytes(reserved);
    return false;
  }
  return Hold(index, slot, outcome, reserved);
}

ListReadAhead::Shared::Room ListReadAhead::Shared::WaitForRoom(std::size_t index, const Slot& slot,
                                                               std::size_t bytes) {
  constexpr auto kWaitForRoom = std::chrono::microseconds(100);
  for (;;) {
    if (claims_stopped.load(std::memory_order_relaxed)) {
      return Room::kStopped;
    }
    const bool callers =
        taken.load(std::memory_order_acquire) == index || caller_waits_for.load() == &slot;
    if (callers || bytes_ahead.load(std::memory_order_relaxed) + bytes <= kMostBytesAhead) {
      bytes_ahead.fetch_add(bytes, std::memory_order_relaxed);
      return callers ? Room::kCallersFile : Room::kRoom;
    }
    std::this_thread::sleep_for(kWaitForRoom);
  }
}

bool ListReadAhead::Shared::Hold(std::size_t index, const Slot& slot, const FileOutcome& outcome,
                                 std::size_t reserved) {
  const std::size_t bytes = outcome.HeldBytes();
  if (bytes <= kUncountedTitle) {
    LetGoOfBytes(reserved);
    return true;
  }
  if (bytes <= reserved) {
    LetGoOfBytes(reserved - bytes);
    return true;
  }
  if (WaitForRoom(index, slot, bytes - reserved) == Room::kStopped) {
    LetGoOfBytes(reserved);
    return false;
  }
  return true;
}

void ListReadAhead::Shared::AdjustClaimSize(std::chrono::steady_clock::duration took,
                                            std::size_t files) {
  const std::size_t size = claim_size.load(std::memory_order_relaxed);
  if (took < SlowReads::kSlowRead * static_cast<std::int64_t>(files)) {
    claim_size.store(std::min(2 * size, kBatch), std::memory_order_relaxed);
  } else {
    claim_size.store(std::max<std::size_t>(size / 2, 1), std::memory_order_relaxed);
  }
}

void ListReadAhead::Shared::Publish(Slot& slot, unsigned char state) {
  slot.state.store(state);
  if (caller_waits_for.load() == &slot) {
    const std::lock_guard lock(mutex);
    caller.notify_one();
  }
}

void ListReadAhead::Shared::AwaitSlot(const Slot& slot) {
  for (int look = 0;
       look < kLooksBeforeSleeping && slot.state.load(std::memory_order_acquire) == Slot::kFree;
       ++look) {
    std::this_thread::yield();
  }
  if (slot.state.load(std::memory_order_acquire) != Slot::kFree) {
    return;
  }
  std::unique_lock lock(mutex);
  caller_waits_for.store(&slot);
  caller.wait(lock, [&slot] { return slot.state.load() != Slot::kFree; });
  caller_waits_for.store(nullptr, std::memory_order_relaxed);
}

void ListReadAhead::Shared::DropHeldAhead(std::size_t taken_so_far) {
  claims_stopped.store(true);
  Wake(true);
  while (busy.load() > 0) {
    std::this_thread::yield();
  }
  const std::size_t end = claimed.load(std::memory_order_acquire);
  for (std::size_t index = taken_so_far; index < end; ++index) {
    Slot& slot = SlotOf(index);
    if (slot.state.load(std::memory_order_acquire) == Slot::kReady) {
      slot.outcome = FileOutcome();
      slot.state.store(Slot::kLeft, std::memory_order_relaxed);
    }
  }
  bytes_ahead.store(0, std::memory_order_relaxed);
}

ListReadAhead::ListReadAhead(FileSystem& file_system, const RunOptions& options)
    : shared_(std::make_shared<Shared>(file_system, options,
                                       std::max({WorkersFor(options.reading.threads.first),
                                                 WorkersFor(options.reading.threads.most), 1u}) *
                                           kMostPathsPerWorker)),
      workers_(ThreadsThatFit(std::max(WorkersFor(options.reading.threads.first),
                                       WorkersFor(options.reading.threads.most))),
               [shared = shared_](std::size_t) { shared->Work(); }),
      first_workers_(WorkersFor(options.reading.threads.first)),
      files_for_first_(options.reading.threads.files_for_first),
      slow_(file_system.BlocksReadCounter()) {}

ListReadAhead::~ListReadAhead() {
  shared_->stopping.store(true);
  shared_->claims_stopped.store(true);
  shared_->Wake(true);
  shared_->End();
  if (over_) {
    workers_.JoinAll();
  } else {
    // Each ends on its own after what it does; the outcome does not wait for it.
    workers_.DetachAll();
  }
}

bool ListReadAhead::HasRoom() const {
  const std::size_t held = added_ - taken_;
  if (NoWorkers()) {
    return held == 0;
  }
  return held < shared_->capacity && (held == 0 || path_bytes_ < kMostPathBytesAhead);
}

void ListReadAhead::Add(const std::string& path) {
  Shared& shared = *shared_;
  const std::size_t at = added_ % shared.capacity;
  std::unique_ptr<Slot[]>& segment = shared.segments[at / kSlotsPerSegment];
  if (!segment) {
    segment = std::make_unique<Slot[]>(kSlotsPerSegment);
  }
  Slot& slot = segment[at % kSlotsPerSegment];
  slot.path = path;
  path_bytes_ += path.size();
  ++added_;
  shared.added.store(added_);
  shared.Wake(false);
}

ListReadAhead::Entry ListReadAhead::Next() {
  Shared& shared = *shared_;
  StartWorkersIfTheyPay();
  if (workers_considered_ && !shared.claims_stopped.load(std::memory_order_relaxed)) {
    workers_.GrowIfSlow(shared.slow_files);
  }
  const std::size_t index = taken_;
  Slot& slot = shared.SlotOf(index);
  Entry entry;
  std::size_t unclaimed = index;
  if (shared.claimed.load(std::memory_order_relaxed) <= index &&
      shared.claimed.compare_exchange_strong(unclaimed, index + 1)) {
    entry.path = std::move(slot.path);
    ReadHere(entry);
  } else {
    shared.AwaitSlot(slot);
    const bool left = slot.state.load(std::memory_order_acquire) == Slot::kLeft;
    entry.path = std::move(slot.path);
    entry.directory = slot.directory;
    entry.outcome = std::move(slot.outcome);
    slot.outcome = FileOutcome();
    slot.state.store(Slot::kFree, std::memory_order_relaxed);
    if (left) {
      ReadHere(entry);
    } else if (const std::size_t bytes = entry.outcome.HeldBytes(); bytes > kUncountedTitle) {
      shared.bytes_ahead.fetch_sub(bytes, std::memory_order_relaxed);
    }
  }
  slot.path = std::string();
  path_bytes_ -= entry.path.size();
  ++taken_;
  shared.taken.store(taken_, std::memory_order_release);
  return entry;
}

void ListReadAhead::StartWorkersIfTheyPay() {
  if (workers_considered_ || NoWorkers()) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const std::size_t held = added_ - taken_;
  if (taken_ == 0) {
    since_ = now;
  }
  if (held >= std::max<std::size_t>(files_for_first_, 2) ||
      (taken_ > 0 && ThreadsPay(now - since_, taken_, held))) {
    workers_considered_ = true;
    workers_.StartUpTo(first_workers_);
  }
}

void ListReadAhead::ReadHere(Entry& entry) {
  Shared& shared = *shared_;
  const auto start = std::chrono::steady_clock::now();
  entry.directory = ReadPath(entry.path, shared.file_system, shared.rule, kWhole, entry.outcome);
  if (!entry.directory && entry.outcome.OutOfResources() && workers_.Count() > 0 &&
      !workers_let_go_) {
    // What workers hold may be what ran out: once, they let go of all of it, and the caller
    // tries again and goes on alone.
    workers_let_go_ = true;
    shared.DropHeldAhead(taken_);
    entry.directory = ReadPath(entry.path, shared.file_system, shared.rule, kWhole, entry.outcome);
  }
  if (workers_considered_ && slow_.FromDevice(std::chrono::steady_clock::now() - start)) {
    shared.slow_files.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace htmltitles
