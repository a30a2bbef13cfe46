#include "record_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace htmltitles::cli {

OutputError::OutputError(int error, bool closed)
    : std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(error)),
      closed_(closed) {}

RecordOutput::RecordOutput(int fd) : fd_(fd) {
  // Room for the largest record that still leaves less than kHeldAtMost held.
  held_.reserve(2 * kHeldAtMost);
}

void RecordOutput::Add(std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    held_ += piece;
  }
  if (held_.size() >= kHeldAtMost) {
    Flush();
  }
}

void RecordOutput::Flush() {
  std::size_t written = 0;
  while (written < held_.size()) {
    // A signal may cut a write short or, before any byte, fail it with EINTR; the rest
    // follows, as the records already begun must end whole.
    const ssize_t count = ::write(fd_, held_.data() + written, held_.size() - written);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      const int error = errno;
      held_.erase(0, written);
      throw OutputError(error, error == EPIPE);
    }
    written += static_cast<std::size_t>(count);
  }
  held_.clear();
}

}  // namespace htmltitles::cli
