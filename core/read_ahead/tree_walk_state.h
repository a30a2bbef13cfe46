// The state a tree's walk shares among its threads: the directories (nodes) from the
// caller's current one on, the slots their files' outcomes are handed over in, the open
// directories' handles, what each thread keeps for itself, and the constants that bound what
// is held ahead. Used by the walk's own files only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/listing/file_listing.h"
#include "core/listing/listed_files.h"
#include "core/listing/tree_listing.h"
#include "core/read_ahead/slow_reads.h"
#include "core/read_ahead/tree_walk.h"

namespace htmltitles {

// The most files a worker claims at once: few enough that the caller soon gets the first of
// them, many enough that claiming costs little beside reading small files. Claims start at
// one file and double while files are read quickly, and halve while they take long; a file
// that holds a long title brings them back to one: the caller would wait for the files a
// worker reads one after another, and their titles fill what is held ahead.
constexpr std::size_t kBatch = 16;
// Held ahead of the caller: files claimed per worker, directories listed or being listed, and
// the names those hold. Titles are small; names are what a directory listed ahead holds.
constexpr std::size_t kFilesAheadPerWorker = 256;
constexpr std::size_t kMostDirectoriesAhead = 1024;
constexpr std::size_t kMostNamesAhead = 64 * 1024;
// The work nearest to the caller is claimed whatever is held further ahead: otherwise
// directories listed far ahead, while the nearer ones were not yet known, would leave the
// caller to do all that comes before them alone.
constexpr std::size_t kNearestNodes = 8;
constexpr std::size_t kMostSlots = TreeWalk::kMostOutcomesAhead;
// The slots of a listing still going on come in segments of this many.
constexpr std::size_t kSlotsPerSegment = 1024;
// Directories still to list for which workers start at once: starting and ending threads
// costs more than a few directories of a few files take.
constexpr std::size_t kDirectoriesForWorkers = 4;
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

constexpr int kCallerId = -1;

// An open directory where its descriptor is, in the table of the thread that opened it: only
// that thread closes it, once no one uses it any more. Uses: the directory itself until the
// caller has finished it, each subdirectory until it is opened.
struct Handle {
  Handle(int owner_id, const DirectorySearch* owned, int first_uses)
      : uses(first_uses), owner(owner_id), search(owned) {}
  std::atomic<int> uses;
  const int owner;
  // Usable on the owner's thread; from any thread while uses stays above 0.
  const DirectorySearch* const search;
};

inline void Release(const std::shared_ptr<Handle>& handle) {
  if (handle) {
    handle->uses.fetch_sub(1, std::memory_order_release);
  }
}

// One file's outcome: kReady once a worker wrote it (release order), kLeft when the worker
// left the file to the caller, kDirectory when a listed path is a directory (or nothing at
// all), which the caller runs in its place.
struct Slot {
  enum : unsigned char { kFree, kReady, kLeft, kDirectory };
  std::atomic<unsigned char> state{kFree};
  FileOutcome outcome;
};

// A directory's slots: file i's is slot i % the slots made. A listing still going on makes
// more as its names come, before workers may claim the files they are for; until the caller
// takes an outcome, file i's slot is slot i, so that more slots leave every outcome where it
// is. Made by one thread; read by any once a claim (under the walk's lock) tells of them.
// A list's paths are kept the same way, made as they come; while fewer than the most, every
// path held is below the slots made, so that more slots leave each where it is too.
template <typename Item>
class Ring {
 public:
  Ring() = default;
  Ring(Ring&& other) noexcept { *this = std::move(other); }
  Ring& operator=(Ring&& other) noexcept {
    segment_ = other.segment_;
    capacity_ = other.capacity_;
    segments_ = std::move(other.segments_);
    made_.store(other.made_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }

  // Room for at least most slots, in segments of segment.
  void Reserve(std::size_t segment, std::size_t most) {
    segment_ = std::max<std::size_t>(segment, 1);
    const std::size_t segments = (most + segment_ - 1) / segment_;
    segments_ = std::make_unique<std::unique_ptr<Item[]>[]>(segments);
    capacity_ = segments * segment_;
  }
  // Makes segments until count slots are there, as far as reserved; throws std::bad_alloc.
  void MakeUpTo(std::size_t count) {
    for (std::size_t made = Made(); made < count && made < capacity_; made += segment_) {
      segments_[made / segment_] = std::make_unique<Item[]>(segment_);
      made_.store(made + segment_, std::memory_order_relaxed);
    }
  }
  std::size_t Made() const { return made_.load(std::memory_order_relaxed); }
  Item& operator[](std::size_t index) const {
    const std::size_t at = index % Made();
    return segments_[at / segment_][at % segment_];
  }

 private:
  std::size_t segment_ = 1;
  std::size_t capacity_ = 0;
  std::unique_ptr<std::unique_ptr<Item[]>[]> segments_;
  std::atomic<std::size_t> made_{0};
};

using Slots = Ring<Slot>;

// A directory of the walk.
struct TreeNode {
  enum class State { kPending, kListing, kListed, kCannotList, kLoop };

