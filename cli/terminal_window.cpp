#include "terminal_window.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/json_line.h"

namespace htmltitles::cli {

OutputError::OutputError(int error, bool closed)
    : std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(error)),
      closed_(closed) {}

namespace {

[[noreturn]] void ThrowOutputError() {
  const int error = errno;
  throw OutputError(error, error == EPIPE);
}

}  // namespace

TerminalWindow::TerminalWindow(std::string directory, TerminalOptions options)
    : directory_(std::move(directory)), options_(options) {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
}

void TerminalWindow::AppendTitle(std::string_view name, std::string_view title) {
  const OutputFormat& format = options_.format;
  if (format.json) {
    Write(JsonTitleLine(name, title));
  } else {
    if (format.with_file_name) {
      Write(name);
      Write("\t");
    }
    Write(title);
  }
  if (std::fputc(format.null_terminated ? '\0' : '\n', stdout) == EOF) {
    ThrowOutputError();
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

void TerminalWindow::WriteErrorLine(std::string_view line) {
  Flush();
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void TerminalWindow::Flush() {
  if (std::fflush(stdout) != 0) {
    ThrowOutputError();
  }
}

void TerminalWindow::Write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    ThrowOutputError();
  }
}

}  // namespace htmltitles::cli
