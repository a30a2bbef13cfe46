/*
 * Answers directory listings, file opens and reads from the maps and switches a test has filled
 * in, without touching a disk. OpenSearch looks a directory up and gives a search over its
 * entries; the search opens an entry through the owner's OpenFile, so the same delay, log and
 * lookup apply to it. Searches and opened files refer into the owner's maps and count themselves
 * in and out there. The map elements must therefore stay in place until both counts are back at
 * zero, which WaitUntilLetGo waits for.
 */
#include "tests/support/fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace htmltitles::test {
namespace {

// The blocks each thread read from the scripted device.
thread_local std::uint64_t device_blocks_of_thread = 0;

class FakeSearch final : public DirectorySearch {
 public:
  FakeSearch(FakeFileSystem& owner, std::string directory, const std::vector<FakeEntry>& entries)
      : owner_(owner), directory_(std::move(directory)), entries_(entries) {
    ++owner_.open_searches;
  }
  ~FakeSearch() override { --owner_.open_searches; }

  Step Next(DirectoryEntry& entry, int& error) override {
    // Checked before the end of the list: with two entries and a value of 2, both are given and
    // the third step fails instead of ending. As next_ stays put, a further step fails again.
    if (owner_.fail_after_entries && next_ == *owner_.fail_after_entries) {
      error = owner_.step_error;
      return Step::kFailed;
    }
    if (next_ == entries_.size()) {
      return Step::kNoMoreEntries;
    }
    if (owner_.on_entry) {
      owner_.on_entry(next_);
    }
    entry.name = entries_[next_].name;
    entry.attributes = entries_[next_].attributes;
    entry.regular_file = (entry.attributes & kAttrDirectory) == 0;
    ++next_;
    return Step::kEntry;
  }

  // The entry's path is the directory's text followed by its name.
  std::unique_ptr<OpenedFile> OpenEntry(std::string_view name, bool, int& error) const override {
    // Nothing is put between the two, so the directory text must end with its delimiter: "/site/"
    // and "a.htm" give "/site/a.htm".
    return owner_.OpenFile(directory_ + std::string(name), error);
  }

  // A scripted directory below this one, for a walk that descends; read from any thread.
  std::unique_ptr<DirectorySearch> OpenSubdirectory(std::string_view name, bool,
                                                    int& error) const override {
    // The key in directories needs the closing slash, as "/site/d/" for "d" below "/site/". This
    // lookup bypasses OpenSearch, so searched does not show it.
    const std::string path = directory_ + std::string(name) + "/";
    const auto found = owner_.directories.find(path);
    if (found == owner_.directories.end()) {
      error = owner_.open_error;
      return nullptr;
    }
    return std::make_unique<FakeSearch>(owner_, path, found->second);
  }

  // The same directory for another thread, as a worker reading ahead opens it.
  std::unique_ptr<DirectorySearch> ReopenOnThisThread(int&) const override {
    // The new search starts at the first entry again, wherever this one stands.
    return std::make_unique<FakeSearch>(owner_, directory_, entries_);
  }

 private:
  FakeFileSystem& owner_;
  std::string directory_;
  const std::vector<FakeEntry>& entries_;
  std::size_t next_ = 0;
};

class FakeOpenedFile final : public OpenedFile {
 public:
  FakeOpenedFile(FakeFileSystem& owner, std::string path, const FakeFile& file)
      : owner_(owner), path_(std::move(path)), file_(file) {
    const std::lock_guard lock(owner_.mutex);
    owner_.most_open_files = std::max(owner_.most_open_files, ++owner_.open_files);
  }
  ~FakeOpenedFile() override {
    const std::lock_guard lock(owner_.mutex);
    --owner_.open_files;
  }

  std::uint64_t Size() const override { return file_.size.value_or(file_.bytes.size()); }

  std::size_t Read(char* buffer, std::size_t count, int& error) override {
    // Runs without the mutex, so a callback that blocks does not hold up other opens, and before
    // the memory check, so it also sees a read that throws.
    if (first_read_ && owner_.on_read) {
      owner_.on_read(path_);
    }
    first_read_ = false;
    if (file_.out_of_memory || (file_.out_of_memory_except_on &&
                                *file_.out_of_memory_except_on != std::this_thread::get_id())) {
      throw std::bad_alloc();
    }
    std::size_t end = file_.stops_after.value_or(file_.bytes.size());
    end = std::min(end, file_.bytes.size());
    // Bytes before the end are delivered first: with 10 bytes, stops_after 4 and reads of 3, the
    // calls return 3, then 1, and the third fails.
    if (file_.read_error != 0 && position_ >= end) {
      error = file_.read_error;
      return 0;
    }
    std::size_t n = std::min(count, end - std::min(end, position_));
    if (file_.chunk != 0) {
      n = std::min(n, file_.chunk);
    }
    std::memcpy(buffer, file_.bytes.data() + position_, n);
    position_ += n;
    return n;
  }

  bool Rewind(int& /*error*/) override {
    // first_read_ stays false, so reading the file again does not call on_read a second time.
    position_ = 0;
    return true;
  }

 private:
  FakeFileSystem& owner_;
  std::string path_;
  const FakeFile& file_;
  std::size_t position_ = 0;
  bool first_read_ = true;
};

}  // namespace

std::unique_ptr<DirectorySearch> FakeFileSystem::OpenSearch(const Text& directory,
                                                            bool need_directory_bit, int& error) {
  searched.push_back(directory);
  searched_need_directory_bit.push_back(need_directory_bit);
  const auto found = directories.find(directory);
  if (found == directories.end()) {
    error = open_error;
    return nullptr;
  }
  return std::make_unique<FakeSearch>(*this, directory, found->second);
}

bool FakeFileSystem::WaitUntilLetGo() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const auto let_go = [this] {
    const std::lock_guard lock(mutex);
    return open_searches.load() == 0 && open_files == 0;
  };
  while (!let_go() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return let_go();
}

ThreadBlockCount FakeFileSystem::BlocksReadCounter() const {
  if (!counts_device_blocks) {
    return nullptr;
  }
  // Reads the counter of whichever thread calls it, so a worker's blocks show only when the worker
  // itself asks.
  return [] { return device_blocks_of_thread; };
}

std::unique_ptr<OpenedFile> FakeFileSystem::OpenFile(const Text& path, int& error) {
  // Slept outside the lock, so opens on several threads can wait side by side. A delay counts as
  // one block, however long it is.
  std::this_thread::sleep_for(open_delay);
  if (open_delay.count() > 0 && delay_reads_device) {
    ++device_blocks_of_thread;
  }

  {
    const std::lock_guard lock(mutex);
    opened.push_back(path);
  }
  const auto found = files.find(path);
  if (found == files.end()) {
    error = file_error;
    return nullptr;
  }
  return std::make_unique<FakeOpenedFile>(*this, path, found->second);
}

Text FakeFileSystem::FullPathName(const Text& path) {
  if (!path.empty() && path.front() == syntax.delimiter) {
    return path;
  }
  return current_directory + syntax.delimiter + path;
}

Text FakeFileSystem::ErrorMessage(int error) {
  const auto found = messages.find(error);
  return found == messages.end() ? Text() : found->second;
}

}  // namespace htmltitles::test
