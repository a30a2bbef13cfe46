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

namespace htmltitles::cli {

enum class SourceStep { kPath, kEnd, kFailed };

class OperandSource {
 public:
  virtual ~OperandSource() = default;
  // Takes the next path. On kFailed, Failure() says why, as a line for standard error, and
  // the source gives nothing more.
  virtual SourceStep Next(std::string& path) = 0;
  virtual std::string Failure() const { return {}; }
  // Whether a record's path joins the path given with the name ("-H"): not for the current
  // directory read because no path was given.
  virtual bool Joined() const = 0;
};

// The operands of the command line, or the list it names; before_waiting is called before
// the list is read where that would wait for its writer. A list that cannot be opened gives
// a source whose first step fails.
std::unique_ptr<OperandSource> MakeOperandSource(const CommandLine& command_line,
                                                 std::function<void()> before_waiting);

}  // namespace htmltitles::cli
