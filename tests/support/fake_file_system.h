// A FileSystem made of scripted answers, for faults that a real directory cannot show:
// an enumeration step that fails, a read that comes back short, a file too large for
// memory, a path syntax of another system. What a real directory can show, tests take
// from LinuxFileSystem on a TempDir instead.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/file_system.h"

namespace htmltitles::test {

struct FakeEntry {
  std::string name;
  std::uint32_t attributes = 0;
};

struct FakeFile {
  std::string bytes;
  // The length the file reports; defaults to the length of bytes.
  std::optional<std::uint64_t> size;
  // Largest count one Read returns; 0 for no limit.
  std::size_t chunk = 0;
  // The file ends after this many bytes, as a file that shrank after it was opened.
  std::optional<std::size_t> stops_after;
  // When set, the read at stops_after fails with this code instead of ending.
  int read_error = 0;
  // Read throws std::bad_alloc, as an allocation that fails while the file is read.
  bool out_of_memory = false;
  // The same, on every thread but this one: memory that runs out only while reading ahead.
  std::optional<std::thread::id> out_of_memory_except_on;
};

class FakeFileSystem final : public FileSystem {
 public:
  PathSyntax syntax = LinuxPathSyntax();

  // Directory text -> entries in enumeration order. A directory not in the map fails to
  // open with open_error.
  std::map<std::string, std::vector<FakeEntry>> directories;
  int open_error = 2;
  // When set, the step after this many entries fails with step_error.
  std::optional<std::size_t> fail_after_entries;
  int step_error = 5;

  // Path -> file. A path not in the map fails to open with file_error.
  std::map<std::string, FakeFile> files;
  int file_error = 2;

  std::string current_directory = "/home/user";
  // How long each OpenFile takes, as on a slow disk.
  std::chrono::microseconds open_delay{0};
  // Whether the file system keeps a thread's count of blocks read from devices, and whether
  // open_delay is spent reading from one (else the thread waited for a processor).
  bool counts_device_blocks = false;
  bool delay_reads_device = true;
  std::map<int, std::string> messages{{2, "The system cannot find the file specified.\r\n"}};

  // What the code under test asked for. Files may be opened from several threads at once;
  // read these once they are done.
  std::vector<std::string> searched;
  std::vector<bool> searched_need_directory_bit;
  // Searches not yet destroyed: a run's workers that end after the run hold its search.
  std::atomic<int> open_searches = 0;
  int open_files = 0;
  // Every path asked for by OpenFile, in the order asked, and the most files open at once.
  std::vector<std::string> opened;
  int most_open_files = 0;
  // Guards open_files, opened and most_open_files.
  mutable std::mutex mutex;

  // Called before the listing gives its entry-th entry (from 0), on the listing's thread; may
  // block, as a listing that is slow to go on.
  std::function<void(std::size_t entry)> on_entry;
  // Called at the first read of an opened file, from whichever thread reads; may block, as
  // a file that is slow to read.
  std::function<void(const std::string& path)> on_read;

  // Waits until no search and no file is held open any more (a run's workers that end on
  // their own finish their files after the run), for at most 30 seconds; whether none is.
  bool WaitUntilLetGo() const;
  ~FakeFileSystem() override { WaitUntilLetGo(); }

  const PathSyntax& Syntax() const override { return syntax; }
  ThreadBlockCount BlocksReadCounter() const override;
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override;
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override;
  Text FullPathName(const Text& path) override;
  Text ErrorMessage(int error) override;
};

}  // namespace htmltitles::test
