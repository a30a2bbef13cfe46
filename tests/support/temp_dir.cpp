/*
 * Gives a test a directory of its own and helpers to fill and list directories. The constructor
 * creates the directory and stores its path, from which operator/ and Write build theirs, and the
 * destructor removes the tree. The class reports a failed creation or write as an exception, while
 * the free functions report theirs as Google Test failures.
 */
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace htmltitles::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) {
  std::string pattern = (parent / "htmltitles-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so the pattern has to be a writable string and holds the
  // real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed for " + pattern);
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave unreadable folders behind; give them back their rights first.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions follows links, so without the symlink test a link to a directory would
    // alter its target. The rights come before the increment, which is what opens the directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  std::string path = path_;
  path += '/';
  path += name;
  return path;
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = *this / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
  return path;
}

void MakeUnixSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less leaves room for the NUL copied below: where sun_path has 108 bytes, as on Linux,
  // the longest path is 107.
  ASSERT_LT(path.size(), sizeof address.sun_path) << path;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  // Closing the descriptor leaves the socket's entry in the directory.
  close(fd);
}

std::vector<std::string> EnumerationOrder(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    ADD_FAILURE() << "cannot open " << directory;
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      // The entry may be overwritten by the next readdir, so the name is copied here.
      names.emplace_back(name);
    }
  }
  closedir(dir);
  return names;
}

}  // namespace htmltitles::test
