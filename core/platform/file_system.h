// The narrow seam between the title collection and the operating system: directory
// enumeration, opening and reading files, full path names and error texts. A directory
// search holds its directory open and opens the listed entries relative to it; the file
// system keeps no state of a run. The real calls live in LinuxFileSystem; tests substitute
// fakes where a real directory cannot provoke a fault (an enumeration step that fails, a
// short read).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/platform/path_syntax.h"
#include "core/text.h"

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
  // The enumeration itself said the entry is a regular file, so it opens without a look at
  // what the name leads to.
  bool regular_file = false;
  // The entry is a symbolic link (looked up where the enumeration does not say, when the
  // search was asked for the directory bit).
  bool symbolic_link = false;
};

// Which directory a search holds, on its device: the same pair is the same directory.
struct DirectoryIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const DirectoryIdentity&) const = default;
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
  // Goes back to the file's start, so that the next read begins there; false with error set
  // when that fails.
  virtual bool Rewind(int& error) = 0;
};

// One directory held open: its entries enumerated, and opened by name relative to it, so
// that the files of a listing open in the directory that was listed, whatever its path's
// text and whatever becomes of that path meanwhile. Closed when destroyed.
class DirectorySearch {
 public:
  enum class Step { kEntry, kNoMoreEntries, kFailed };

  virtual ~DirectorySearch() = default;
  // Reports the next entry ("." and ".." included). On kFailed, error holds the system's code.
  virtual Step Next(DirectoryEntry& entry, int& error) = 0;

  // Opens the entry name for reading as FileSystem::OpenFile opens a path; listed_regular
  // passes on what the enumeration said of it, and then a directory that took the file's
  // place since may open and fail at its first read with EISDIR. Safe from several threads at
  // once, during the enumeration and after it.
  virtual std::unique_ptr<OpenedFile> OpenEntry(std::string_view name, bool listed_regular,
                                                int& error) const = 0;

  // Opens the entry name as a directory of its own, relative to this one, enumerating with
  // the directory bit; a symbolic link is followed only with follow_links. Null with error
  // set when that fails. None, unless overridden.
  virtual std::unique_ptr<DirectorySearch> OpenSubdirectory(std::string_view name,
                                                            bool follow_links, int& error) const {
    static_cast<void>(name);
    static_cast<void>(follow_links);
    error = ENOTDIR;
    return nullptr;
  }
  // Whether the entry name leads to a directory, following symbolic links.
  virtual bool LeadsToDirectory(std::string_view name) const {
    static_cast<void>(name);
    return false;
  }
  // The directory this search holds; all zero where that is not known.
  virtual DirectoryIdentity Identity() const { return {}; }
  // This very directory opened anew for the calling thread, which may have a descriptor
  // table of its own (StartReaderThread), enumerating with the directory bit. Callable from
  // any thread while this search stays open; null with error set where that fails or there
  // is no way to do it.
  virtual std::unique_ptr<DirectorySearch> ReopenOnThisThread(int& error) const {
    error = ENOSYS;
    return nullptr;
  }

  // Called by each thread that opens entries, other than the one that enumerated them, before
  // its first open: a chance to give it what lets it open and close files without waiting on
  // the others. True where the thread then has a descriptor table of its own, so that what it
  // holds open takes nothing from the other threads' descriptors. Nothing by default: false.
  virtual bool StartReaderThread() const { return false; }
};

// The calling thread's count of blocks read from storage devices so far; a count that grows
// over a read says the read came from a device rather than from memory.
using ThreadBlockCount = std::uint64_t (*)();

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Where the system keeps it, the thread's count of blocks read from devices; null where it
  // does not.
  virtual ThreadBlockCount BlocksReadCounter() const { return nullptr; }

  virtual const PathSyntax& Syntax() const = 0;

  // Starts enumerating every entry of directory (the current directory when it is empty).
  // Where the entry type is unknown, the directory bit is looked up only when
  // need_directory_bit is set. Null with error set when the directory cannot be opened.
  virtual std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory,
                                                      bool need_directory_bit, int& error) = 0;

  // Opens an existing regular file for reading, without ever blocking; what a symbolic link
  // leads to is opened as it was looked at. Null with error set when the file cannot be
  // opened or is not a regular file.
  virtual std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) = 0;

  // Whether the path leads to something that is there and is not a directory, following
  // symbolic links. No, unless overridden.
  virtual bool IsNonDirectory(const Text& path) {
    static_cast<void>(path);
    return false;
  }

  // The path opened as OpenFile opens it where it leads to something that is there and is not
  // a directory (IsNonDirectory), with directory set where it does not: null with error set
  // when it cannot be opened. Both questions, unless overridden; a file system may answer
  // them with one look at what the path leads to, which then serves as a listing's type
  // serves its entries.
  virtual std::unique_ptr<OpenedFile> OpenFileUnlessDirectory(const Text& path, bool& directory,
                                                              int& error) {
    directory = !IsNonDirectory(path);
    return directory ? nullptr : OpenFile(path, error);
  }

  // The program's standard input, read from where it stands until its end: a copy of its
  // descriptor, so that the program's own stays open. Null with error set where there is
  // none; none, unless overridden.
  virtual std::unique_ptr<OpenedFile> OpenStandardInput(int& error) {
    error = ENOSYS;
    return nullptr;
  }

  // Called by each thread other than the caller's that opens files by their path, before its
  // first open, as DirectorySearch::StartReaderThread is; false, doing nothing, unless
  // overridden.
  virtual bool StartReaderThread() { return false; }

  // The path made absolute against the current directory; empty when that fails.
  virtual Text FullPathName(const Text& path) = 0;

  // The system's message for an error code, untrimmed; empty when there is none or it
  // does not fit 256 bytes.
  virtual Text ErrorMessage(int error) = 0;

  // One of the system's fixed texts, kept in UTF-8, in the charset of its error messages.
  virtual Text FixedText(std::string_view utf8) { return Text(utf8); }
};

}  // namespace htmltitles
