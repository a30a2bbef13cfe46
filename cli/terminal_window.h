// The parse command's window on a terminal: the directory comes from the command line,
// titles go to standard output, the listing error and the time to standard error. Standard output
// is fully buffered and flushed before anything is written to standard error.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "core/parse_command.h"
#include "core/parse_timing.h"

namespace htmltitles::cli {

// Standard output can no longer be written; closed says whether its reader went away.
class OutputError : public std::runtime_error {
 public:
  OutputError(int error, bool closed);
  bool Closed() const noexcept { return closed_; }

 private:
  bool closed_;
};

class TerminalWindow final : public ParseWindow, public TimeCaption {
 public:
  explicit TerminalWindow(std::string directory);

  Text DirectoryText() override { return directory_; }
  void ClearTitles() override {}
  void AppendTitle(std::string_view title) override;
  void ShowErrorBox(std::string_view message) override;
  void SetTimeCaption(std::string_view caption) override { WriteErrorLine(caption); }

  bool ListingFailed() const noexcept { return listing_failed_; }
  // Writes a line to standard error after what standard output holds so far.
  void WriteErrorLine(std::string_view line);
  // Throws OutputError when what was buffered cannot be written.
  void Flush();

 private:
  std::string directory_;
  bool listing_failed_ = false;
};

}  // namespace htmltitles::cli
