/*
 * Gives each archive a thread that fills its queue, while ShowFirst empties the queue of the front
 * archive. The thread waits while its queue holds too many bytes, and ShowFirst while the queue is
 * empty and the reading is not over. Each archive has its own lock, but archives_ has none, so
 * Start, ShowFirst and the destructor belong to one calling thread. ShowFirst needs an archive in
 * the queue, which Start does not leave there when it reads in place.
 */
#include "core/run/archives_ahead.h"

#include <new>
#include <utility>

#include "core/read_ahead/thread_counts.h"

namespace htmltitles {

struct ArchivesAhead::Archive {
  Text path;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<ArchiveItem> items;
  // The sum of BytesOf over items, changed only under lock together with them.
  std::size_t bytes = 0;
  bool over = false;
  bool stopping = false;
  // Anything but a failure of the archive's, which ends the run wherever the reading was.
  std::exception_ptr fault;
  std::thread thread;
};

namespace {

// Counts sizes, not capacities, so an item weighs the same when queued and when taken out, and an
// empty queue is back at exactly 0.
std::size_t BytesOf(const ArchiveItem& item) {
  const ArchiveRecord& record = item.record;
  return sizeof(ArchiveItem) + record.uri.size() + record.record_id.size() + record.date.size() +
         (record.title ? record.title->size() : 0);
}

}  // namespace

ArchivesAhead::ArchivesAhead(FileSystem& file_system, const RunOptions& options)
    : file_system_(file_system), options_(options) {}

ArchivesAhead::~ArchivesAhead() {
  // All threads are told to stop before the first join, so they wind down side by side. This also
  // ends the thread of an archive that ShowFirst left early.
  for (const std::unique_ptr<Archive>& archive : archives_) {
    {
      const std::lock_guard<std::mutex> hold(archive->lock);
      archive->stopping = true;
    }
    archive->changed.notify_all();
  }
  for (const std::unique_ptr<Archive>& archive : archives_) {
    archive->thread.join();
  }
}

std::size_t ArchivesAhead::Most() {
  if (!most_) {
    const unsigned first = FirstReadThreads(options_.reading.threads);
    // With 0 instead of 1, HasRoom stays false and Start reads in place.
    most_ = first > 1 ? first : 0;
  }
  return *most_;
}

bool ArchivesAhead::Start(PathsWindow& window, const Text& path) {
  if (Most() == 0) {
    return RunArchiveAt(window, file_system_, path, options_, true);
  }
  auto archive = std::make_unique<Archive>();
  archive->path = path;
  Archive& started = *archive;
  archives_.push_back(std::move(archive));
  try {
    started.thread = std::thread([this, &started] { Read(started); });
  } catch (...) {
    // An entry without a running thread must not stay, since the destructor joins every one.
    archives_.pop_back();
    throw;
  }
  return true;
}

void ArchivesAhead::Read(Archive& archive) {
  try {
    file_system_.StartReaderThread();
    ReadArchiveItemsAt(file_system_, archive.path, options_, [&archive](ArchiveItem& item) {
      const std::size_t bytes = BytesOf(item);
      std::unique_lock<std::mutex> hold(archive.lock);
      archive.changed.wait(hold, [&] {
        // An empty queue takes an item of any size, or one above the bound would wait forever.
        // With 1.5 MiB queued, an item of 0.6 MiB waits.
        return archive.stopping || archive.bytes == 0 || archive.bytes + bytes <= kMostBytesAhead;
      });
      if (archive.stopping) {
        return false;
      }
      archive.items.push_back(std::move(item));
      archive.bytes += bytes;
      hold.unlock();
      archive.changed.notify_all();
      return true;
    });
  } catch (...) {
    const std::lock_guard<std::mutex> hold(archive.lock);
    archive.fault = std::current_exception();
  }
  {
    const std::lock_guard<std::mutex> hold(archive.lock);
    archive.over = true;
  }
  archive.changed.notify_all();
}

bool ArchivesAhead::ShowFirst(PathsWindow& window) {
  Archive& archive = *archives_.front();
  window.ReadArchive(archive.path, true);
  for (;;) {
    if (window.RunAbandoned()) {
      return false;
    }
    ArchiveItem item;
    {
      std::unique_lock<std::mutex> hold(archive.lock);
      archive.changed.wait(hold, [&] { return !archive.items.empty() || archive.over; });
      // Items come before the fault, so records read ahead of it are still shown.
      if (archive.items.empty()) {
        if (archive.fault) {
          std::rethrow_exception(archive.fault);
        }
        break;
      }
      item = std::move(archive.items.front());
      archive.items.pop_front();
      archive.bytes -= BytesOf(item);
    }
    archive.changed.notify_all();
    // Shown outside the lock, so the archive's thread can go on queueing meanwhile.
    ShowArchiveItem(window, item, options_.failures);
  }
  archive.thread.join();
  archives_.pop_front();
  window.ArchiveRead();
  return true;
}

}  // namespace htmltitles
