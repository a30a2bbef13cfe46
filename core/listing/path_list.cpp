/*
 * Splits a byte stream into records with poll, read and memchr. Take scans the block between at_
 * and filled_ and calls Fill only once that range is used up. A record that spans blocks gathers
 * in taking_, which outlives a kWouldWait return together with begun_, so the next call resumes
 * it.
 */
#include "core/listing/path_list.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace htmltitles {

PathList::PathList(int fd, PathSeparator separator, std::function<void()> before_waiting)
    : fd_(fd),
      separator_(static_cast<char>(separator)),
      before_waiting_(std::move(before_waiting)),
      block_(std::make_unique<char[]>(kBlock)) {}

PathList::~PathList() = default;

PathList::Filled PathList::Fill(bool may_wait) {
  at_ = 0;
  filled_ = 0;
  pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
  int polled = 0;
  do {
    // The zero timeout only asks whether data is there. A failure other than EINTR falls through,
    // leaving it to read to report an error.
    polled = poll(&ready, 1, 0);
  } while (polled < 0 && errno == EINTR);
  if (polled == 0) {
    if (!may_wait) {
      return Filled::kWouldWait;
    }
    if (before_waiting_) {
      before_waiting_();
    }
  }
  for (;;) {
    const ssize_t count = read(fd_, block_.get(), kBlock);
    if (count > 0) {
      filled_ = static_cast<std::size_t>(count);
      return Filled::kBlock;
    }
    if (count == 0) {
      return Filled::kOver;
    }
    if (errno != EINTR) {
      error_ = errno;
      return Filled::kOver;
    }
  }
}

ListStep PathList::Take(std::string& path, bool may_wait) {
  path.clear();
  if (ended_) {
    return error_ != 0 ? ListStep::kReadFailed : ListStep::kEnd;
  }
  for (;;) {
    if (!begun_) {
      // Counted once per record, even when resumed, and for empty ones too: in "a\n\nb", b is
      // record 3.
      ++record_;
      begun_ = true;
    }
    bool complete = false;
    while (!complete) {
      if (at_ == filled_) {
        const Filled filled = Fill(may_wait);
        if (filled == Filled::kWouldWait) {
          return ListStep::kWouldWait;
        }
        if (filled == Filled::kOver) {
          ended_ = true;
          if (error_ != 0) {
            return ListStep::kReadFailed;
          }
          // What taking_ holds now is the last record, which had no separator after it.
          break;
        }
      }
      const char* begin = block_.get() + at_;
      const std::size_t left = filled_ - at_;
      const void* found = std::memchr(begin, separator_, left);
      const std::size_t taken =
          found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - begin)
                           : left;
      // Checked before appending, so taking_ never exceeds the bound: two full blocks (131072
      // bytes) still pass, one byte more ends the list.
      if (taking_.size() + taken > kLongestPath) {
        ended_ = true;
        return ListStep::kTooLong;
      }
      taking_.append(begin, taken);
      at_ += taken;
      if (found != nullptr) {
        ++at_;
        complete = true;
      }
    }
    begun_ = false;
    // With NUL as separator, memchr has already cut the record there.
    if (separator_ != '\0' && taking_.find('\0') != std::string::npos) {
      ended_ = true;
      return ListStep::kNulInLine;
    }
    if (!taking_.empty()) {
      // Swapped, so that neither the list nor its caller makes room anew for the next path.
      path.swap(taking_);
      taking_.clear();
      return ListStep::kPath;
    }
    if (ended_) {
      return ListStep::kEnd;
    }
  }
}

}  // namespace htmltitles
