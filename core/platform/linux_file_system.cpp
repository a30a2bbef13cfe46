#include "core/platform/linux_file_system.h"

#include "core/platform/locale_charset.h"
#include "core/platform/path_syntax.h"
#include "core/platform/thread_block.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace htmltitles {
namespace {

// Not a regular file, and not a directory either: a FIFO, socket or device.
constexpr int kNotARegularFile = ENXIO;

// A descriptor or directory stream just opened, closed on the way out unless handed on to
// what keeps it: memory that runs out in between leaves nothing open.
class HeldDescriptor {
 public:
  explicit HeldDescriptor(int fd) : fd_(fd) {}
  HeldDescriptor(HeldDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  HeldDescriptor& operator=(HeldDescriptor&&) = delete;
  ~HeldDescriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class LinuxOpenedFile final : public OpenedFile {
 public:
  // A positioned file is read at an offset of its own, whatever the descriptor's offset.
  LinuxOpenedFile(HeldDescriptor fd, std::uint64_t size, bool positioned)
      : fd_(fd.Release()), size_(size), positioned_(positioned) {}
  ~LinuxOpenedFile() override { close(fd_); }
  LinuxOpenedFile(const LinuxOpenedFile&) = delete;
  LinuxOpenedFile& operator=(const LinuxOpenedFile&) = delete;

  std::uint64_t Size() const override { return size_; }

  std::size_t Read(char* buffer, std::size_t count, int& error) override {
    for (;;) {
      const ssize_t got =
          positioned_ ? pread(fd_, buffer, count, offset_) : read(fd_, buffer, count);
      if (got >= 0) {
        offset_ += got;
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        error = errno;
        return 0;
      }
    }
  }

  bool Rewind(int& error) override {
    if (positioned_) {
      offset_ = 0;
      return true;
    }
    if (lseek(fd_, 0, SEEK_SET) != 0) {
      error = errno;
      return false;
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
  bool positioned_;
  off_t offset_ = 0;
};

// A path holding a NUL byte names no file: the system would see only the part before it.
bool NamesNothing(const Text& path) {
  return path.find('\0') != Text::npos;
}

// A name holds no NUL and no "/" when it comes from the enumeration; any other names
// something that was not listed in the directory.
bool NamesAnEntry(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos &&
         name.find('/') == std::string_view::npos;
}

// An entry's name with the NUL that the system's calls need, on the stack: a name from the
// enumeration is at most NAME_MAX bytes, and copying it to the heap for every file counts.
class TerminatedName {
 public:
  explicit TerminatedName(std::string_view name) {
    if (name.size() < sizeof small_) {
      name.copy(small_, name.size());
      small_[name.size()] = '\0';
    } else {
      large_ = name;
    }
  }
  const char* c_str() const { return large_.empty() ? small_ : large_.c_str(); }

 private:
  char small_[NAME_MAX + 1];
  std::string large_;
};

// The error for what is not a regular file, or 0 for a regular file.
int ErrorForType(const struct stat& info) {
  return S_ISREG(info.st_mode) ? 0 : S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
}

// The file an O_PATH descriptor stands for, opened for reading. The descriptor names it in
// the thread's own table, which may be a copy of the process's (StartReaderThread).
int ReopenForReading(int probe) {
  // Made without allocating: nothing may fail while the probe is open.
  char own[sizeof "/proc/thread-self/fd/" + 3 * sizeof(int)];
  std::snprintf(own, sizeof own, "/proc/thread-self/fd/%d", probe);
  return open(own, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// Opens name, relative to the directory descriptor dir, for reading when it is a regular file,
// and fills info (its length, where positioned is set). Returns -1 with error set otherwise.
//
// With look_first, what name leads to (a symlink, a type the listing did not know) is
// examined through an O_PATH descriptor, which opens nothing for reading, and it is that very
// file that is opened: a name renamed over between the look and the open still opens one
// file that was there. Without /proc, the name is opened again and must lead to the file
// looked at; a name that keeps changing is looked at again each time.
//
// Without it, the file's length is where its end is, which costs the kernel less to tell than
// the file's status, and the file is read at its own offsets from there on (positioned).
// What has no end to seek to (a FIFO or socket swapped in since the listing) is looked at
// as before; a directory swapped in fails at its first read with EISDIR where its file
// system seeks in directories.
int OpenRegularFile(int dir, const char* name, bool look_first, struct stat& info, bool& positioned,
                    int& error) {
  positioned = false;
  if (look_first) {
    constexpr int kLooks = 64;
    for (int look = 0; look < kLooks; ++look) {
      const int probe = openat(dir, name, O_PATH | O_CLOEXEC);
      if (probe < 0) {
        error = errno;
        return -1;
      }
      struct stat looked {};
      error = fstat(probe, &looked) == 0 ? ErrorForType(looked) : errno;
      if (error != 0) {
        close(probe);
        return -1;
      }
      int fd = ReopenForReading(probe);
      const bool without_proc = fd < 0 && errno == ENOENT;
      if (without_proc) {
        fd = openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      }
      error = fd < 0 ? errno : 0;
      close(probe);
      if (fd < 0) {
        return -1;
      }
      error = fstat(fd, &info) == 0 ? ErrorForType(info) : errno;
      if (error == 0 && (info.st_dev != looked.st_dev || info.st_ino != looked.st_ino)) {
        close(fd);
        continue;
      }
      if (error != 0) {
        close(fd);
        return -1;
      }
      return fd;
    }
    // Replaced each time between the look and the open.
    error = EAGAIN;
    return -1;
  }
  // O_NONBLOCK: should a FIFO take the file's place after all, opening must not wait.
  const int fd = openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end >= 0) {
    info.st_size = end;
    positioned = true;
    return fd;
  }
  error = fstat(fd, &info) == 0 ? ErrorForType(info) : errno;
  if (error != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A copy of the process's descriptor table for the calling thread: threads that share one
// take the same lock for every open and close. Where the system refuses (a seccomp policy,
// some containers), the thread shares the table. ThreadSanitizer takes a descriptor number
// for one file process-wide, so there the threads keep sharing.
bool OwnDescriptorTable() {
#if defined(__SANITIZE_THREAD__)
  return false;
#else
  return unshare(CLONE_FILES) == 0;
#endif
}

// The calling thread's id, asked of the system once per thread.
pid_t ThisThread() {
  thread_local const pid_t id = gettid();
  return id;
}

std::unique_ptr<OpenedFile> OpenedOrNull(int fd, const struct stat& info, bool positioned) {
  if (fd < 0) {
    return nullptr;
  }
  return std::make_unique<LinuxOpenedFile>(HeldDescriptor(fd),
                                           static_cast<std::uint64_t>(info.st_size), positioned);
}

// A search of the directory open at fd, which it takes over; null with error set where fd is
// not a descriptor (-1 from the open, whose errno then stands).
std::unique_ptr<DirectorySearch> OpenSearchOf(int fd, bool need_directory_bit, int& error);

// Entries are read in blocks of this many bytes, as the system library's directory streams
// read them.
constexpr std::size_t kDirectoryBlock = 32 * 1024;

// The enumeration reads the entries itself rather than through a directory stream: a stream
// keeps its block until it is closed, and a directory listed ahead stays open until the
// caller is past it, while this search takes its block at the first entry and gives it back
// to the thread once the last entry is read.
class LinuxDirectorySearch final : public DirectorySearch {
 public:
  LinuxDirectorySearch(HeldDescriptor fd, bool need_directory_bit)
      : fd_(fd.Release()), need_directory_bit_(need_directory_bit), opener_(ThisThread()) {}
  ~LinuxDirectorySearch() override { close(fd_); }
  LinuxDirectorySearch(const LinuxDirectorySearch&) = delete;
  LinuxDirectorySearch& operator=(const LinuxDirectorySearch&) = delete;

  Step Next(DirectoryEntry& entry, int& error) override {
    if (at_ == end_) {
      if (ended_) {
        return Step::kNoMoreEntries;
      }
      // Taken at the first entry: a search opened anew only to open its entries takes none.
      if (block_.Data() == nullptr) {
        try {
          block_ = ThreadBlock(BlockUse::kDirectoryRead, kDirectoryBlock);
        } catch (const std::bad_alloc&) {
          error = ENOMEM;
          return Step::kFailed;
        }
      }
      ssize_t got = getdents64(fd_, block_.Data(), block_.Size());
      // A directory removed since it was opened has no entries left: its end, as for a
      // directory stream.
      if (got < 0 && errno == ENOENT) {
        got = 0;
      }
      if (got < 0) {
        error = errno;
        return Step::kFailed;
      }
      if (got == 0) {
        block_ = ThreadBlock();
        ended_ = true;
        return Step::kNoMoreEntries;
      }
      at_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    // The system aligns each record for its type.
    const auto* found = reinterpret_cast<const dirent64*>(block_.Data() + at_);
    at_ += found->d_reclen;
    entry.name = found->d_name;
    entry.attributes = 0;
    entry.regular_file = found->d_type == DT_REG;
    entry.symbolic_link = found->d_type == DT_LNK;
    if (found->d_name[0] == '.') {
      entry.attributes |= kAttrHidden;
    }
    if (IsDirectory(*found, entry)) {
      entry.attributes |= kAttrDirectory;
    }
    return Step::kEntry;
  }

  std::unique_ptr<OpenedFile> OpenEntry(std::string_view name, bool listed_regular,
                                        int& error) const override {
    if (!NamesAnEntry(name)) {
      error = EINVAL;
      return nullptr;
    }
    const TerminatedName terminated(name);
    struct stat info {};
    bool positioned = false;
    const int fd =
        OpenRegularFile(fd_, terminated.c_str(), !listed_regular, info, positioned, error);
    return OpenedOrNull(fd, info, positioned);
  }

  // This directory's descriptor is in the copy too.
  bool StartReaderThread() const override { return OwnDescriptorTable(); }

  std::unique_ptr<DirectorySearch> OpenSubdirectory(std::string_view name, bool follow_links,
                                                    int& error) const override {
    if (!NamesAnEntry(name)) {
      error = EINVAL;
      return nullptr;
    }
    const TerminatedName terminated(name);
    return OpenDirectory(fd_, terminated.c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW),
                         error);
  }

  bool LeadsToDirectory(std::string_view name) const override {
    const TerminatedName terminated(name);
    struct stat info {};
    return fstatat(fd_, terminated.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode);
  }

  std::unique_ptr<DirectorySearch> ReopenOnThisThread(int& error) const override {
    // The descriptor is the opener's, in its own table where that is a copy: its entry under
    // /proc leads every thread of the process to the directory.
    const std::string own =
        "/proc/self/task/" + std::to_string(opener_) + "/fd/" + std::to_string(fd_);
    return OpenDirectory(AT_FDCWD, own.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, error);
  }

  DirectoryIdentity Identity() const override {
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
      return {};
    }
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }

 private:
  bool IsDirectory(const dirent64& found, DirectoryEntry& entry) const {
    if (found.d_type != DT_UNKNOWN || !need_directory_bit_) {
      return found.d_type == DT_DIR;
    }
    struct stat info {};
    if (fstatat(fd_, found.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return false;
    }
    entry.symbolic_link = S_ISLNK(info.st_mode);
    return S_ISDIR(info.st_mode);
  }

  // A search of the directory path names, relative to dir, enumerating with the directory
  // bit; null with error set.
  static std::unique_ptr<DirectorySearch> OpenDirectory(int dir, const char* path, int flags,
                                                        int& error) {
    return OpenSearchOf(openat(dir, path, flags), true, error);
  }

  int fd_;
  ThreadBlock block_;
  // The entries of block_ not yet reported.
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool need_directory_bit_;
  pid_t opener_;
};

std::unique_ptr<DirectorySearch> OpenSearchOf(int fd, bool need_directory_bit, int& error) {
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::make_unique<LinuxDirectorySearch>(HeldDescriptor(fd), need_directory_bit);
}

}  // namespace

LinuxFileSystem::LinuxFileSystem() : charset_(EnvironmentCharset()) {
  syntax_.lead_bytes = LeadBytesOfCharset(charset_);
}

std::unique_ptr<DirectorySearch> LinuxFileSystem::OpenSearch(const Text& directory,
                                                             bool need_directory_bit, int& error) {
  if (NamesNothing(directory)) {
    error = EINVAL;
    return nullptr;
  }
  return OpenSearchOf(open(directory.empty() ? "." : directory.c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK),
                      need_directory_bit, error);
}

std::unique_ptr<OpenedFile> LinuxFileSystem::OpenFile(const Text& path, int& error) {
  if (NamesNothing(path)) {
    error = EINVAL;
    return nullptr;
  }
  struct stat info {};
  bool positioned = false;
  const int fd = OpenRegularFile(AT_FDCWD, path.c_str(), true, info, positioned, error);
  return OpenedOrNull(fd, info, positioned);
}

std::unique_ptr<OpenedFile> LinuxFileSystem::OpenStandardInput(int& error) {
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::make_unique<LinuxOpenedFile>(HeldDescriptor(fd), UINT64_MAX, false);
}

bool LinuxFileSystem::IsNonDirectory(const Text& path) {
  struct stat info {};
  return !NamesNothing(path) && stat(path.empty() ? "/" : path.c_str(), &info) == 0 &&
         !S_ISDIR(info.st_mode);
}

std::unique_ptr<OpenedFile> LinuxFileSystem::OpenFileUnlessDirectory(const Text& path,
                                                                     bool& directory, int& error) {
  struct stat info {};
  directory = NamesNothing(path) || stat(path.empty() ? "/" : path.c_str(), &info) != 0 ||
              S_ISDIR(info.st_mode);
  if (directory) {
    return nullptr;
  }
  error = ErrorForType(info);
  if (error != 0) {
    return nullptr;
  }
  bool positioned = false;
  const int fd = OpenRegularFile(AT_FDCWD, path.c_str(), false, info, positioned, error);
  return OpenedOrNull(fd, info, positioned);
}

bool LinuxFileSystem::StartReaderThread() {
  return OwnDescriptorTable();
}

Text LinuxFileSystem::FullPathName(const Text& path) {
  if (!path.empty() && path.front() == '/') {
    return NormalizeAbsolutePath(path);
  }
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  if (!cwd) {
    return {};
  }
  Text absolute = cwd.get();
  absolute += '/';
  absolute += path;
  return NormalizeAbsolutePath(absolute);
}

Text LinuxFileSystem::ErrorMessage(int error) {
#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 32)
  // For a code it has no text for, glibc makes one up ("Unknown error 99999"); that
  // counts as no text.
  if (strerrordesc_np(error) == nullptr) {
    return {};
  }
#endif
#endif
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* message = strerror_r(error, buffer, sizeof buffer);
  const std::size_t length = std::strlen(message);
  return length < sizeof buffer ? Text(message, length) : Text();
}

ThreadBlockCount LinuxFileSystem::BlocksReadCounter() const {
  return [] {
    rusage usage{};
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? static_cast<std::uint64_t>(usage.ru_inblock)
                                                 : std::uint64_t{0};
  };
}

Text LinuxFileSystem::FixedText(std::string_view utf8) {
  return FixedTextInCharset(utf8, charset_);
}

}  // namespace htmltitles
