/*
 * Hands a run its paths one step at a time, either from operands held in memory or from a list
 * read through PathList. MakeOperandSource picks the source, and each step then gives a path, the
 * end or a failure. An error in opening a list is kept at construction and reported by the first
 * step, after which Failure() holds the line to print.
 */
#include "cli/operand_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "core/listing/path_list.h"

namespace htmltitles::cli {
namespace {

// Without operands the one path is ".", and Joined() is false, which tells this "." from one given
// on the command line; the help of --with-filename describes the two cases.
class CommandLineOperands final : public OperandSource {
 public:
  explicit CommandLineOperands(const std::vector<std::string>& operands)
      : operands_(operands.empty() ? std::vector<std::string>{"."} : operands),
        joined_(!operands.empty()) {}

  Step Next(std::string& path) override {
    if (next_ == operands_.size()) {
      return Step::kEnd;
    }
    path = operands_[next_++];
    return Step::kPath;
  }
  bool Joined() const override { return joined_; }
  // "-" among the operands; in a list of paths, it names a file.
  bool IsStandardInput(const std::string& path) const override { return path == "-"; }

 private:
  std::vector<std::string> operands_;
  bool joined_;
  std::size_t next_ = 0;
};

// The list's descriptor, closed at the end unless it is standard input.
class ListDescriptor {
 public:
  explicit ListDescriptor(int fd) : fd_(fd) {}
  ~ListDescriptor() {
    // A failed open leaves -1 here, which is no descriptor to close.
    if (fd_ >= 0 && fd_ != STDIN_FILENO) {
      close(fd_);
    }
  }
  // A copy would close the same descriptor twice.
  ListDescriptor(const ListDescriptor&) = delete;
  ListDescriptor& operator=(const ListDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Members are initialised in the order they are declared: name_ before fd_, which reads it, and
// open_error_ straight after, while errno is still the one open() set.
class ListedOperands final : public OperandSource {
 public:
  ListedOperands(std::string name, PathSeparator separator, std::function<void()> before_waiting)
      : name_(std::move(name)),
        fd_(name_ == "-" ? STDIN_FILENO : open(name_.c_str(), O_RDONLY | O_CLOEXEC)),
        open_error_(fd_.Get() < 0 ? errno : 0),
        separator_(separator) {
    if (open_error_ == 0) {
      list_.emplace(fd_.Get(), separator, std::move(before_waiting));
    }
  }

  Step Next(std::string& path) override { return Take(path, true); }
  Step TryNext(std::string& path) override { return Take(path, false); }
  std::string Failure() const override { return failure_; }
  bool Joined() const override { return true; }

 private:
  Step Take(std::string& path, bool may_wait) {
    // No list means that open() failed. Entry() dereferences list_, so it may be called only past
    // this point.
    if (!list_) {
      failure_ = Cannot(std::strerror(open_error_));
      return Step::kFailed;
    }
    switch (may_wait ? list_->Next(path) : list_->TryNext(path)) {
      case ListStep::kPath:
        return Step::kPath;
      case ListStep::kWouldWait:
        return Step::kWouldWait;
      case ListStep::kEnd:
        return Step::kEnd;
      case ListStep::kReadFailed:
        failure_ = Cannot(std::strerror(list_->Error()));
        break;
      case ListStep::kTooLong:
        failure_ = Cannot(Entry() + " is longer than any path (" +
                          std::to_string(PathList::kLongestPath) + " bytes)");
        break;
      case ListStep::kNulInLine:
        failure_ = Cannot(Entry() + " holds a NUL byte; '--files0-from' reads paths that NUL ends");
        break;
    }
    return Step::kFailed;
  }
  std::string Cannot(const std::string& reason) const {
    return "htmltitles-cli: cannot read the list '" + name_ + "': " + reason;
  }
  std::string Entry() const {
    return (separator_ == PathSeparator::kLine ? "line " : "record ") +
           std::to_string(list_->Record());
  }

  std::string name_;
  ListDescriptor fd_;
  int open_error_;
  PathSeparator separator_;
  std::optional<PathList> list_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<OperandSource> MakeOperandSource(const CommandLine& command_line,
                                                 std::function<void()> before_waiting) {
  // Once a list is named, the operands are not looked at. Were both lists set, this one would win;
  // the option table has each refuse the other.
  if (command_line.files_from) {
    return std::make_unique<ListedOperands>(*command_line.files_from, PathSeparator::kLine,
                                            std::move(before_waiting));
  }
  if (command_line.files0_from) {
    return std::make_unique<ListedOperands>(*command_line.files0_from, PathSeparator::kNul,
                                            std::move(before_waiting));
  }
  return std::make_unique<CommandLineOperands>(command_line.operands);
}

}  // namespace htmltitles::cli
