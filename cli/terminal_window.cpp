#include "terminal_window.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/interrupt_signals.h"
#include "cli/json_line.h"
#include "core/title_extraction.h"

namespace htmltitles::cli {

TerminalWindow::TerminalWindow(std::string directory, TerminalOptions options,
                               FileSystem& file_system)
    : directory_(std::move(directory)),
      options_(options),
      file_system_(file_system),
      output_(STDOUT_FILENO) {}

void TerminalWindow::AppendFileTitle(std::string_view name, std::string_view title) {
  const OutputFormat& format = options_.format;
  const std::string_view end = format.null_terminated ? std::string_view("\0", 1) : "\n";
  if (format.json) {
    output_.Add({JsonTitleLine(name, title), end});
  } else if (format.with_file_name) {
    output_.Add({name, "\t", title, end});
  } else {
    output_.Add({title, end});
  }
}

void TerminalWindow::ShowErrorBox(std::string_view message) {
  listing_failed_ = true;
  WriteErrorLine(message);
}

void TerminalWindow::ShowListingError(std::string_view message, int error) {
  ShowErrorBox(message);
  std::string line = "htmltitles-cli: cannot list '" + directory_ + "'";
  if (const Text reason = error != 0 ? SystemErrorText(error, file_system_) : Text();
      !reason.empty()) {
    line += ": " + reason;
  }
  WriteErrorLine(line);
}

void TerminalWindow::SetTimeCaption(std::string_view caption) {
  if (!options_.quiet) {
    WriteErrorLine(caption);
  }
}

bool TerminalWindow::RunAbandoned() {
  return InterruptingSignal() != 0;
}

void TerminalWindow::WriteErrorLine(std::string_view line) {
  Flush();
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void TerminalWindow::Flush() {
  output_.Flush();
}

}  // namespace htmltitles::cli
