#include "command_line.h"

#include <charconv>
#include <string_view>

#include "core/read_threads.h"

namespace htmltitles::cli {
namespace {

// The one option with a value, which it takes from the rest of its argument ("-j4",
// "--threads=4") or from the next one.
constexpr char kThreadsShort = 'j';
constexpr std::string_view kThreadsLong = "threads";

std::optional<std::string> TakeThreads(std::string_view value, std::string_view spelled,
                                       CommandLine& line) {
  unsigned threads = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || threads < 1 ||
      threads > kMostReadThreads) {
    return "option '" + std::string(spelled) + "' takes a number of threads from 1 to " +
           std::to_string(kMostReadThreads) + ", not '" + std::string(value) + "'";
  }
  line.threads = threads;
  return std::nullopt;
}

// The thread count from the rest of its argument when there is one, else from the next
// argument, which is then taken.
std::optional<std::string> TakeThreadsFrom(std::optional<std::string_view> attached,
                                           const char* next, std::string_view spelled,
                                           bool& took_next, CommandLine& line) {
  if (attached) {
    return TakeThreads(*attached, spelled, line);
  }
  if (next == nullptr) {
    return "option '" + std::string(spelled) + "' needs a number of threads";
  }
  took_next = true;
  return TakeThreads(next, spelled, line);
}

// An option that switches something on.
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

// Sets the options of one argument that begins with "-"; the reason when it is not usable.
// An option that needs a value and finds none in its argument takes next, if there is one,
// and sets took_next.
std::optional<std::string> TakeOptions(std::string_view argument, const char* next, bool& took_next,
                                       CommandLine& line) {
  if (argument.starts_with("--")) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(2, equals - 2);
    if (name == kThreadsLong) {
      const std::optional<std::string_view> attached =
          equals == std::string_view::npos ? std::nullopt
                                           : std::optional(argument.substr(equals + 1));
      return TakeThreadsFrom(attached, next, "--threads", took_next, line);
    }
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
  for (std::size_t at = 1; at < argument.size(); ++at) {
    const char name = argument[at];
    if (name == kThreadsShort) {
      const std::optional<std::string_view> attached =
          at + 1 < argument.size() ? std::optional(argument.substr(at + 1)) : std::nullopt;
      return TakeThreadsFrom(attached, next, "-j", took_next, line);
    }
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
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    if (!options_ended && argument.size() > 1 && argument.front() == '-') {
      if (argument == "--") {
        options_ended = true;
        continue;
      }
      const char* next = index + 1 < arguments.size() ? arguments[index + 1] : nullptr;
      bool took_next = false;
      if ((result.error = TakeOptions(argument, next, took_next, result))) {
        return result;
      }
      index += took_next ? 1 : 0;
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
