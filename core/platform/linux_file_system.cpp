#include "linux_file_system.h"

#include "locale_charset.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace htmltitles {
namespace {

// Not a regular file, and not a directory either: a FIFO, socket or device.
constexpr int kNotARegularFile = ENXIO;

class LinuxDirectorySearch final : public DirectorySearch {
 public:
  LinuxDirectorySearch(DIR* dir, bool need_directory_bit,
                       std::shared_ptr<LinuxFileSystem::ListedDirectory> listed)
      : dir_(dir), need_directory_bit_(need_directory_bit), listed_(std::move(listed)) {}
  ~LinuxDirectorySearch() override { closedir(dir_); }
  LinuxDirectorySearch(const LinuxDirectorySearch&) = delete;
  LinuxDirectorySearch& operator=(const LinuxDirectorySearch&) = delete;

  Step Next(DirectoryEntry& entry, int& error) override {
    errno = 0;
    const dirent* found = readdir(dir_);
    if (found == nullptr) {
      if (errno == 0) {
        return Step::kNoMoreEntries;
      }
      error = errno;
      return Step::kFailed;
    }
    entry.name = found->d_name;
    entry.attributes = 0;
    if (found->d_type != DT_REG && listed_) {
      listed_->look_first.emplace(found->d_name);
    }
    if (found->d_name[0] == '.') {
      entry.attributes |= kAttrHidden;
    }
    if (IsDirectory(*found)) {
      entry.attributes |= kAttrDirectory;
    }
    return Step::kEntry;
  }

 private:
  bool IsDirectory(const dirent& found) const {
    if (found.d_type != DT_UNKNOWN || !need_directory_bit_) {
      return found.d_type == DT_DIR;
    }
    struct stat info {};
    return fstatat(dirfd(dir_), found.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
  }

  DIR* dir_;
  bool need_directory_bit_;
  std::shared_ptr<LinuxFileSystem::ListedDirectory> listed_;
};

class LinuxOpenedFile final : public OpenedFile {
 public:
  LinuxOpenedFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~LinuxOpenedFile() override { close(fd_); }
  LinuxOpenedFile(const LinuxOpenedFile&) = delete;
  LinuxOpenedFile& operator=(const LinuxOpenedFile&) = delete;

  std::uint64_t Size() const override { return size_; }

