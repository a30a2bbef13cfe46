#include "terminal_window.h"

#include <cerrno>
#include <cstring>
#include <string>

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

TerminalWindow::TerminalWindow(std::string directory) : directory_(std::move(directory)) {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
}

void TerminalWindow::AppendTitle(std::string_view title) {
  if (std::fwrite(title.data(), 1, title.size(), stdout) != title.size() ||
      std::fputc('\n', stdout) == EOF) {
    ThrowOutputError();
  }
}

void TerminalWindow::ShowErrorBox(std::string_view message) {
  listing_failed_ = true;
  WriteErrorLine(message);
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

}  // namespace htmltitles::cli
