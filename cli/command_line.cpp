#include "command_line.h"

#include <string_view>

namespace htmltitles::cli {
namespace {

// An option that switches something on. An option with a value would take its value from
// the rest of its argument ("-j4", "--threads=4") or from the next one.
struct Option {
  char short_name;  // '\0' where there is only the long form
  std::string_view long_name;
  bool& (*flag)(CommandLine&);
};

constexpr Option kOptions[] = {
    {'H', "with-filename", [](CommandLine& line) -> bool& { return line.format.with_file_name; }},
    {'0', "null", [](CommandLine& line) -> bool& { return line.format.null_terminated; }},
    {'\0', "json", [](CommandLine& line) -> bool& { return line.format.json; }},
    {'q', "quiet", [](CommandLine& line) -> bool& { return line.quiet; }},
    {'h', "help", [](CommandLine& line) -> bool& { return line.help; }},
    {'\0', "version", [](CommandLine& line) -> bool& { return line.version; }},
};

const Option* FindShort(char name) {
  for (const Option& option : kOptions) {
    if (option.short_name != '\0' && option.short_name == name) {
      return &option;
    }
  }
  return nullptr;
}

const Option* FindLong(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.long_name == name) {
      return &option;
    }
  }
  return nullptr;
}

// Sets the flags of one argument that begins with "-"; the reason when it names no option.
std::optional<std::string> TakeOptions(std::string_view argument, CommandLine& line) {
  if (argument.starts_with("--")) {
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    const Option* option = FindLong(name);
    if (option == nullptr) {
      return "unknown option '--" + std::string(name) + "'";
    }
    if (name.size() + 2 != argument.size()) {
      return "option '--" + std::string(name) + "' takes no value";
    }
    option->flag(line) = true;
    return std::nullopt;
  }
  for (const char name : argument.substr(1)) {
    const Option* option = FindShort(name);
    if (option == nullptr) {
      std::string reason = "unknown option '-" + std::string(1, name) + "'";
      if (argument.size() > 2) {
        reason += " in '" + std::string(argument) + "'";
      }
      return reason;
    }
    option->flag(line) = true;
  }
  return std::nullopt;
}

std::optional<std::string> BadCombination(const OutputFormat& format) {
  if (format.json && format.with_file_name) {
    return std::string(
        "'--json' and '--with-filename' do not combine: each JSON object holds "
        "the name");
  }
  if (format.json && format.null_terminated) {
    return std::string(
        "'--json' and '--null' do not combine: a JSON line never holds a line "
        "break");
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine result;
  bool options_ended = false;
  for (std::string_view argument : arguments) {
    if (!options_ended && argument.size() > 1 && argument.front() == '-') {
      if (argument == "--") {
        options_ended = true;
      } else if ((result.error = TakeOptions(argument, result))) {
        return result;
      }
      continue;
    }
    if (result.directory_given) {
      result.error = "only one directory can be given, but '" + std::string(argument) +
                     "' follows '" + result.directory + "'";
      return result;
    }
    result.directory = argument;
    result.directory_given = true;
  }
  if (!result.help && !result.version) {
    result.error = BadCombination(result.format);
  }
  return result;
}

}  // namespace htmltitles::cli