  std::size_t Read(char* buffer, std::size_t count, int& error) override {
    for (;;) {
      const ssize_t got = read(fd_, buffer, count);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        error = errno;
        return 0;
      }
    }
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// A path holding a NUL byte names no file: the system would see only the part before it.
bool NamesNothing(const Text& path) {
  return path.find('\0') != Text::npos;
}

// The error for what is not a regular file, or 0 for a regular file.
int ErrorForType(const struct stat& info) {
  return S_ISREG(info.st_mode) ? 0 : S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
}

// Opens name, relative to the directory descriptor dir, for reading when it is a regular file.
// With look_first, what name leads to (a symlink, a type the listing did not know) is
// examined through an O_PATH descriptor, which opens nothing for reading; the file opened
// afterwards must be the one looked at. Returns -1 with error set otherwise.
int OpenRegularFile(int dir, const char* name, bool look_first, struct stat& info, int& error) {
  struct stat looked {};
  if (look_first) {
    const int probe = openat(dir, name, O_PATH | O_CLOEXEC);
    if (probe < 0) {
      error = errno;
      return -1;
    }
    const bool examined = fstat(probe, &looked) == 0;
    error = examined ? ErrorForType(looked) : errno;
    close(probe);
    if (error != 0) {
      return -1;
    }
  }
  // O_NONBLOCK: should a FIFO take the file's place after all, opening must not wait.
  const int fd = openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  const bool examined = fstat(fd, &info) == 0;
  error = examined ? ErrorForType(info) : errno;
  if (error == 0 && look_first && (info.st_dev != looked.st_dev || info.st_ino != looked.st_ino)) {
    // Replaced between the look and the open.
    error = EAGAIN;
  }
  if (error != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

LinuxFileSystem::ListedDirectory::~ListedDirectory() {
  if (fd >= 0) {
    close(fd);
  }
}

LinuxFileSystem::LinuxFileSystem() : charset_(EnvironmentCharset()) {
  syntax_.lead_bytes = LeadBytesOfCharset(charset_);
}

std::unique_ptr<DirectorySearch> LinuxFileSystem::OpenSearch(const Text& directory,
                                                             bool need_directory_bit, int& error) {
  if (NamesNothing(directory)) {
    error = EINVAL;
    return nullptr;
  }
  listed_.reset();
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    error = errno;
    return nullptr;
  }
  auto listed = std::make_shared<ListedDirectory>();
  listed->text = directory;
  listed->fd = fcntl(dirfd(dir), F_DUPFD_CLOEXEC, 0);
  if (listed->fd >= 0) {
    listed_ = listed;
  } else {
    listed.reset();
  }
  return std::make_unique<LinuxDirectorySearch>(dir, need_directory_bit, std::move(listed));
}

std::unique_ptr<OpenedFile> LinuxFileSystem::OpenFile(const Text& path, int& error) {
  if (NamesNothing(path)) {
    error = EINVAL;
    return nullptr;
  }
  struct stat info {};
  const int fd = OpenListedOrByPath(path, info, error);
  if (fd < 0) {
    return nullptr;
  }
  return std::make_unique<LinuxOpenedFile>(fd, static_cast<std::uint64_t>(info.st_size));
}

int LinuxFileSystem::OpenListedOrByPath(const Text& path, struct stat& info, int& error) const {
  if (listed_ && path.starts_with(listed_->text)) {
    const std::string_view name = std::string_view(path).substr(listed_->text.size());
    if (!name.empty() && name.find('/') == std::string_view::npos) {
      const bool look_first =
          !listed_->look_first.empty() && listed_->look_first.contains(std::string(name));
      return OpenRegularFile(listed_->fd, name.data(), look_first, info, error);
    }
  }
  return OpenRegularFile(AT_FDCWD, path.c_str(), true, info, error);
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

void LinuxFileSystem::StartReaderThread() {
#if !defined(__SANITIZE_THREAD__)
  // A copy of the process's table, the listed directory's descriptor included. Should it
  // fail, the thread shares the table and is only slower. ThreadSanitizer takes a
  // descriptor number for one file process-wide, so there the threads keep sharing.
  unshare(CLONE_FILES);
#endif
}

void LinuxFileSystem::EndRun() {
  listed_.reset();
}

Text LinuxFileSystem::FixedText(std::string_view utf8) {
  return FixedTextInCharset(utf8, charset_);
}

std::array<bool, 256> LeadBytesOfCharset(std::string_view charset) {
  std::string name(charset);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  });
  std::erase_if(name, [](char c) { return c == '-' || c == '_'; });

  std::array<bool, 256> lead{};
  auto mark = [&lead](int first, int last) {
    for (int byte = first; byte <= last; ++byte) {
      lead[byte] = true;
    }
  };
  if (name == "SHIFTJIS" || name == "SJIS" || name == "CP932" || name == "WINDOWS31J") {
    mark(0x81, 0x9F);
    mark(0xE0, 0xFC);
  } else if (name == "GBK" || name == "CP936" || name == "GB2312" || name == "EUCCN" ||
             name == "BIG5" || name == "BIG5HKSCS" || name == "CP950" || name == "EUCKR" ||
             name == "CP949" || name == "UHC") {
    mark(0x81, 0xFE);
  }
  return lead;
}

Text NormalizeAbsolutePath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view part = path.substr(pos, end - pos);
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  Text result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  if (result.empty() || path.ends_with('/')) {
    result += '/';
  }
  return result;
}

}  // namespace htmltitles
