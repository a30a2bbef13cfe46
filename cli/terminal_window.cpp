#include "terminal_window.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/interrupt_signals.h"
#include "cli/json_line.h"

namespace htmltitles::cli {

TerminalWindow::TerminalWindow(std::string directory, TerminalOptions options)
    : directory_(std::move(directory)), options_(options), output_(STDOUT_FILENO) {}

void TerminalWindow::AppendTitle(std::string_view name, std::string_view title) {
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

void TerminalWindow::ShowErrorBox(std::string_view message, std::string_view reason) {
  WriteErrorLine(message);
  std::string line = "htmltitles-cli: cannot list '" + directory_ + "'";
  if (!reason.empty()) {
    line += ": ";
    line += reason;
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
