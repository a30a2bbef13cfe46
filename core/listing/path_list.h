// A list of paths read from a descriptor as it comes, one path at a time: paths one a line, or
// each ended by NUL. What is held is one block of the list and the path being taken, so memory
// stays the same however long the list is. An empty line (or empty record) holds no path and is
// passed over; every other byte is the path's, a carriage return before a line's end as well.
// The last path needs no separator after it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace htmltitles {

enum class PathSeparator : char { kLine = '\n', kNul = '\0' };

// What one step through the list gave.
enum class ListStep {
  kPath,
  // The list is at its end.
  kEnd,
  // Reading the descriptor failed with Error().
  kReadFailed,
  // A path is longer than any path a command line can give (kLongestPath): the list is not
  // one of paths.
  kTooLong,
  // A line holds a NUL byte, which no path holds.
  kNulInLine,
};

class PathList {
 public:
  // The longest path taken: the longest argument the system passes to a program.
  static constexpr std::size_t kLongestPath = 128 * 1024;
  static constexpr std::size_t kBlock = 64 * 1024;

  // Reads fd, which stays the caller's. Before a read that would wait for more of the list,
  // as from a pipe whose writer has not written it yet, calls before_waiting.
  PathList(int fd, PathSeparator separator, std::function<void()> before_waiting);
  PathList(const PathList&) = delete;
  PathList& operator=(const PathList&) = delete;
  ~PathList();

  // Takes the next path into path. After anything but kPath, the list gives nothing more.
  ListStep Next(std::string& path);
  // The error of kReadFailed.
  int Error() const { return error_; }
  // The number of the line (or record) that the last step was in, from 1.
  std::size_t Record() const { return record_; }

 private:
  // Reads the next block; false at the end or on an error.
  bool Fill();

  int fd_;
  char separator_;
  std::function<void()> before_waiting_;
  std::unique_ptr<char[]> block_;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  int error_ = 0;
  std::size_t record_ = 0;
};

}  // namespace htmltitles