  // Where it is opened from: its parent, or for the top its directory text.
  std::shared_ptr<Handle> parent;
  Text name;
  Text below;
  bool through_link = false;
  std::shared_ptr<const Ancestor> ancestors;

  // Under the walk's lock.
  State state = State::kPending;
  // A worker could not list it: the caller lists it, as it would alone.
  bool callers_only = false;
  // The first node to look at for work has moved past it.
  bool passed = false;

  // Written by its lister before settled is set (release order), then only read.
  std::atomic<bool> settled{false};
  int error = 0;
  std::shared_ptr<ListedFiles> files;
  std::shared_ptr<Handle> handle;
  Slots slots;
  // The top of a walk over a list: its files are the paths the caller adds, each opened by
  // its path, kept in paths (file i's in paths[i] until the caller takes it) and told from a
  // directory as it is read. Its listing goes on until the caller says the list is over.
  bool listed_paths = false;
  Ring<Text> paths;

  // Under the walk's lock: workers claim files below claim_end. While the caller's listing
  // goes on (listing_goes_on), they are the names listed so far that have their slots, and
  // files, handle and slots are set already; the names beyond belong to the caller alone.
  std::size_t claim_end = 0;
  bool listing_goes_on = false;

  // Files claimed by a worker or the caller, and taken by the caller.
  std::atomic<std::size_t> claimed{0};
  std::atomic<std::size_t> taken{0};

  // Once settled; before, only the caller's while its listing goes on.
  std::size_t Count() const { return files ? files->Count() : 0; }
  Slot& SlotOf(std::size_t index) { return slots[index]; }
};

using NodeList = std::list<TreeNode>;

// A listed path opened as a file, with directory set where it is to be run as a directory
// instead; null with the outcome's kind and error set where it cannot be opened.
std::unique_ptr<OpenedFile> OpenListedPath(FileSystem& file_system, const Text& path,
                                           FileOutcome& outcome, bool& directory) noexcept;
// A listed path read as a file, as far as most_held_bytes of its title line, unless it is to
// be run as a directory (directory set, the outcome telling nothing).
// Reads the opened file of a path until its title is settled, as ScanFile does, unless its
// first bytes start a web archive: kArchive then, and the file is let go.
FileOutcome ScanListedPath(std::unique_ptr<OpenedFile> file, TitleRule rule,
                           std::size_t most_held_bytes) noexcept;
FileOutcome ReadListedPath(FileSystem& file_system, const Text& path, TitleRule rule,
                           std::size_t most_held_bytes, bool& directory) noexcept;

// What listing a node gave, settled on the node under the walk's lock.
struct Listing {
  bool listed = false;
  bool loop = false;
  int error = 0;
  std::shared_ptr<ListedFiles> files;
  std::shared_ptr<Handle> handle;
  Slots slots;
  NodeList children;
};

// What a thread that lists and reads keeps for itself.
struct TreeWalk::Reader {
  Reader(int reader_id, ThreadBlockCount blocks_read) : id(reader_id), slow(blocks_read) {}
  // Closes the directories opened here that no one uses any more, and the one opened anew
  // here where it is in the caller's descriptor table: one kept would be one the caller may
  // lack, and the caller, done with its directory, never comes back to it.
  void CloseUnused() {
    std::erase_if(owned, [](const Owned& one) {
      return one.handle->uses.load(std::memory_order_acquire) <= 0;
    });
    if (id == kCallerId || shares_callers_table) {
      reopened.reset();
      reopened_handle.reset();
    }
  }
  // The directory of handle, usable on this thread; null with error set (ENOMEM where memory
  // ran out).
  const DirectorySearch* SearchOf(const std::shared_ptr<Handle>& handle, Shared& shared,
                                  int& error) noexcept;
  // Another thread's directory opened anew on this one, unless the walk ends.
  std::unique_ptr<DirectorySearch> Reopen(const Handle& handle, Shared& shared,
                                          int& error) noexcept;

