// FileSystem on Linux: opendir/readdir, open/fstat/read, getcwd and strerror_r.
// Only regular files open; everything else fails at once instead of blocking or
// streaming endlessly.
#pragma once

#include <string>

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

 private:
  PathSyntax syntax_;
  std::string charset_;
};

// The byte ranges that begin a double-byte character in the named charset, or none.
std::array<bool, 256> LeadBytesOfCharset(std::string_view charset);

// Folds ".", ".." and repeated "/" of an absolute path without looking at the disk.
Text NormalizeAbsolutePath(std::string_view path);

}  // namespace htmltitles
