// FileSystem on Linux: opendir/readdir, openat/fstat/read, getcwd and strerror_r.
// Only regular files open, and nothing else is ever opened for reading: a FIFO, a device
// or a socket fails before it is opened, so that opening has no effect on it. Holds no state
// of a run: a listing's directory is held by its search.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/platform/file_system.h"

namespace htmltitles {

class LinuxFileSystem final : public FileSystem {
 public:
  // Reads the environment's charset: its lead bytes (none for UTF-8 and single-byte sets)
  // and the charset the fixed texts are given in.
  LinuxFileSystem();

  const PathSyntax& Syntax() const override { return syntax_; }
  // getrusage's count of blocks the thread read (RUSAGE_THREAD).
  ThreadBlockCount BlocksReadCounter() const override;
  // The search holds the directory open until it is destroyed; its entries open relative to
  // it, whatever the length of its path.
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override;
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override;
  // Whatever standard input is, a pipe or a terminal too; its size is unknown, so reads go
  // on to its end.
  std::unique_ptr<OpenedFile> OpenStandardInput(int& error) override;
  bool IsNonDirectory(const Text& path) override;
  // One stat: a regular file is then opened at once, as a listed regular file is, and
  // anything else that is not a directory fails as OpenFile fails for it.
  std::unique_ptr<OpenedFile> OpenFileUnlessDirectory(const Text& path, bool& directory,
                                                      int& error) override;
  // A copy of the process's descriptor table for the calling thread, where the system gives one.
  bool StartReaderThread() override;
  Text FullPathName(const Text& path) override;
  Text ErrorMessage(int error) override;
  Text FixedText(std::string_view utf8) override;

 private:
  PathSyntax syntax_;
  std::string charset_;
};

}  // namespace htmltitles
