// completion_generator SHELL FILE: writes the driver's completion script for SHELL (bash, zsh
// or fish) to FILE. The build runs it, so that the installed scripts hold the options that the
// driver it builds takes; it is not installed itself.
#include <cstdio>
#include <fstream>

#include "cli/option_table.h"
#include "cli/shell_completion.h"

int main(int argc, char** argv) {
  using namespace htmltitles::cli;
  const std::optional<Shell> shell = argc == 3 ? ShellNamed(argv[1]) : std::nullopt;
  if (!shell) {
    std::fputs("usage: completion_generator bash|zsh|fish FILE\n", stderr);
    return 64;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << CompletionScript(*shell, Options());
  file.close();
  if (!file) {
    std::fprintf(stderr, "completion_generator: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
