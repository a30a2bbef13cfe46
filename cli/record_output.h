// Standard output in whole records: each record (a title line, with -0 a NUL-ended one) is
// held until some 64 KiB of them are, then written to the end, so that a run that stops
// early, on an error or a signal, never leaves part of a record behind. To a pipe,
// records are held only as far as PIPE_BUF bytes, which a pipe takes whole or not at all: a
// signal that ends the driver while it waits for the pipe leaves the records it had written.
// A record longer than what is held is written at once from its pieces, so that writing it
// takes no memory; it is the one record that a signal can cut, when it comes while the
// record waits for a reader (interrupt_signals.h).
#pragma once

#include <sys/uio.h>

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace htmltitles::cli {

// Standard output can no longer be written; closed says whether its reader went away.
class OutputError : public std::runtime_error {
 public:
  OutputError(int error, bool closed);
  bool Closed() const noexcept { return closed_; }

 private:
  bool closed_;
};

// Writes the pieces to fd to their end, as one OutputWrite (interrupt_signals.h), and counts
// the bytes written; returns 0 or the error that ended the write. Once the run is complete, a
// write that a signal cuts short is not taken up again: EINTR. The pieces are used up.
int WriteToTheEnd(int fd, std::span<iovec> pieces, std::size_t& written);

class RecordOutput {
 public:
  // At most this much is held.
  static constexpr std::size_t kHeldAtMost = 1 << 16;
  static constexpr std::size_t kMostPieces = 4;

  explicit RecordOutput(int fd);
  RecordOutput(const RecordOutput&) = delete;
  RecordOutput& operator=(const RecordOutput&) = delete;

  // Holds the pieces (at most kMostPieces) as one record, or writes them when they are more
  // than is held; throws OutputError when the records cannot be written. What is held never
  // grows past the room set aside at the start, so memory that runs out cannot cut a record.
  void Add(std::initializer_list<std::string_view> pieces);
  // Writes every record held; throws OutputError, having dropped what was written.
  void Flush();

 private:
  int fd_;
  std::size_t held_at_most_;
  std::string held_;
};

}  // namespace htmltitles::cli
