#include "linux_file_system.h"

#include "locale_charset.h"

#include <dirent.h>
#include <fcntl.h>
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
  LinuxDirectorySearch(DIR* dir, bool need_directory_bit)
      : dir_(dir), need_directory_bit_(need_directory_bit) {}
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
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    error = errno;
    return nullptr;
  }
  return std::make_unique<LinuxDirectorySearch>(dir, need_directory_bit);
}

std::unique_ptr<OpenedFile> LinuxFileSystem::OpenFile(const Text& path, int& error) {
  if (NamesNothing(path)) {
    error = EINVAL;
    return nullptr;
  }
  // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  struct stat info {};
  const bool examined = fstat(fd, &info) == 0;
  if (!examined || !S_ISREG(info.st_mode)) {
    error = !examined ? errno : S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
    close(fd);
    return nullptr;
  }
  return std::make_unique<LinuxOpenedFile>(fd, static_cast<std::uint64_t>(info.st_size));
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
