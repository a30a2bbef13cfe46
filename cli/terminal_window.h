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

namespace htmltitles::cli {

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
  // Whether SIGINT or SIGTERM has come.
  bool RunAbandoned() override;

  // Writes a line to standard error after what standard output holds so far.
  void WriteErrorLine(std::string_view line);
  // Throws OutputError when what is held cannot be written.
  void Flush();

 private:
  std::string directory_;
  TerminalOptions options_;
  RecordOutput output_;
};

}  // namespace htmltitles::cli
