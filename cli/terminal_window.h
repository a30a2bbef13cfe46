// The parse command's window on a terminal: the directory comes from the command line,
// titles go to standard output in the chosen format, the listing error and the time to
// standard error. Standard output is fully buffered and flushed before anything is written to
// standard error.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "cli/command_line.h"
#include "core/parse_command.h"
#include "core/parse_timing.h"
#include "core/platform/file_system.h"

namespace htmltitles::cli {

// Standard output can no longer be written; closed says whether its reader went away.
class OutputError : public std::runtime_error {
 public:
  OutputError(int error, bool closed);
  bool Closed() const noexcept { return closed_; }

 private:
  bool closed_;
};

struct TerminalOptions {
  OutputFormat format;
  // No time line.
  bool quiet = false;
};

class TerminalWindow final : public ParseWindow, public TimeCaption {
 public:
  // The file system gives the reason a listing failed.
  TerminalWindow(std::string directory, TerminalOptions options, FileSystem& file_system);

  Text DirectoryText() override { return directory_; }
  void ClearTitles() override {}
  void AppendTitle(std::string_view title) override { AppendFileTitle({}, title); }
  void AppendFileTitle(std::string_view name, std::string_view title) override;
  void ShowErrorBox(std::string_view message) override;
  // The message, then a line that names the directory and the system's reason.
  void ShowListingError(std::string_view message, int error) override;
  void SetTimeCaption(std::string_view caption) override;

  bool ListingFailed() const noexcept { return listing_failed_; }
  // Writes a line to standard error after what standard output holds so far.
  void WriteErrorLine(std::string_view line);
  // Throws OutputError when what was buffered cannot be written.
  void Flush();

 private:
  void Write(std::string_view bytes);

  std::string directory_;
  TerminalOptions options_;
  FileSystem& file_system_;
  bool listing_failed_ = false;
};

}  // namespace htmltitles::cli
