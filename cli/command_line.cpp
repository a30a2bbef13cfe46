#include "command_line.h"

#include <string_view>

namespace htmltitles::cli {

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine result;
  bool options_ended = false;
  bool have_directory = false;
  for (std::string_view argument : arguments) {
    if (!options_ended && argument.size() > 1 && argument.front() == '-') {
      if (argument == "--") {
        options_ended = true;
      } else if (argument == "--help" || argument == "-h") {
        result.help = true;
      } else {
        result.error = "unknown option '" + std::string(argument) + "'";
        return result;
      }
      continue;
    }
    if (have_directory) {
      result.error = "only one directory can be given, but '" + std::string(argument) +
                     "' follows '" + result.directory + "'";
      return result;
    }
    result.directory = argument;
    have_directory = true;
  }
  return result;
}

}  // namespace htmltitles::cli
