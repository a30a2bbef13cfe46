/*
 * Answers --help and --version without Qt: AnswerAsked picks the answer from the arguments,
 * AnswerText gives its fixed text, and WriteAnswer prints that and returns the status that main
 * ends with.
 */
#include "app/program/help_and_version.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/platform/standard_output.h"

#ifndef HTMLTITLES_VERSION
#error "the build defines HTMLTITLES_VERSION as the project's version"
#endif

namespace htmltitles {
namespace {

constexpr int kAnswered = 0;
constexpr int kOutputFailed = 74;

// The macro must expand to a string literal, since the pieces are joined at compile time.
constexpr std::string_view kVersion = "htmltitles " HTMLTITLES_VERSION "\n";

constexpr std::string_view kUsage =
    "Usage: htmltitles [--help | --version]\n"
    "Opens a window that collects the title of every HTML file (*.htm*) in a\n"
    "directory: type the directory, press Parse, and the titles show one per line,\n"
    "with the time the run took.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the name and version and exit\n"
    "\n"
    "The window takes no other options; any other argument is ignored.\n"
    "For the terminal and scripts, htmltitles-cli prints the titles of directories,\n"
    "files and web archives (htmltitles-cli --help).\n"
    "Manuals: man htmltitles, man htmltitles-cli.\n";

}  // namespace

std::optional<ProgramAnswer> AnswerAsked(std::span<const char* const> arguments) {
  std::optional<ProgramAnswer> asked;
  for (const std::string_view argument : arguments) {
    if (argument == "--help") {
      // Help wins wherever it stands, so the search can stop here; --version is only remembered,
      // because --help may still follow. The arguments --version --help therefore give kHelp.
      return ProgramAnswer::kHelp;
    }
    if (argument == "--version") {
      asked = ProgramAnswer::kVersion;
    }
  }
  return asked;
}

std::string_view AnswerText(ProgramAnswer answer) {
  return answer == ProgramAnswer::kHelp ? kUsage : kVersion;
}

int WriteAnswer(ProgramAnswer answer) {
  // A reader that goes away shows up as EPIPE, not as a signal that ends the program.
  std::signal(SIGPIPE, SIG_IGN);
  int error = 0;
  if (!WriteAnswerOnStandardOutput(AnswerText(answer), error)) {
    // The cause is worded from error rather than errno, which later calls may overwrite.
    std::fprintf(stderr, "htmltitles: cannot write to standard output: %s\n", std::strerror(error));
    return kOutputFailed;
  }
  return kAnswered;
}

}  // namespace htmltitles