  struct Owned {
    std::unique_ptr<DirectorySearch> search;
    std::shared_ptr<Handle> handle;
  };

  const int id;
  SlowReads slow;
  std::vector<Owned> owned;
  // Whether the thread was made ready to open files of its own (StartReaderThread), and
  // whether it was left in the caller's descriptor table all the same.
  bool started = id == kCallerId;
  bool shares_callers_table = false;
  // The last directory another thread opened that was opened anew here.
  std::shared_ptr<Handle> reopened_handle;
  std::unique_ptr<DirectorySearch> reopened;
};

struct TreeWalk::Shared {
  Shared(FileSystem& system, const Text& top_text, const RunOptions& walk_options)
      : file_system(system),
        options(walk_options),
        top_text(top_text),
        top(MakeDirectoryPrefix(top_text, system.Syntax())),
        blocks_read(system.BlocksReadCounter()) {
    nodes.emplace_back();
    first_open = nodes.begin();
  }

  // A piece of work: a directory to list, or files of a listed one to read.
  struct Claim {
    NodeList::iterator node;
    bool list = false;
    std::size_t first = 0;
    std::size_t end = 0;
  };

  // The worker's loop. Whatever fails in it is left to the caller: a worker that ended at an
  // exception would leave its claim unsettled and close directories others still reach.
  void Work(Reader& me) noexcept;
  // The next work for a worker, under the lock; false when there is none now, with bounded
  // set where what is held ahead kept it from claiming. Without may_list, no directory.
  bool FindWork(Claim& claim, bool& bounded, bool may_list);
  // FindWork's look at one node, near the caller or not: whether there is a claim in it, and
  // whether the node is closed (nothing left in it for a worker now or later).
  bool ClaimListing(NodeList::iterator at, bool near, bool may_list, Claim& claim, bool& bounded,
                    bool& closed);
  bool ClaimFiles(NodeList::iterator at, bool near, Claim& claim, bool& bounded, bool& closed);
  // How many files from first a worker claims of the node now: none where what is held
  // ahead leaves no room.
  std::size_t FilesToClaim(const TreeNode& node, bool near, std::size_t first) const;
  // Until there may be new work: looks for a while, then sleeps. Called with lock held.
  void AwaitWork(std::unique_lock<std::mutex>& lock, bool bounded);
  // Does the claim, a listing (with the first of its files) or files to read.
  void Do(Reader& me, const Claim& claim);
  // Under the lock, where a worker found no work: none will come any more, since no
  // directory is left to list or being listed and every file has been claimed.
  bool NothingLeftToClaim() const {
    return claims_stopped.load(std::memory_order_relaxed) ||
           (pending == 0 && being_listed == 0 && first_open == nodes.end());
  }
  // Under the lock, once a worker has claimed: whether another would find work too.
  bool MoreWork(const Claim& claim) const;
  // Under the lock: there may be new work; wakes a sleeping worker.
  void Announce();
  // Unlocked for a while: true once there may be new work, false when none came.
  bool AwaitNews(std::uint64_t seen) const;
  // Lists the node, which me has claimed; a worker that cannot leaves it to the caller. A
  // worker claims the first of its files at once, in files: the directory is open here.
  void List(Reader& me, NodeList::iterator node, Claim* files = nullptr);
  // Opens and enumerates the node's directory on me's thread, leaving the node as it is.
  Listing ListDirectory(Reader& me, const TreeNode& node) noexcept;
  // The node's directory, opened on me's thread; null with error set.
  std::unique_ptr<DirectorySearch> OpenNode(Reader& me, const TreeNode& node, int& error);
  // What the walk keeps of the directory listed in search: its outcomes' slots, its handle,
  // its subdirectories as nodes, and the search itself, open on me's thread.
  void Keep(Reader& me, const TreeNode& node, std::unique_ptr<DirectorySearch> search,
            std::vector<Subdirectory>& subdirectories, const DirectoryIdentity& identity,
            Listing& listing);
  // Settles the node with its listing, which me made.
  void Settle(Reader& me, NodeList::iterator node, Listing& listing, Claim* files);
  // Settle's parts, under the lock: a listing a worker could not make goes back to the
  // caller; a listed directory takes its files and its subdirectories into the walk.
  void GiveBackToCaller(TreeNode& node);
  void TakeListed(NodeList::iterator at, Listing& listing);
  // Reads the claimed files on a worker.
  void Read(Reader& me, const Claim& claim);
  // Reads file index into outcome, its title counted among the bytes held ahead; false where
  // the caller is to read the file itself: what it holds does not fit, or memory or
  // descriptors ran out here (where directories listed ahead hold some).
  bool ReadOne(Reader& me, const DirectorySearch* search, TreeNode& node, std::size_t index,
               FileOutcome& outcome, bool& directory);
  // ReadOne's first read of a listed path on a worker, with directory set where it is not
  // read as a file; false, reading nothing, once the walk ends: no worker enters the file
  // system any more then, since it may end with the run.
  bool ReadPath(Reader& me, const Text& path, FileOutcome& outcome, bool& directory) noexcept;
  enum class Room { kRoom, kCallersFile, kStopped };
  // Waits until bytes more fit among the bytes held ahead, and counts them there, or until
  // the caller is at the node's file index, which is then counted beyond the bound; kStopped,
  // counting nothing, once claims stop.
  Room WaitForRoom(TreeNode& node, std::size_t index, std::size_t bytes);
  // Counts the outcome's title among the bytes held ahead, reserved of them counted already;
  // false, counting nothing, where it does not fit.
  bool Hold(TreeNode& node, std::size_t index, const FileOutcome& outcome, std::size_t reserved);
  // No longer counts bytes among those held ahead. Most files count none: then the shared
  // count is left alone, so that workers do not change one counter for every file.
  void LetGoOfBytes(std::size_t bytes) {
    if (bytes > 0) {
      bytes_ahead.fetch_sub(bytes, std::memory_order_relaxed);
    }
  }
  // Doubles the files claimed at once after a claim of files read quickly, or halves them.
  void AdjustClaimSize(std::chrono::steady_clock::duration took, std::size_t files);
  // Hands the slot's outcome to the caller.
  void Publish(Slot& slot, unsigned char state);
  // No worker claims anything any more: waits for those busy, and lets go of every outcome
  // held ahead. A worker in the caller's descriptor table then holds none of it.
  void DropHeldAhead();
  // The walk ends: once this returns, no thread opens anew a directory another one holds, so
  // that each may close its own.
  void End();
  // Makes first_open the node at, which it had passed.
  void OpenAgainAt(NodeList::iterator at);
  // The caller's: claims the node for listing it, where it is still pending.
  bool ClaimForCaller(TreeNode& node);
  // The caller's: waits until the node is settled, or given back to it.
  void AwaitListing(const TreeNode& node);
  // The caller's: waits until the slot holds an outcome, or the file is left to it.
  void AwaitSlot(const Slot& slot);
  // The caller's, once it took an outcome: wakes the workers that wait for room, where there
  // is room for many files.
  void GiveRoom();

