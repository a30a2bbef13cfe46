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
  // Only from TryNext: the next path has not come yet, and taking it would wait.
  kWouldWait,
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

  // Takes the next path into path. After anything but kPath (and kWouldWait), the list gives
  // nothing more.
  ListStep Next(std::string& path) { return Take(path, true); }
  // The same, or kWouldWait where the path has yet to come: what has come of it is kept for
  // the next step.
  ListStep TryNext(std::string& path) { return Take(path, false); }
  // The error of kReadFailed.
  int Error() const { return error_; }
  // The number of the line (or record) that the last step was in, from 1.
  std::size_t Record() const { return record_; }

 private:
  enum class Filled { kBlock, kOver, kWouldWait };
  ListStep Take(std::string& path, bool may_wait);
  // Reads the next block; kOver at the end or on an error, kWouldWait without may_wait where
  // the read would wait.
  Filled Fill(bool may_wait);

  int fd_;
  char separator_;
  std::function<void()> before_waiting_;
  std::unique_ptr<char[]> block_;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  int error_ = 0;
  std::size_t record_ = 0;
  // The path being taken, and whether a step has begun it.
  std::string taking_;
  bool begun_ = false;
};

}  // namespace htmltitles
