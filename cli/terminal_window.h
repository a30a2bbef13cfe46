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
  TerminalWindow(std::string directory, TerminalOptions options);

  Text DirectoryText() override { return directory_; }
  void ClearTitles() override {}
  void AppendTitle(std::string_view name, std::string_view title) override;
  // The message, then a line that names the directory and the system's reason.
  void ShowErrorBox(std::string_view message, std::string_view reason) override;
  void SetTimeCaption(std::string_view caption) override;

  // Writes a line to standard error after what standard output holds so far.
  void WriteErrorLine(std::string_view line);
  // Throws OutputError when what was buffered cannot be written.
  void Flush();

 private:
  void Write(std::string_view bytes);

  std::string directory_;
  TerminalOptions options_;
};

}  // namespace htmltitles::cli
