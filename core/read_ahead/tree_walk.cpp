#include "core/read_ahead/tree_walk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <list>
#include <mutex>
#include <new>
#include <thread>

#include "core/listing/file_listing.h"
#include "core/read_ahead/read_ahead_bounds.h"
#include "core/read_ahead/slow_reads.h"
#include "core/read_ahead/thread_counts.h"
#include "core/read_ahead/tree_walk_state.h"
#include "core/read_ahead/worker_pool.h"

namespace htmltitles {

const DirectorySearch* TreeWalk::Reader::SearchOf(const std::shared_ptr<Handle>& handle,
                                                  Shared& shared, int& error) noexcept {
  if (handle->owner == id) {
    return handle->search;
  }
  if (reopened_handle == handle) {
    return reopened.get();
  }
  reopened.reset();
  reopened_handle.reset();
  reopened = Reopen(*handle, shared, error);
  if (!reopened) {
    return nullptr;
  }
  reopened_handle = handle;
  return reopened.get();
}

std::unique_ptr<DirectorySearch> TreeWalk::Reader::Reopen(const Handle& handle, Shared& shared,
                                                          int& error) noexcept {
  // The search belongs to another thread, which at the walk's end closes it at once: with the
  // end's store to ending and its look at reopening, both in one total order, either that
  // thread waits for this one, or this one sees the end.
  shared.reopening.fetch_add(1);
  std::unique_ptr<DirectorySearch> search;
  if (shared.ending.load()) {
    error = ECANCELED;
  } else {
    try {
      if (!started) {
        shares_callers_table = !handle.search->StartReaderThread();
        started = true;
      }
      search = handle.search->ReopenOnThisThread(error);
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
  }
  shared.reopening.fetch_sub(1, std::memory_order_release);
  return search;
}

bool TreeWalk::Shared::FindWork(Claim& claim, bool& bounded, bool may_list) {
  bounded = false;
  if (claims_stopped.load(std::memory_order_relaxed)) {
    return false;
  }
  constexpr std::size_t kScan = 256;
  bool at_front = true;
  std::size_t looked = 0;
  std::size_t open_seen = 0;
  for (auto at = first_open; at != nodes.end() && looked < kScan; ++at, ++looked) {
    const bool near = open_seen < kNearestNodes;
    bool closed = true;
    if (at->state == TreeNode::State::kPending
            ? ClaimListing(at, near, may_list, claim, bounded, closed)
            : (at->state == TreeNode::State::kListed || at->listing_goes_on) &&
                  ClaimFiles(at, near, claim, bounded, closed)) {
      return true;
    }
    // Nodes closed at the front are passed; one being listed opens again once listed.
    if (closed && at_front) {
      at->passed = true;
      first_open = std::next(at);
    } else {
      at_front = false;
    }
    if (!closed) {
      ++open_seen;
    }
  }
  return false;
}

bool TreeWalk::Shared::ClaimListing(NodeList::iterator at, bool near, bool may_list, Claim& claim,
                                    bool& bounded, bool& closed) {
  TreeNode& node = *at;
  closed = node.callers_only;
  if (closed || !may_list) {
    // Left to the caller, or to another worker.
    return false;
  }
  if (!near && (listed_ahead >= kMostDirectoriesAhead || names_ahead >= kMostNamesAhead)) {
    bounded = true;
    return false;
  }
  node.state = TreeNode::State::kListing;
  ++listed_ahead;
  ++being_listed;
  --pending;
  claim = {at, true};
  return true;
}

bool TreeWalk::Shared::ClaimFiles(NodeList::iterator at, bool near, Claim& claim, bool& bounded,
                                  bool& closed) {
  TreeNode& node = *at;
  const std::size_t count = node.claim_end;
  std::size_t first = node.claimed.load(std::memory_order_relaxed);
  closed = first >= count && !node.listing_goes_on;
  // The caller claims its next file without the lock: a claim that lost to it tries again
  // from where the caller left off, since nothing would wake this worker for the rest.
  while (first < count) {
    const std::size_t take = FilesToClaim(node, near, first);
    if (take == 0) {
      bounded = true;
      return false;
    }
    if (node.claimed.compare_exchange_strong(first, first + take)) {
      files_ahead.fetch_add(take, std::memory_order_relaxed);
      claim = {at, false, first, first + take};
      return true;
    }
  }
  closed = !node.listing_goes_on;
  return false;
}

std::size_t TreeWalk::Shared::FilesToClaim(const TreeNode& node, bool near,
                                           std::size_t first) const {
  const std::size_t ahead = files_ahead.load(std::memory_order_relaxed);
  const std::size_t room = near ? kBatch : ahead < most_files_ahead ? most_files_ahead - ahead : 0;
  // A listing's slots may be more than are held ahead once the caller takes outcomes.
  const std::size_t window_end =
      node.taken.load(std::memory_order_acquire) + std::min(node.slots.Made(), kMostSlots);
  const std::size_t in_ring = node.listing_goes_on ? node.claim_end - first
                              : window_end > first ? window_end - first
                                                   : 0;
  // Near the caller, a claim is no longer than its distance from the caller's file: the
  // caller would wait for files that a worker reads after a slow one while others are idle.
  std::size_t size = claim_size.load(std::memory_order_relaxed);
  if (callers_node.load(std::memory_order_relaxed) == &node) {
    const std::size_t taken = node.taken.load(std::memory_order_relaxed);
    size = std::min(size, first > taken ? std::max<std::size_t>((first - taken) / 4, 1) : 1);
  }
  return std::min({size, node.claim_end - first, in_ring, room});
}

bool TreeWalk::Shared::MoreWork(const Claim& claim) const {
  return pending > 0 || (!claim.list && claim.end < claim.node->claim_end);
}

bool TreeWalk::Shared::AwaitNews(std::uint64_t seen) const {
  // Work comes in small pieces, often only microseconds apart: a worker that slept for each
  // would spend more on being woken than on the work.
  constexpr auto kLookFor = std::chrono::microseconds(50);
  const auto until = std::chrono::steady_clock::now() + kLookFor;
  for (int look = 1;; ++look) {
    if (news.load(std::memory_order_acquire) != seen) {
      return true;
    }
    if (look % 64 == 0) {
      if (std::chrono::steady_clock::now() >= until) {
        return false;
      }
      std::this_thread::yield();
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

void TreeWalk::Shared::Publish(Slot& slot, unsigned char state) {
  slot.state.store(state, std::memory_order_seq_cst);
  if (caller_waits_for.load(std::memory_order_seq_cst) == &slot) {
    const std::lock_guard lock(mutex);
    caller.notify_one();
  }
}

void TreeWalk::Shared::List(Reader& me, NodeList::iterator at, Claim* first_files) {
  Listing listing = ListDirectory(me, *at);
  Settle(me, at, listing, first_files);
}

Listing TreeWalk::Shared::ListDirectory(Reader& me, const TreeNode& node) noexcept {
  Listing listing;
  try {
    std::unique_ptr<DirectorySearch> search = OpenNode(me, node, listing.error);
    if (!search) {
      return listing;
    }
    DirectoryIdentity identity;
    if (options.listing.follow_links) {
      identity = search->Identity();
      listing.loop = node.through_link && IsBelow(node.ancestors, identity);
      if (listing.loop) {
        return listing;
      }
    }
    listing.files = std::make_shared<ListedFiles>();
    listing.files->prefix = top + node.below;
    listing.files->rule = options.reading.rule;
    listing.files->archives_by_name = options.listing.descend;
    std::vector<Subdirectory> subdirectories;
    if (ListTreeDirectory(*search, options.listing, node.below, *listing.files, subdirectories,
                          listing.error)) {
      Keep(me, node, std::move(search), subdirectories, identity, listing);
      listing.listed = true;
    }
  } catch (const std::bad_alloc&) {
    listing = Listing();
    listing.error = ENOMEM;
  }
  return listing;
}

std::unique_ptr<DirectorySearch> TreeWalk::Shared::OpenNode(Reader& me, const TreeNode& node,
                                                            int& error) {
  if (!node.parent) {
    return file_system.OpenSearch(top, options.listing.descend, error);
  }
  const DirectorySearch* parent = me.SearchOf(node.parent, *this, error);
  // A worker in the caller's descriptor table lists nothing ahead: the directory would keep
  // one of the caller's descriptors until the caller is past it.
  if (parent == nullptr || me.shares_callers_table) {
    return nullptr;
  }
  return parent->OpenSubdirectory(node.name, node.through_link, error);
}

void TreeWalk::Shared::Keep(Reader& me, const TreeNode& node,
                            std::unique_ptr<DirectorySearch> search,
                            std::vector<Subdirectory>& subdirectories,
                            const DirectoryIdentity& identity, Listing& listing) {
  const std::size_t ring = caller_alone ? 0 : std::min(listing.files->Count(), kMostSlots);
  listing.slots.Reserve(ring, ring);
  listing.slots.MakeUpTo(ring);
  listing.handle =
      std::make_shared<Handle>(me.id, search.get(), 1 + static_cast<int>(subdirectories.size()));
  const auto here = options.listing.follow_links
                        ? std::make_shared<const Ancestor>(Ancestor{identity, node.ancestors})
                        : nullptr;
  for (Subdirectory& subdirectory : subdirectories) {
    TreeNode& child = listing.children.emplace_back();
    child.parent = listing.handle;
    child.below = node.below + subdirectory.first + "/";
    child.name = std::move(subdirectory.first);
    child.through_link = subdirectory.second;
    child.ancestors = here;
  }
  // Last, since nothing after it may fail: the search stays open here until no one uses it.
  me.owned.push_back({std::move(search), listing.handle});
}

void TreeWalk::Shared::Settle(Reader& me, NodeList::iterator at, Listing& listing,
                              Claim* first_files) {
  TreeNode& node = *at;
  const std::lock_guard lock(mutex);
  if (!listing.listed && !listing.loop && me.id != kCallerId) {
    GiveBackToCaller(node);
    return;
  }
  --being_listed;
  Release(node.parent);
  node.parent.reset();
  if (listing.listed) {
    TakeListed(at, listing);
  } else {
    node.state = listing.loop ? TreeNode::State::kLoop : TreeNode::State::kCannotList;
    node.error = listing.error;
    node.listing_goes_on = false;
    node.claim_end = 0;
  }
  if (listing.listed && first_files != nullptr && node.Count() > 0) {
    const std::size_t take = std::min(node.Count(), 2 * claim_size.load(std::memory_order_relaxed));
    node.claimed.store(take, std::memory_order_relaxed);
    files_ahead.fetch_add(take, std::memory_order_relaxed);
    *first_files = {at, false, 0, take};
  }
  node.settled.store(true, std::memory_order_release);
  if (caller_waits) {
    caller.notify_one();
  }
  Announce();
}

void TreeWalk::Shared::GiveBackToCaller(TreeNode& node) {
  // What failed here the caller meets as it would alone.
  node.state = TreeNode::State::kPending;
  node.callers_only = true;
  ++pending;
  --listed_ahead;
  --being_listed;
  if (caller_waits) {
    caller.notify_one();
  }
}

void TreeWalk::Shared::TakeListed(NodeList::iterator at, Listing& listing) {
  TreeNode& node = *at;
  names_ahead += listing.files->Count();
  if (node.listing_goes_on) {
    // Its slots are there already, and all that workers may have claimed of them.
    node.listing_goes_on = false;
    try {
      node.slots.MakeUpTo(std::min(listing.files->Count(), kMostSlots));
    } catch (const std::bad_alloc&) {
      // Fewer outcomes are held ahead at once.
    }
  } else {
    node.files = std::move(listing.files);
    node.handle = std::move(listing.handle);
    node.slots = std::move(listing.slots);
  }
  node.claim_end = node.Count();
  node.state = TreeNode::State::kListed;
  pending += listing.children.size();
  nodes.splice(std::next(at), listing.children);
  if (node.passed) {
    OpenAgainAt(at);
  }
}

void TreeWalk::Shared::Announce() {
  news.fetch_add(1, std::memory_order_release);
  if (idle > 0) {
    // One more worker at a time: each that finds work wakes the next while there is more.
    work.notify_one();
  }
}

void TreeWalk::Shared::OpenAgainAt(NodeList::iterator at) {
  // Nodes before first_open are the ones passed, and only they; at is one of them.
  for (auto clear = at; clear != first_open; ++clear) {
    clear->passed = false;
  }
  first_open = at;
}

void TreeWalk::Shared::Read(Reader& me, const Claim& claim) {
  TreeNode& node = *claim.node;
  int error = 0;
  // A list's paths are opened by their paths, not in a directory.
  const DirectorySearch* search =
      node.listed_paths ? nullptr : me.SearchOf(node.handle, *this, error);
  const auto start = std::chrono::steady_clock::now();
  bool long_title = false;
  for (std::size_t index = claim.first; index < claim.end; ++index) {
    Slot& slot = node.SlotOf(index);
    FileOutcome outcome;
    bool directory = false;
    const bool kept = (search != nullptr || node.listed_paths) &&
                      !claims_stopped.load(std::memory_order_relaxed) &&
                      ReadOne(me, search, node, index, outcome, directory);
    if (!long_title && outcome.HeldBytes() > kUncountedTitle) {
      long_title = true;
      claim_size.store(1, std::memory_order_relaxed);
    }
    if (!kept || directory) {
      Publish(slot, kept ? Slot::kDirectory : Slot::kLeft);
      continue;
    }
    if (outcome.Fails() && options.failures == FileFailures::kEndTheRun) {
      // The run ends at this file or before: nothing further is worth reading ahead.
      claims_stopped.store(true, std::memory_order_relaxed);
    }
    slot.outcome = std::move(outcome);
    Publish(slot, Slot::kReady);
  }
  if (!long_title) {
    AdjustClaimSize(std::chrono::steady_clock::now() - start, claim.end - claim.first);
  }
}

void TreeWalk::Shared::AdjustClaimSize(std::chrono::steady_clock::duration took,
                                       std::size_t files) {
  // Over a whole claim, so that a thread that waited for a processor once changes little.
  const std::size_t size = claim_size.load(std::memory_order_relaxed);
  if (took < SlowReads::kSlowRead * static_cast<std::int64_t>(files)) {
    claim_size.store(std::min(2 * size, kBatch), std::memory_order_relaxed);
  } else {
    claim_size.store(std::max<std::size_t>(size / 2, 1), std::memory_order_relaxed);
  }
}

bool TreeWalk::Shared::ReadOne(Reader& me, const DirectorySearch* search, TreeNode& node,
                               std::size_t index, FileOutcome& outcome, bool& directory) {
  const auto start = std::chrono::steady_clock::now();
  if (search != nullptr) {
    outcome = node.files->ReadIn(*search, index, kMostTitleLineAhead);
  } else if (!ReadPath(me, node.paths[index], outcome, directory)) {
    return false;
  }
  // Only reading counts: a worker that waits for room below is no sign of a slow disk.
  if (me.slow.FromDevice(std::chrono::steady_clock::now() - start)) {
    slow_files.fetch_add(1, std::memory_order_relaxed);
  }
  if (directory) {
    return true;
  }
  std::size_t reserved = 0;
  // A longer title line goes on once there is room for more of it, or at once to its end
  // when the caller waits for this very file.
  while (outcome.kind == FileOutcome::Kind::kTitleTooLong && outcome.rest) {
    const Room room = WaitForRoom(node, index, kMostTitleLineAhead);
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
  return Hold(node, index, outcome, reserved);
}

TreeWalk::Shared::Room TreeWalk::Shared::WaitForRoom(TreeNode& node, std::size_t index,
                                                     std::size_t bytes) {
  constexpr auto kWaitForRoom = std::chrono::microseconds(100);
  for (;;) {
    if (claims_stopped.load(std::memory_order_relaxed)) {
      return Room::kStopped;
    }
    // The file the caller waits for never waits, so that the caller always gets on.
    const bool callers =
        (callers_node.load() == &node && node.taken.load(std::memory_order_acquire) == index) ||
        caller_waits_for.load() == &node.SlotOf(index);
    if (callers || bytes_ahead.load(std::memory_order_relaxed) + bytes <= kMostBytesAhead) {
      // Workers that pass here together may hold a title each beyond the bound.
      bytes_ahead.fetch_add(bytes, std::memory_order_relaxed);
      return callers ? Room::kCallersFile : Room::kRoom;
    }
    std::this_thread::sleep_for(kWaitForRoom);
  }
}

bool TreeWalk::Shared::Hold(TreeNode& node, std::size_t index, const FileOutcome& outcome,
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
  if (WaitForRoom(node, index, bytes - reserved) == Room::kStopped) {
    LetGoOfBytes(reserved);
    return false;
  }
  return true;
}

void TreeWalk::Shared::Work(Reader& me) noexcept {
  std::unique_lock lock(mutex);
  while (!stopping) {
    Claim claim;
    bool bounded = false;
    if (!FindWork(claim, bounded, !me.shares_callers_table)) {
      if (NothingLeftToClaim() && me.owned.empty()) {
        // The worker ends now rather than with the walk, since no other thread needs what it
        // holds; so do those that sleep.
        if (idle > 0) {
          work.notify_all();
        }
        return;
      }
      AwaitWork(lock, bounded);
      continue;
    }
    if (idle > 0 && MoreWork(claim)) {
      work.notify_one();
    }
    ++busy;
    lock.unlock();
    Do(me, claim);
    me.CloseUnused();
    lock.lock();
    if (--busy == 0 && caller_waits) {
      caller.notify_one();
    }
  }
  lock.unlock();
  End();
}

void TreeWalk::Shared::AwaitWork(std::unique_lock<std::mutex>& lock, bool bounded) {
  if (bounded) {
    wants_room.store(true, std::memory_order_relaxed);
  }
  const std::uint64_t seen = news.load(std::memory_order_relaxed);
  lock.unlock();
  const bool came = AwaitNews(seen);
  lock.lock();
  if (!came && news.load(std::memory_order_relaxed) == seen && !stopping) {
    ++idle;
    work.wait(lock);
    --idle;
  }
}

void TreeWalk::Shared::Do(Reader& me, const Claim& claim) {
  if (!claim.list) {
    Read(me, claim);
    return;
  }
  Claim files;
  List(me, claim.node, &files);
  if (files.end > 0) {
    Read(me, files);
  }
}

void TreeWalk::Shared::End() {
  ending.store(true);
  while (reopening.load() > 0) {
    std::this_thread::yield();
  }
}

void TreeWalk::Shared::DropHeldAhead() {
  std::unique_lock lock(mutex);
  claims_stopped.store(true);
  caller_waits = true;
  caller.wait(lock, [this] { return busy == 0; });
  caller_waits = false;
  for (TreeNode& node : nodes) {
    const std::size_t end = node.settled.load(std::memory_order_acquire)
                                ? node.claimed.load(std::memory_order_relaxed)
                                : 0;
    for (std::size_t index = node.taken.load(std::memory_order_relaxed); index < end; ++index) {
      Slot& slot = node.SlotOf(index);
      if (slot.state.load(std::memory_order_acquire) == Slot::kReady) {
        slot.outcome = FileOutcome();
        slot.state.store(Slot::kLeft, std::memory_order_relaxed);
      }
    }
  }
  bytes_ahead.store(0, std::memory_order_relaxed);
}

TreeWalk::TreeWalk(FileSystem& file_system, const Text& top, const RunOptions& options,
                   std::optional<ByMasks> by_masks)
    : by_masks_(by_masks),
      shared_(std::make_shared<Shared>(file_system, top, options)),
      caller_(std::make_unique<Reader>(kCallerId, file_system.BlocksReadCounter())),
      workers_(ThreadsThatFit(std::max(WorkersFor(options.reading.threads.first),
                                       WorkersFor(options.reading.threads.most))),
               [shared = shared_, blocks = shared_->blocks_read](std::size_t id) {
                 Reader me(static_cast<int>(id), blocks);
                 shared->Work(me);
               }),
      first_threads_(options.reading.threads),
      files_for_first_(options.reading.threads.files_for_first),
      files_while_listing_(options.reading.threads.files_while_listing) {
  shared_->caller_alone = NoWorkers();
  shared_->most_files_ahead = std::max({WorkersFor(options.reading.threads.first),
                                        WorkersFor(options.reading.threads.most), 1u}) *
                              kFilesAheadPerWorker;
}

TreeWalk::~TreeWalk() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->claims_stopped.store(true);
    shared_->news.fetch_add(1);
    shared_->work.notify_all();
  }
  shared_->End();
  if (walk_over_) {
    workers_.JoinAll();
  } else {
    // Each ends on its own after what it does; the outcome does not wait for it.
    workers_.DetachAll();
  }
}

void TreeWalk::StartWorkersIfWorthIt() {
  if (workers_considered_ || NoWorkers()) {
    return;
  }
  Shared& shared = *shared_;
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.nodes.front().Count() < std::max<std::size_t>(files_for_first_, 2) &&
        shared.pending < kDirectoriesForWorkers) {
      return;
    }
  }
  StartWorkers();
}

void TreeWalk::StartWorkersIfTheyPay(std::size_t index) {
  const auto now = std::chrono::steady_clock::now();
  if (index == 0) {
    directory_since_ = now;
    return;
  }
  if (ThreadsPay(now - directory_since_, index, shared_->nodes.front().Count() - index)) {
    StartWorkers();
  }
}

void TreeWalk::StartWorkers() {
  workers_considered_ = true;
  const TreeNode& current = shared_->nodes.front();
  // Workers reach a directory through a way to open it anew on their own thread.
  int error = 0;
  if (!current.listed_paths &&
      (!current.handle || !current.handle->search->ReopenOnThisThread(error))) {
    workers_.LowerMost(0);
    return;
  }
  workers_.StartUpTo(WorkersFor(FirstReadThreads(first_threads_)));
}

void TreeWalk::GrowIfSlow() {
  if (workers_considered_ && !shared_->claims_stopped.load(std::memory_order_relaxed)) {
    workers_.GrowIfSlow(shared_->slow_files);
  }
}

void TreeWalk::FinishDirectory() {
  Shared& shared = *shared_;
  {
    const std::lock_guard lock(shared.mutex);
    TreeNode& node = shared.nodes.front();
    Release(node.handle);
    --shared.listed_ahead;
    shared.names_ahead -= node.Count();
    if (shared.first_open == shared.nodes.begin()) {
      ++shared.first_open;
    }
    shared.callers_node.store(nullptr);
    shared.nodes.pop_front();
    if (shared.wants_room.load(std::memory_order_relaxed)) {
      shared.wants_room.store(false, std::memory_order_relaxed);
      shared.Announce();
    }
  }
  caller_->CloseUnused();
  directory_open_ = false;
}

bool TreeWalk::NextDirectory(Directory& next) {
  Shared& shared = *shared_;
  if (directory_open_) {
    FinishDirectory();
  }
  if (shared.nodes.empty()) {
    walk_over_ = true;
    return false;
  }
  directory_open_ = true;
  next_file_ = 0;
  TreeNode& node = shared.nodes.front();
  if (shared.ClaimForCaller(node)) {
    ListHere();
  } else {
    shared.AwaitListing(node);
    // A worker could not list it; the caller does.
    if (shared.ClaimForCaller(node)) {
      ListHere();
    }
  }
  next.below = node.below;
  next.error = node.error;
  next.files = node.files;
  next.kind = node.state == TreeNode::State::kListed ? Directory::Kind::kListed
              : node.state == TreeNode::State::kLoop ? Directory::Kind::kLoop
                                                     : Directory::Kind::kCannotList;
  if (next.kind == Directory::Kind::kListed) {
    shared.callers_node.store(&node);
    StartWorkersIfWorthIt();
  }
  return true;
}

bool TreeWalk::Shared::ClaimForCaller(TreeNode& node) {
  const std::lock_guard lock(mutex);
  if (node.state != TreeNode::State::kPending) {
    return false;
  }
  node.state = TreeNode::State::kListing;
  ++listed_ahead;
  ++being_listed;
  --pending;
  return true;
}

void TreeWalk::Shared::AwaitSlot(const Slot& slot) {
  for (int look = 0;
       look < kLooksBeforeSleeping && slot.state.load(std::memory_order_acquire) == Slot::kFree;
       ++look) {
    std::this_thread::yield();
  }
  if (slot.state.load(std::memory_order_acquire) != Slot::kFree) {
    return;
  }
  std::unique_lock lock(mutex);
  caller_waits_for.store(&slot, std::memory_order_seq_cst);
  caller.wait(lock, [&slot] { return slot.state.load(std::memory_order_seq_cst) != Slot::kFree; });
  caller_waits_for.store(nullptr, std::memory_order_relaxed);
}

void TreeWalk::Shared::GiveRoom() {
  // A worker that waits for room is woken once there is room for many files: every wake
  // costs a system call.
  if (wants_room.load(std::memory_order_relaxed) &&
      files_ahead.load(std::memory_order_relaxed) < most_files_ahead / 2) {
    const std::lock_guard lock(mutex);
    wants_room.store(false, std::memory_order_relaxed);
    Announce();
  }
}

void TreeWalk::Shared::AwaitListing(const TreeNode& node) {
  for (int look = 0; look < kLooksBeforeSleeping && !node.settled.load(std::memory_order_acquire);
       ++look) {
    std::this_thread::yield();
  }
  std::unique_lock lock(mutex);
  caller_waits = true;
  // Settled, or back to pending where a worker could not list it.
  caller.wait(lock, [&node] {
    return node.settled.load(std::memory_order_acquire) || node.state == TreeNode::State::kPending;
  });
  caller_waits = false;
}

FileOutcome TreeWalk::NextFile() {
  const std::size_t index = next_file_++;
  if (!workers_considered_ && !NoWorkers()) {
    StartWorkersIfTheyPay(index);
  }
  GrowIfSlow();
  bool directory = false;
  return TakeFile(index, directory);
}

FileOutcome TreeWalk::TakeFile(std::size_t index, bool& directory) {
  Shared& shared = *shared_;
  TreeNode& node = shared.nodes.front();
  std::size_t unclaimed = index;
  if (node.claimed.load(std::memory_order_relaxed) <= index &&
      node.claimed.compare_exchange_strong(unclaimed, index + 1)) {
    FileOutcome outcome = ReadHere(index, directory);
    node.taken.store(index + 1, std::memory_order_release);
    return outcome;
  }
  Slot& slot = node.SlotOf(index);
  shared.AwaitSlot(slot);
  const unsigned char state = slot.state.load(std::memory_order_acquire);
  const bool left = state == Slot::kLeft;
  directory = state == Slot::kDirectory;
  FileOutcome outcome = std::move(slot.outcome);
  slot.outcome = FileOutcome();
  slot.state.store(Slot::kFree, std::memory_order_relaxed);
  node.taken.store(index + 1, std::memory_order_release);
  shared.files_ahead.fetch_sub(1, std::memory_order_relaxed);
  if (const std::size_t bytes = outcome.HeldBytes(); !left && bytes > kUncountedTitle) {
    shared.bytes_ahead.fetch_sub(bytes, std::memory_order_relaxed);
  }
  shared.GiveRoom();
  return left ? ReadHere(index, directory) : std::move(outcome);
}

namespace {

// How many times, a millisecond apart, the caller tries again to open a file for which no
// descriptor was left once its own workers let theirs go.
constexpr int kTriesForDescriptors = 50;

}  // namespace

bool TreeWalk::LetWorkersGo() {
  if (workers_.Count() == 0 || workers_let_go_) {
    return false;
  }
  shared_->DropHeldAhead();
  workers_let_go_ = true;
  return true;
}

void TreeWalk::ListHere() {
  Shared& shared = *shared_;
  const auto at = shared.nodes.begin();
  if (by_masks_) {
    ListByMasks();
    return;
  }
  Listing listing = shared.ListDirectory(*caller_, *at);
  if (FileOutcome::RanOutOf(listing.error) && LetWorkersGo()) {
    listing = shared.ListDirectory(*caller_, *at);
  }
  shared.Settle(*caller_, at, listing, nullptr);
}

FileOutcome TreeWalk::ReadHere(std::size_t index, bool& directory) {
  if (NoWorkers()) {
    return ReadHereOnce(index, directory);
  }
  const auto start = std::chrono::steady_clock::now();
  FileOutcome outcome = ReadHereOnce(index, directory);
  if (outcome.OutOfResources() && LetWorkersGo()) {
    outcome = ReadHereOnce(index, directory);
  }
  // The descriptors may be another walk's for a moment, where the threads share one table: a
  // list's workers read on while the caller runs a directory met in the list.
  for (int tries = 0;
       tries < kTriesForDescriptors && outcome.kind == FileOutcome::Kind::kOpenFailed &&
       (outcome.error == EMFILE || outcome.error == ENFILE);
       ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    outcome = ReadHereOnce(index, directory);
  }
  if (caller_->slow.FromDevice(std::chrono::steady_clock::now() - start)) {
    shared_->slow_files.fetch_add(1, std::memory_order_relaxed);
  }
  return outcome;
}

FileOutcome TreeWalk::ReadHereOnce(std::size_t index, bool& directory) {
  TreeNode& node = shared_->nodes.front();
  if (node.listed_paths) {
    return ReadListedPath(shared_->file_system, node.paths[index], shared_->options.reading.rule,
                          kWhole, directory);
  }
  int error = 0;
  const DirectorySearch* search = caller_->SearchOf(node.handle, *shared_, error);
  if (search == nullptr) {
    FileOutcome failed;
    failed.kind =
        error == ENOMEM ? FileOutcome::Kind::kOutOfMemory : FileOutcome::Kind::kOpenFailed;
    failed.error = error;
    return failed;
  }
  return node.files->ReadIn(*search, index, kWhole);
}

void TreeWalk::ListByMasks() {
  Shared& shared = *shared_;
  const auto at = shared.nodes.begin();
  auto files = std::make_shared<ListedFiles>();
  files->prefix = shared.top;
  files->rule = shared.options.reading.rule;
  // The directory is closed here, on the caller's thread, unless it is kept for its files;
  // first no worker may open it anew any more.
  struct CloseUnlessKept {
    ~CloseUnlessKept() {
      if (files.directory.search) {
        shared.End();
        files.directory.search.reset();
      }
    }
    Shared& shared;
    ListedFiles& files;
  } close_unless_kept{shared, *files};
  // The names listed so far go to the workers, then to the listing's own progress.
  class Relay final : public ListingProgress {
   public:
    Relay(TreeWalk& walk, const std::shared_ptr<ListedFiles>& listed)
        : walk_(walk), listed_(listed) {}
    void Listed(std::size_t count) override {
      walk_.ListedSoFar(listed_, count);
      if (walk_.by_masks_->progress != nullptr) {
        walk_.by_masks_->progress->Listed(count);
      }
    }

   private:
    TreeWalk& walk_;
    const std::shared_ptr<ListedFiles>& listed_;
  } relay(*this, files);
  Listing listing;
  if (BuildFileList(shared.top, by_masks_->masks, kAttrAll, files->names, shared.file_system,
                    files->directory, &relay, by_masks_->excluded)) {
    listing.handle = at->handle
                         ? at->handle
                         : std::make_shared<Handle>(kCallerId, files->directory.search.get(), 1);
    if (!at->listing_goes_on) {
      const std::size_t ring = shared.caller_alone ? 0 : std::min(files->Count(), kMostSlots);
      listing.slots.Reserve(ring, ring);
      listing.slots.MakeUpTo(ring);
    }
    // Room first: the search is moved only where nothing can fail any more.
    caller_->owned.reserve(caller_->owned.size() + 1);
    caller_->owned.push_back({std::move(files->directory.search), listing.handle});
    listing.files = std::move(files);
    listing.listed = true;
  } else {
    listing.error = files->directory.error;
  }
  shared.Settle(*caller_, at, listing, nullptr);
}

void TreeWalk::ListedSoFar(const std::shared_ptr<ListedFiles>& files, std::size_t count) {
  if (NoWorkers()) {
    return;
  }
  Shared& shared = *shared_;
  const auto at = shared.nodes.begin();
  TreeNode& node = *at;
  if (!node.listing_goes_on) {
    // Threads start as for a listed directory, counting the names listed so far.
    if (workers_considered_ || count < std::max<std::size_t>(files_for_first_, 2)) {
      return;
    }
    try {
      Slots slots;
      slots.Reserve(kSlotsPerSegment, std::max(files_while_listing_, kMostSlots));
      auto handle = std::make_shared<Handle>(kCallerId, files->directory.search.get(), 1);
      const std::lock_guard lock(shared.mutex);
      node.files = files;
      node.handle = std::move(handle);
      node.slots = std::move(slots);
      node.listing_goes_on = true;
      if (node.passed) {
        shared.OpenAgainAt(at);
      }
    } catch (const std::bad_alloc&) {
      // The workers start once the listing has ended.
      return;
    }
    StartWorkers();
  }
  const std::size_t bound = std::min(count, files_while_listing_);
  if (bound <= node.claim_end || workers_.Count() == 0) {
    return;
  }
  try {
    node.slots.MakeUpTo(bound);
  } catch (const std::bad_alloc&) {
    // Workers read no further while the listing goes on.
  }
  const std::lock_guard lock(shared.mutex);
  node.claim_end = std::min(bound, node.slots.Made());
  shared.Announce();
}

}  // namespace htmltitles
