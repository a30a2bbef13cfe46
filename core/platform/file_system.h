// The narrow seam between the title collection and the operating system: directory
// enumeration, opening and reading files, full path names and error texts. The real
// calls live in LinuxFileSystem; tests substitute fakes where a real directory cannot
// provoke a fault (an enumeration step that fails, a short read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "../path_syntax.h"
#include "../text.h"

namespace htmltitles {

// Attribute bits of a directory entry.
enum FileAttribute : std::uint32_t {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrVolumeId = 8,
  kAttrDirectory = 16,
  kAttrArchive = 32,
  kAttrAll = 63,
};

struct DirectoryEntry {
  // Valid until the next step of the same search.
  std::string_view name;
  std::uint32_t attributes = 0;
};

// One open enumeration of a directory. Closed when destroyed.
class DirectorySearch {
 public:
  enum class Step { kEntry, kNoMoreEntries, kFailed };

  virtual ~DirectorySearch() = default;
  // Reports the next entry ("." and ".." included). On kFailed, error holds the system's code.
  virtual Step Next(DirectoryEntry& entry, int& error) = 0;
};

// One file opened for reading. Closed when destroyed.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;
  // The file's length when it was opened.
  virtual std::uint64_t Size() const = 0;
  // Reads up to count bytes; 0 at the end of the file, and 0 with error set when the read
  // fails.
  virtual std::size_t Read(char* buffer, std::size_t count, int& error) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual const PathSyntax& Syntax() const = 0;

  // Starts enumerating every entry of directory (the current directory when it is empty).
  // Where the entry type is unknown, the directory bit is looked up only when
  // need_directory_bit is set. Null with error set when the directory cannot be opened.
  virtual std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory,
                                                      bool need_directory_bit, int& error) = 0;

  // Opens an existing regular file for reading, without ever blocking. Null with error set
  // when the file cannot be opened or is not a regular file.
  virtual std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) = 0;

  // The path made absolute against the current directory; empty when that fails.
  virtual Text FullPathName(const Text& path) = 0;

  // The system's message for an error code, untrimmed; empty when there is none or it
  // does not fit 256 bytes.
  virtual Text ErrorMessage(int error) = 0;

  // Called by each worker thread that opens files for a run, before its first open: a
  // chance to give the thread what lets it open and close files without waiting on the
  // others. Nothing by default.
  virtual void StartReaderThread() {}

  // Called once a run is over, however it ended: what the listing kept for the run's reads
  // is let go. Nothing by default.
  virtual void EndRun() {}

  // One of the system's fixed texts, kept in UTF-8, in the charset of its error messages.
  virtual Text FixedText(std::string_view utf8) { return Text(utf8); }
};

}  // namespace htmltitles
