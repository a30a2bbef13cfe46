// FileSystem on Linux: opendir/readdir, openat/fstat/read, getcwd and strerror_r.
// Only regular files open, and nothing else is ever opened for reading: a FIFO, a device
// or a socket fails before it is opened, so that opening has no effect on it.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "file_system.h"

namespace htmltitles {

class LinuxFileSystem final : public FileSystem {
 public:
  // Reads the environment's charset: its lead bytes (none for UTF-8 and single-byte sets)
  // and the charset the fixed texts are given in.
  LinuxFileSystem();

  const PathSyntax& Syntax() const override { return syntax_; }
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override;
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override;
  Text FullPathName(const Text& path) override;
  Text ErrorMessage(int error) override;
  Text FixedText(std::string_view utf8) override;
  // Gives the thread a descriptor table of its own: threads that share one take the same
  // lock for every open and close.
  void StartReaderThread() override;
  // Closes the listed directory, so that a run leaves nothing open (a removable disk can be
  // unmounted after it).
  void EndRun() override;

  // The directory of the latest listing, held open until the run ends: its files open
  // relative to it, whatever the length of its path, and those the listing reported as
  // regular files open without a look first.
  struct ListedDirectory {
    ~ListedDirectory();
    Text text;
    int fd = -1;
    // The names the listing did not report as regular files.
    std::unordered_set<std::string> look_first;
  };

 private:
  PathSyntax syntax_;
  std::string charset_;
  std::shared_ptr<ListedDirectory> listed_;

  // Opens a file of the listed directory relative to it, with the listing's type; any other
  // path by its name, looked at first.
  int OpenListedOrByPath(const Text& path, struct stat& info, int& error) const;
};

// The byte ranges that begin a double-byte character in the named charset, or none.
std::array<bool, 256> LeadBytesOfCharset(std::string_view charset);

// Folds ".", ".." and repeated "/" of an absolute path without looking at the disk.
Text NormalizeAbsolutePath(std::string_view path);

}  // namespace htmltitles