  FileSystem& file_system;
  const RunOptions options;
  const Text top_text;
  const Text top;
  const ThreadBlockCount blocks_read;
  std::size_t most_files_ahead = 0;
  // No worker can ever start: the caller takes every file itself, and no directory needs
  // slots for outcomes.
  bool caller_alone = false;

  std::mutex mutex;
  // Workers wait for work; the caller for a listing, or for busy workers to end.
  std::condition_variable work;
  std::condition_variable caller;
  // From the caller's current directory on, in the walk's order.
  NodeList nodes;
  // Nodes before it have nothing for a worker to claim.
  NodeList::iterator first_open;
  std::size_t listed_ahead = 0;
  std::size_t names_ahead = 0;
  std::size_t pending = 1;
  std::size_t being_listed = 0;
  unsigned idle = 0;
  unsigned busy = 0;
  bool stopping = false;
  bool caller_waits = false;

  alignas(64) std::atomic<bool> claims_stopped{false};
  alignas(64) std::atomic<bool> ending{false};
  alignas(64) std::atomic<int> reopening{0};
  alignas(64) std::atomic<const void*> caller_waits_for{nullptr};
  // The directory whose files the caller takes now, null between two.
  alignas(64) std::atomic<const TreeNode*> callers_node{nullptr};
  alignas(64) std::atomic<std::size_t> files_ahead{0};
  alignas(64) std::atomic<std::size_t> bytes_ahead{0};
  alignas(64) std::atomic<std::size_t> slow_files{0};
  // How many files a worker claims at once, up to kBatch.
  alignas(64) std::atomic<std::size_t> claim_size{1};
  // A worker waits because of what is held ahead: the caller wakes one once there is room.
  alignas(64) std::atomic<bool> wants_room{false};
  // Changed, under the lock, wherever there may be new work: a worker that found none looks
  // at it for a while before it sleeps.
  alignas(64) std::atomic<std::uint64_t> news{0};
};

}  // namespace htmltitles
