// The parse command's window on a terminal: the directory comes from the command line,
// titles go to standard output in the chosen format, the listing error and the time to
// standard error. Standard output is written in whole records (record_output.h), and what it
// holds is written before anything goes to standard error. SIGINT or SIGTERM abandons the run
// at its next file (interrupt_signals.h).
#pragma once

#include <string_view>

#include "cli/command_line.h"
#include "cli/record_output.h"
#include "core/parse_command.h"
#include "core/parse_timing.h"
#include "core/platform/file_system.h"

namespace htmltitles::cli {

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
  // Whether SIGINT or SIGTERM has come.
  bool RunAbandoned() override;

  bool ListingFailed() const noexcept { return listing_failed_; }
  // Writes a line to standard error after what standard output holds so far.
  void WriteErrorLine(std::string_view line);
  // Throws OutputError when what is held cannot be written.
  void Flush();

 private:
  std::string directory_;
  TerminalOptions options_;
  FileSystem& file_system_;
  bool listing_failed_ = false;
  RecordOutput output_;
};

}  // namespace htmltitles::cli
