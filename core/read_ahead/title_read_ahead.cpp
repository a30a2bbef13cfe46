#include "core/read_ahead/title_read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <optional>

namespace htmltitles {
namespace {

// How often a worker whose outcome does not fit among what is held ahead looks again.
constexpr auto kWaitForRoom = std::chrono::microseconds(100);

}  // namespace

// What the caller and the workers share. Workers that end after the caller has gone keep it
// alive, and with it the listed names, until the last of them ends; the listed directory
// itself the caller closes once they no longer use it.
struct TitleReadAhead::Shared {
  // One file's outcome. ready is set, with release order, once the outcome is written. Each
  // on a cache line of its own, so that workers writing neighbours do not slow each other.
  struct alignas(64) Slot {
    std::atomic<bool> ready{false};
    FileOutcome outcome;
  };

  // Set by a worker while it uses the listed directory; each on a line of its own.
  struct alignas(64) WorkerFlag {
    std::atomic<bool> using_directory{false};
  };

  // Slots are made in segments of this many, or of the whole window where that is fewer.
  static constexpr std::size_t kSlotsPerSegment = 1024;

  Shared(std::shared_ptr<const ListedFiles> listed_files, std::size_t files_ahead,
         std::size_t most_slots, std::size_t workers, bool stop_at_failure, ThreadBlockCount blocks,
         bool listing_goes_on)
      : files(std::move(listed_files)),
        blocks_read(blocks),
        stops_at_failure(stop_at_failure),
        window(files_ahead),
        most_slots_while_listing(most_slots),
        segment_size(std::min(kSlotsPerSegment, files_ahead)),
        segments(std::make_unique<std::unique_ptr<Slot[]>[]>(
            (std::max(most_slots, files_ahead) + segment_size - 1) / segment_size)),
        flags(std::make_unique<WorkerFlag[]>(std::max<std::size_t>(workers, 1))),
        listed(files->Count()),
        listing_ended(!listing_goes_on) {
    MakeSlots(window);
    room_until.store(window);
  }

  // The loop of the worker-th worker.
  void Work(std::size_t worker);
  // Whether file index is listed, waiting while the listing goes on; false once the listing
  // ended before it or the caller has stopped the workers.
  bool WaitUntilListed(std::size_t index);
  // Tells the workers waiting for names of a change of listed or listing_ended.
  void WakeThoseWaitingForNames();
  // The caller's: makes the slots for the first count files at least, in whole segments.
  void MakeSlots(std::size_t count);
  // The caller's: lets workers write the outcomes of the files before until, which have
  // their slots, and wakes those that wait for it.
  void LetWorkersUpTo(std::size_t until);
  Slot& SlotOf(std::size_t index) {
    const std::size_t at = index % slots_made.load(std::memory_order_relaxed);
    return segments[at / segment_size][at % segment_size];
  }
  // Runs use, which needs the listed directory, unless the caller has stopped the workers,
  // after which it may let go of the directory at any time; false then.
  template <typename Use>
  bool UseDirectory(std::size_t worker, const Use& use);
  enum class Room { kRoom, kCallersFile, kStopped };
  // Waits until bytes more fit among what is held ahead, or file index is the one the
  // caller waits for, or the caller has stopped the workers.
  Room WaitForRoom(std::size_t index, std::size_t bytes);
  // Reads file index, a title line longer than a worker reads alone only as far as there is
  // room among what is held ahead, which it counts in reserved; counts a slow read.
  FileOutcome ReadAhead(std::size_t worker, std::size_t index, std::size_t& reserved,
                        SlowReads& slow_reads);
  // Makes room for the outcome among what is held ahead, reserved of it already counted,
  // waiting for the caller to take what is there where that is too much; what memory ran
  // out for is left to the caller. False once the caller has stopped the workers.
  bool Hold(std::size_t index, FileOutcome& outcome, std::size_t reserved);

