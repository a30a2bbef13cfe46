// The driver's command line: options (short ones may be bundled, "-Hq"), "--" before a
// directory whose name begins with "-", and at most one directory.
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
  // One JSON object a line (see kUsage).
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

inline constexpr const char* kUsage =
    "Usage: htmltitles-cli [OPTION]... [--] [DIRECTORY]\n"
    "Prints the title of every HTML file (*.htm*) in DIRECTORY, one per line, in the\n"
    "order the directory lists them. Without DIRECTORY, the current directory is read;\n"
    "an empty DIRECTORY is the root directory. The time the run took goes to standard\n"
    "error.\n"
    "\n"
    "Output:\n"
    "  -H, --with-filename  put the file's name and a tab before each title\n"
    "  -0, --null           end each line with NUL instead of a newline\n"
    "      --json           one JSON object a line: {\"name\": ..., \"title\": ...};\n"
    "                       a name or title that is not valid UTF-8 has U+FFFD for\n"
    "                       each invalid sequence, and its exact bytes in hexadecimal\n"
    "                       in \"name_bytes\" or \"title_bytes\"; not with -H or -0\n"
    "  -q, --quiet          write no time line\n"
    "\n"
    "Reading:\n"
    "  -j, --threads N      read with N threads (1 to 256); 1 reads one file after\n"
    "                       another; by default the smaller of the processor's\n"
    "                       threads and 8 start, and more, up to 32, join while\n"
    "                       the files come from the disk\n"
    "\n"
    "Other:\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the name and version and exit\n"
    "  --                   take what follows as the directory, even if it begins\n"
    "                       with \"-\"\n"
    "\n"
    "Exit status: 0 done, 1 the directory cannot be listed, 2 a file cannot be read,\n"
    "64 wrong usage, 74 the titles cannot be written.\n";

}  // namespace htmltitles::cli
