// The driver's command line: [--help] [--] [DIRECTORY].
#pragma once

#include <optional>
#include <span>
#include <string>

namespace htmltitles::cli {

struct CommandLine {
  bool help = false;
  // The directory argument's bytes; empty when none was given.
  std::string directory;
  // Set when the command line is not usable; says why.
  std::optional<std::string> error;
};

CommandLine ParseCommandLine(std::span<const char* const> arguments);

inline constexpr const char* kUsage =
    "Usage: htmltitles-cli [--] [DIRECTORY]\n"
    "Prints the title of every HTML file (*.htm*) in DIRECTORY, one per line, in the\n"
    "order the directory lists them. Without DIRECTORY, the root directory is read.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --          take what follows as the directory, even if it begins with \"-\"\n"
    "\n"
    "Exit status: 0 done, 1 the directory cannot be listed, 2 a file cannot be read,\n"
    "64 wrong usage, 74 the titles cannot be written.\n";

}  // namespace htmltitles::cli