  const std::shared_ptr<const ListedFiles> files;
  const ThreadBlockCount blocks_read;
  const bool stops_at_failure;
  // A ring of outcomes: slot i % slots_made for file i, for the files from taken on.
  // Workers claim files in order and write outcomes only before room_until, at most window
  // files ahead of the caller once the listing holds all its names. While a listing goes on,
  // nothing is taken: the caller makes further slots as names come, up to
  // most_slots_while_listing, each made before the workers are let up to it. Below the slots
  // made, file i's slot is slot i, so that the ring growing leaves every outcome where it is.
  const std::size_t window;
  const std::size_t most_slots_while_listing;
  const std::size_t segment_size;
  const std::unique_ptr<std::unique_ptr<Slot[]>[]> segments;
  std::atomic<std::size_t> slots_made{0};
  const std::unique_ptr<WorkerFlag[]> flags;
  // Each counter that several threads change on a cache line of its own.
  alignas(64) std::atomic<std::size_t> claimed{0};
  alignas(64) std::atomic<std::size_t> taken{0};
  alignas(64) std::atomic<std::size_t> room_until{0};
  alignas(64) std::atomic<std::size_t> slow_files{0};
  // Bytes of the titles and title lines longer than kUncountedTitle held ahead.
  alignas(64) std::atomic<std::size_t> bytes_ahead{0};
  // Read by every worker for every file, written once.
  alignas(64) std::atomic<bool> stopping{false};
  // Sleepers: workers waiting for room in the ring, and the caller waiting for one slot. Each
  // is woken only where someone sleeps: a wake costs a system call.
  std::mutex sleep;
  std::condition_variable room;
  std::condition_variable filled;
  alignas(64) std::atomic<unsigned> waiting_for_room{0};
  alignas(64) std::atomic<const Slot*> caller_waits_for{nullptr};
  // The names workers may read, and whether the listing holds all of them. Set by the
  // caller while it lists; the listing's own count is the caller's.
  alignas(64) std::atomic<std::size_t> listed;
  std::atomic<bool> listing_ended;
  std::condition_variable more_names;
  std::atomic<unsigned> waiting_for_names{0};
  // The first file known to end the run: no worker starts a file after it.
  std::atomic<std::size_t> last_needed{std::numeric_limits<std::size_t>::max()};
};

TitleReadAhead::Shared::Room TitleReadAhead::Shared::WaitForRoom(std::size_t index,
                                                                 std::size_t bytes) {
  for (;;) {
    if (stopping.load()) {
      return Room::kStopped;
    }
    // The file the caller waits for never waits, so that the caller always gets on.
    if (index == taken.load(std::memory_order_acquire)) {
      return Room::kCallersFile;
    }
    if (bytes_ahead.load(std::memory_order_relaxed) + bytes <= kMostBytesAhead) {
      return Room::kRoom;
    }
    std::this_thread::sleep_for(kWaitForRoom);
  }
}

FileOutcome TitleReadAhead::Shared::ReadAhead(std::size_t worker, std::size_t index,
                                              std::size_t& reserved, SlowReads& slow_reads) {
  const auto start = std::chrono::steady_clock::now();
  FileOutcome outcome;
  std::unique_ptr<OpenedFile> file;
  if (!UseDirectory(worker, [&] { file = files->Open(index, outcome); }) || !file) {
    return outcome;
  }
  outcome = files->Scan(std::move(file), kMostTitleLineAhead);
  // Only reading counts: a worker that waits for room below is no sign of a slow disk.
  if (slow_reads.FromDevice(std::chrono::steady_clock::now() - start)) {
    slow_files.fetch_add(1, std::memory_order_relaxed);
  }
  while (outcome.kind == FileOutcome::Kind::kTitleTooLong) {
    // A title line longer than a worker reads alone goes on once there is room for more of
    // it among what is held ahead, or at once when the caller waits for this very file.
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    switch (WaitForRoom(index, kMostTitleLineAhead)) {
      case Room::kStopped:
        return {};
      case Room::kCallersFile:
        break;
      case Room::kRoom:
        bytes_ahead.fetch_add(kMostTitleLineAhead, std::memory_order_relaxed);
        reserved += kMostTitleLineAhead;
        limit = outcome.rest->HeldBytes() + kMostTitleLineAhead;
        break;
    }
    outcome = ListedFiles::Continue(std::move(outcome.rest), limit);
  }
  return outcome;
}

bool TitleReadAhead::Shared::Hold(std::size_t index, FileOutcome& outcome, std::size_t reserved) {
  // An outcome of memory that ran out holds nothing: the caller reads that file itself.
  const std::size_t bytes = outcome.HeldBytes();
  if (bytes <= kUncountedTitle) {
    bytes_ahead.fetch_sub(reserved, std::memory_order_relaxed);
    return !stopping.load();
  }
  if (bytes <= reserved) {
    bytes_ahead.fetch_sub(reserved - bytes, std::memory_order_relaxed);
    return !stopping.load();
  }
  // Workers that pass the wait together may hold a title each beyond the bound.
  if (WaitForRoom(index, bytes - reserved) == Room::kStopped) {
    return false;
  }
  bytes_ahead.fetch_add(bytes - reserved, std::memory_order_relaxed);
  return !stopping.load();
}

template <typename Use>
bool TitleReadAhead::Shared::UseDirectory(std::size_t worker, const Use& use) {
  // With the caller's store to stopping and its look at the flag (Stop), both in one total
  // order: either the caller sees the flag and waits, or the worker sees stopping.
  std::atomic<bool>& flag = flags[worker].using_directory;
  flag.store(true);
  const bool stopped = stopping.load();
  if (!stopped) {
    use();
  }
  flag.store(false, std::memory_order_release);
  return !stopped;
}

bool TitleReadAhead::Shared::WaitUntilListed(std::size_t index) {
  if (index < listed.load(std::memory_order_acquire)) {
    return true;
  }
  // With the caller's store to listed and its look at waiting_for_names, both in one total
  // order: either the caller sees this worker waiting and wakes it, or it sees listed.
  std::unique_lock lock(sleep);
  waiting_for_names.fetch_add(1);
  more_names.wait(lock, [this, index] {
    return index < listed.load() || listing_ended.load() || stopping.load();
  });
  waiting_for_names.fetch_sub(1, std::memory_order_relaxed);
  return index < listed.load() && !stopping.load();
}

void TitleReadAhead::Shared::WakeThoseWaitingForNames() {
  if (waiting_for_names.load() > 0) {
    const std::lock_guard lock(sleep);
    more_names.notify_all();
  }
}

void TitleReadAhead::Shared::MakeSlots(std::size_t count) {
  std::size_t made = slots_made.load(std::memory_order_relaxed);
  for (; made < count; made += segment_size) {
    segments[made / segment_size] = std::make_unique<Slot[]>(segment_size);
    // Published to the workers by the store to room_until that lets them use the slots.
    slots_made.store(made + segment_size, std::memory_order_relaxed);
  }
}

void TitleReadAhead::Shared::LetWorkersUpTo(std::size_t until) {
  room_until.store(until);
  if (waiting_for_room.load() > 0) {
    const std::lock_guard lock(sleep);
    room.notify_all();
  }
}

void TitleReadAhead::Shared::Work(std::size_t worker) {
  if (!UseDirectory(worker, [this] { files->directory.search->StartReaderThread(); })) {
    return;
  }
  SlowReads slow_reads(blocks_read);
  for (;;) {
    const std::size_t index = claimed.fetch_add(1, std::memory_order_relaxed);
    if (!WaitUntilListed(index)) {
      return;
    }
    if (index >= room_until.load(std::memory_order_acquire)) {
      // With the caller's store to room_until and its look at waiting_for_room, both in one
      // total order: either the caller sees this worker waiting and wakes it, or it sees
      // room_until.
      std::unique_lock lock(sleep);
      waiting_for_room.fetch_add(1);
      room.wait(lock, [this, index] { return index < room_until.load(); });
      waiting_for_room.fetch_sub(1, std::memory_order_relaxed);
    }
    if (index > last_needed.load()) {
      return;
    }
    std::size_t reserved = 0;
    FileOutcome outcome = ReadAhead(worker, index, reserved, slow_reads);
    if (stopping.load()) {
      return;
    }
    // What ran out here the caller reads anew: no fault of the file, it ends nothing.
    if (outcome.Fails() && !outcome.OutOfResources() && stops_at_failure) {
      std::size_t last = last_needed.load();
      while (index < last && !last_needed.compare_exchange_weak(last, index)) {
      }
    }
    if (!Hold(index, outcome, reserved)) {
      return;
    }
    Slot& slot = SlotOf(index);
    slot.outcome = std::move(outcome);
    slot.ready.store(true);
    if (caller_waits_for.load() == &slot) {
      const std::lock_guard lock(sleep);
      filled.notify_one();
    }
  }
}

TitleReadAhead::TitleReadAhead(std::shared_ptr<const ListedFiles> files, ReadThreads threads,
                               bool stop_at_failure, ThreadBlockCount blocks_read,
                               bool listing_goes_on)
    : shared_(std::make_shared<Shared>(
          files,
          std::max<std::size_t>(
              {std::min(WorkersFor(threads.first) * kFilesPerWorker, kMostFilesAhead),
               WorkersFor(threads.most), 1}),
          listing_goes_on ? threads.files_while_listing : 0,
          std::max(WorkersFor(threads.first), WorkersFor(threads.most)), stop_at_failure,
          blocks_read, listing_goes_on)),
      callers_reads_(blocks_read),
      workers_(ThreadsThatFit(static_cast<unsigned>(std::min<std::size_t>(
                   std::max(WorkersFor(threads.first), WorkersFor(threads.most)), files->Count()))),
               [shared = shared_](std::size_t worker) { shared->Work(worker); }) {
  const unsigned first = WorkersFor(threads.first);
  if (!listing_goes_on && files->Count() < threads.files_for_first) {
    deferred_ = first;
    return;
  }
  workers_.StartUpTo(first);
}

void TitleReadAhead::StartDeferredIfWorthIt(std::size_t index) {
  const auto now = std::chrono::steady_clock::now();
  if (index == 0) {
    deferred_since_ = now;
    return;
  }
  if (!ThreadsPay(now - deferred_since_, index, shared_->files->Count() - index)) {
    return;
  }
  workers_.StartUpTo(deferred_);
  deferred_ = 0;
}

TitleReadAhead::~TitleReadAhead() {
  const bool all_taken = outcomes_taken_ >= shared_->files->Count();
  Stop();
  if (all_taken) {
    workers_.JoinAll();
  } else {
    workers_.DetachAll();
  }
}

void TitleReadAhead::Stop() {
  Shared& shared = *shared_;
  shared.stopping.store(true);
  // Workers waiting for room wake at a change of room_until; this one lets every file in,
  // and each sees stopping before it would write an outcome.
  shared.room_until.store(std::numeric_limits<std::size_t>::max());
  {
    const std::lock_guard lock(shared.sleep);
    shared.room.notify_all();
    shared.more_names.notify_all();
  }
  // Once no worker opens a file, none will again: the caller may let go of the directory.
  for (std::size_t worker = 0; worker < workers_.Count(); ++worker) {
    while (shared.flags[worker].using_directory.load()) {
      std::this_thread::yield();
    }
  }
}

void TitleReadAhead::Listed(std::size_t count) {
  Shared& shared = *shared_;
  const std::size_t slots = std::min(count, shared.most_slots_while_listing);
  if (slots > shared.room_until.load(std::memory_order_relaxed)) {
    try {
      shared.MakeSlots(slots);
    } catch (const std::bad_alloc&) {
      // The workers wait for the caller to take outcomes instead.
    }
    shared.LetWorkersUpTo(std::min(slots, shared.slots_made.load(std::memory_order_relaxed)));
  }
  shared.listed.store(count);
  shared.WakeThoseWaitingForNames();
}

void TitleReadAhead::ListingEnded() {
  Shared& shared = *shared_;
  shared.listed.store(shared.files->Count());
  shared.listing_ended.store(true);
  shared.WakeThoseWaitingForNames();
}

void TitleReadAhead::StopAndWait() {
  Stop();
  workers_.JoinAll();
  workers_.LowerMost(0);
}

void TitleReadAhead::CountCallersRead(std::chrono::steady_clock::duration took) {
  if (callers_reads_.FromDevice(took)) {
    shared_->slow_files.fetch_add(1, std::memory_order_relaxed);
  }
}

bool TitleReadAhead::Take(std::size_t index, FileOutcome& outcome) {
  if (deferred_ > 0) {
    StartDeferredIfWorthIt(index);
  }
  workers_.GrowIfSlow(shared_->slow_files);
  outcomes_taken_ = index + 1;
  Shared& shared = *shared_;
  const auto release_slot = [&shared, index] {
    shared.taken.store(index + 1);
    // Room is given a batch of files at a time: every wake costs a system call, and any
    // window files in a row pass a batch's end.
    if ((index + 1) % std::max<std::size_t>(1, shared.window / 4) == 0) {
      const std::size_t until = index + 1 + shared.window;
      if (until > shared.room_until.load(std::memory_order_relaxed)) {
        shared.LetWorkersUpTo(until);
      }
    }
  };
  // No worker has claimed it: the caller reads it.
  std::size_t unclaimed = index;
  if (shared.claimed.load(std::memory_order_relaxed) <= index &&
      shared.claimed.compare_exchange_strong(unclaimed, index + 1)) {
    release_slot();
    return false;
  }
  Shared::Slot& slot = shared.SlotOf(index);
  for (int look = 0; look < kLooksBeforeSleeping && !slot.ready.load(std::memory_order_acquire);
       ++look) {
    std::this_thread::yield();
  }
  if (!slot.ready.load(std::memory_order_acquire)) {
    std::unique_lock lock(shared.sleep);
    shared.caller_waits_for.store(&slot);
    shared.filled.wait(lock, [&slot] { return slot.ready.load(); });
    shared.caller_waits_for.store(nullptr, std::memory_order_relaxed);
  }
  outcome = std::move(slot.outcome);
  slot.outcome = FileOutcome();
  slot.ready.store(false, std::memory_order_relaxed);
  if (const std::size_t bytes = outcome.HeldBytes(); bytes > kUncountedTitle) {
    shared.bytes_ahead.fetch_sub(bytes, std::memory_order_relaxed);
  }
  release_slot();
  return !outcome.OutOfResources();
}

}  // namespace htmltitles
