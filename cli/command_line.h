// The driver's command line: the options of the option table (short ones may be bundled,
// "-Hq"), "--" before a directory whose name begins with "-", and at most one directory.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace htmltitles::cli {

// How each title is written to standard output.
struct OutputFormat {
  // The file's name and a tab before each title.
  bool with_file_name = false;
  // Lines end with NUL instead of LF.
  bool null_terminated = false;
  // One JSON object a line (see json_line.h).
  bool json = false;
};

struct CommandLine {
  bool help = false;
  bool version = false;
  // No time line on standard error.
  bool quiet = false;
  // Threads that read the files; 0 for the default, 1 for one file after another.
  unsigned threads = 0;
  OutputFormat format;
  // The directory argument's bytes; empty when none was given or it was empty.
  std::string directory;
  bool directory_given = false;
  // Set when the command line is not usable; says why.
  std::optional<std::string> error;

  // What the run reads: the argument as given, the current directory without one.
  std::string DirectoryToRead() const { return directory_given ? directory : "."; }
};

CommandLine ParseCommandLine(std::span<const char* const> arguments);

}  // namespace htmltitles::cli
