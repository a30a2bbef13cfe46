// Where the paths of a run come from: the command line's operands (the current directory
// when there are none), or a list of paths (--files-from, --files0-from) read as it comes, so
// that a path is read as soon as it has arrived and a list of any length takes the same
// memory. Each path is then taken as an operand is.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/run/paths_run.h"

namespace htmltitles::cli {

class OperandSource : public PathSource {
 public:
  // After kFailed, why, as a line for standard error.
  virtual std::string Failure() const { return {}; }
};

// The operands of the command line, or the list it names; before_waiting is called before
// the list is read where that would wait for its writer. A list that cannot be opened gives
// a source whose first step fails.
std::unique_ptr<OperandSource> MakeOperandSource(const CommandLine& command_line,
                                                 std::function<void()> before_waiting);

}  // namespace htmltitles::cli
