#include "cli/record_output.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "cli/interrupt_signals.h"

namespace htmltitles::cli {
namespace {

// A pipe takes a write of at most PIPE_BUF bytes whole or not at all.
std::size_t HeldAtMost(int fd) {
  struct stat status {};
  const bool pipe = fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
  return pipe ? std::min<std::size_t>(PIPE_BUF, RecordOutput::kHeldAtMost)
              : RecordOutput::kHeldAtMost;
}

// Drops count written bytes from the front of the pieces.
void Advance(std::span<iovec>& pieces, std::size_t count) {
  while (!pieces.empty() && count >= pieces.front().iov_len) {
    count -= pieces.front().iov_len;
    pieces = pieces.subspan(1);
  }
  if (!pieces.empty()) {
    pieces.front().iov_base = static_cast<char*>(pieces.front().iov_base) + count;
    pieces.front().iov_len -= count;
  }
}

}  // namespace

OutputError::OutputError(int error, bool closed)
    : std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(error)),
      closed_(closed) {}

int WriteToTheEnd(int fd, std::span<iovec> pieces, std::size_t& written) {
  const OutputWrite write;
  written = 0;
  while (!pieces.empty()) {
    const ssize_t count = ::writev(fd, pieces.data(), static_cast<int>(pieces.size()));
    const int error = errno;
    EndIfAbandoned();
    if (count < 0) {
      if (error == EINTR && !RunComplete()) {
        continue;
      }
      return error;
    }
    written += static_cast<std::size_t>(count);
    Advance(pieces, static_cast<std::size_t>(count));
  }
  return 0;
}

RecordOutput::RecordOutput(int fd) : fd_(fd), held_at_most_(HeldAtMost(fd)) {
  held_.reserve(held_at_most_);
}

void RecordOutput::Add(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) {
    size += piece.size();
  }
  if (held_.size() + size > held_at_most_) {
    Flush();
  }
  if (size <= held_at_most_) {
    for (const std::string_view piece : pieces) {
      held_ += piece;
    }
    return;
  }
  if (pieces.size() > kMostPieces) {
    throw std::logic_error("a record of more pieces than RecordOutput writes at once");
  }
  std::array<iovec, kMostPieces> record{};
  std::size_t count = 0;
  for (const std::string_view piece : pieces) {
    record[count++] = {const_cast<char*>(piece.data()), piece.size()};
  }
  std::size_t written = 0;
  if (const int error = WriteToTheEnd(fd_, std::span(record.data(), count), written); error != 0) {
    throw OutputError(error, error == EPIPE);
  }
}

void RecordOutput::Flush() {
  if (held_.empty()) {
    return;
  }
  iovec all{held_.data(), held_.size()};
  std::size_t written = 0;
  if (const int error = WriteToTheEnd(fd_, std::span(&all, 1), written); error != 0) {
    held_.erase(0, written);
    throw OutputError(error, error == EPIPE);
  }
  held_.clear();
}

}  // namespace htmltitles::cli
