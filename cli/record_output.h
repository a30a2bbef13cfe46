// Standard output in whole records: each record (a title line, with -0 a NUL-ended one) is
// held until some 64 KiB of them are, then written with write(2) to the end, so that a run
// that stops early, on an error or a signal, never leaves part of a record behind.
#pragma once

#include <initializer_list>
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

class RecordOutput {
 public:
  // Once this much is held, it is written.
  static constexpr std::size_t kHeldAtMost = 1 << 16;

  explicit RecordOutput(int fd);
  RecordOutput(const RecordOutput&) = delete;
  RecordOutput& operator=(const RecordOutput&) = delete;

  // Holds the pieces as one record; throws OutputError when what is held cannot be written.
  void Add(std::initializer_list<std::string_view> pieces);
  // Writes every record held; throws OutputError, having dropped what was written.
  void Flush();

 private:
  int fd_;
  std::string held_;
};

}  // namespace htmltitles::cli
