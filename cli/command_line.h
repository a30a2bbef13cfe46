// The driver's command line: the options of the option table (short ones may be bundled,
// "-Hq"), "--" before a path whose name begins with "-", and the paths to read.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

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
  // A file that cannot be read or a directory that cannot be listed is reported, and the run
  // goes on.
  bool keep_going = false;
  // The paths of the files without a title line instead of the titles.
  bool files_without_title = false;
  // Each title as a browser shows it, in UTF-8, instead of the first title line's text.
  bool decode = false;
  // The findings of the checks of each site instead of the titles; a title of more code
  // points than max_length is long, one of fewer than min_length short (0: no limit).
  bool check = false;
  unsigned max_length = 0;
  unsigned min_length = 0;
  // Every subdirectory too, at any depth; with follow, through symbolic links as well.
  bool recursive = false;
  bool follow = false;
  // Each directory's entries by name instead of in listing order.
  bool sort = false;
  // The patterns of the entries left out, in the order given.
  std::vector<std::string> exclude;
  // The path operands' bytes, in the order given; none for the current directory.
  std::vector<std::string> operands;
  // The file that lists the paths instead, one a line or each ended by NUL; "-" for
  // standard input. At most one of them, and then no operands.
  std::optional<std::string> files_from;
  std::optional<std::string> files0_from;
  // Set when the command line is not usable; says why.
  std::optional<std::string> error;
};

CommandLine ParseCommandLine(std::span<const char* const> arguments);

}  // namespace htmltitles::cli
