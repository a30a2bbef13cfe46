// The floor of a sequential reader: list the folder, then open, read whole and close
// every entry whose name matches "*.htm*", parsing nothing. read_floor FOLDER.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/listing/file_listing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: read_floor FOLDER\n", stderr);
    return 64;
  }
  const std::string folder = std::string(argv[1]) + "/";
  std::vector<std::string> names;
  DIR* dir = opendir(argv[1]);
  if (dir == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  while (const dirent* entry = readdir(dir)) {
    if (htmltitles::MatchesFileMask(entry->d_name, "*.htm*", false)) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(dir);

  std::vector<char> buffer(1 << 20);
  std::size_t total = 0;
  for (const std::string& name : names) {
    const int fd = open((folder + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    ssize_t got;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
      total += static_cast<std::size_t>(got);
    }
    close(fd);
  }
  std::printf("%zu files, %zu bytes\n", names.size(), total);
  return 0;
}
