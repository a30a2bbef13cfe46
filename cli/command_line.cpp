/*
 * Turns the program's arguments into a CommandLine, or into one whose error field says why they
 * are unusable. ParseCommandLine runs a fresh Parser, which walks the arguments left to right and
 * sends each to TakeLong, TakeShort or TakeOperand; both option paths look the name up in the
 * option table and meet in Take, which stores the value. A Reason travels back up the calls, empty
 * on success, and the first one that is set ends the walk. Rules that span several options are
 * checked last, so the order of the arguments does not matter to them.
 */
#include "cli/command_line.h"

#include <charconv>
#include <string_view>

#include "cli/nearest_option.h"
#include "cli/option_table.h"

namespace htmltitles::cli {
namespace {

using Reason = std::optional<std::string>;

// Null when no option has this letter. An entry whose short name is '\0' has no short form and is
// skipped.
const Option* FindShort(char name) {
  for (const Option& option : Options()) {
    if (option.short_name != '\0' && option.short_name == name) {
      return &option;
    }
  }
  return nullptr;
}

const Option* FindLong(std::string_view name) {
  for (const Option& option : Options()) {
    if (option.long_name == name) {
      return &option;
    }
  }
  return nullptr;
}

Reason TakeNumber(const Option& option, std::string_view value, std::string_view spelled,
                  CommandLine& line) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole value must be digits: "12x" stops the conversion at the x, so end falls short and
  // the value is refused, as are a sign and a number too large for unsigned. Both ends of the
  // range are allowed.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
      number < option.range.least || number > option.range.most) {
    return "option '" + std::string(spelled) + "' takes " + std::string(option.value_meaning) +
           " from " + std::to_string(option.range.least) + " to " +
           std::to_string(option.range.most) + ", not '" + std::string(value) + "'";
  }
  option.number(line) = number;
  return std::nullopt;
}

// Takes the arguments one after another; an option's value may be the next one.
class Parser {
 public:
  explicit Parser(std::span<const char* const> arguments) : arguments_(arguments) {}

  CommandLine Parse() {
    for (; index_ < arguments_.size(); ++index_) {
      const std::string_view argument = arguments_[index_];
      // A lone "-" is an operand, and so is everything after the options have ended. Until then,
      // options are still recognized after operands.
      if (!options_ended_ && argument.size() > 1 && argument.front() == '-') {
        line_.error = argument.starts_with("--") ? TakeLong(argument) : TakeShort(argument);
      } else {
        line_.error = TakeOperand(argument);
      }
      if (line_.error) {
        return line_;
      }
    }
    // Help or version makes conflicts between the other options irrelevant, but an unknown option
    // or a bad value has already returned above.
    if (!line_.help && !line_.version) {
      line_.error = BadCombination(line_);
    }
    return line_;
  }

 private:
  // "--name" or "--name=value".
  Reason TakeLong(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    // Without "=", equals is npos and the count is still large enough to reach the end. A bare
    // "--" is looked up here under the empty name.
    const std::string_view name = argument.substr(2, equals - 2);
    const Option* option = FindLong(name);
    if (option == nullptr) {
      std::string reason = "unknown option '--" + std::string(name) + "'";
      if (const std::optional<std::string_view> near = NearestLongName(name, Options())) {
        reason += "; did you mean '--" + std::string(*near) + "'?";
      }
      return reason;
    }
    // "--name=" attaches an empty value, which differs from none: Take then does not go on to the
    // next argument.
    const std::optional<std::string_view> attached =
        equals == std::string_view::npos ? std::nullopt
                                         : std::optional(argument.substr(equals + 1));
    return Take(*option, "--" + std::string(name), attached);
  }

  // One or more short options; one that takes a value takes the rest of the argument, if any.
  Reason TakeShort(std::string_view argument) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const char name = argument[at];
      const Option* option = FindShort(name);
      if (option == nullptr) {
        std::string reason = "unknown option '-";
        reason += name;
        reason += '\'';
        if (argument.size() > 2) {
          reason += " in '" + std::string(argument) + "'";
        }
        return reason;
      }
      const std::string spelled{'-', name};
      if (option->TakesValue()) {
        // For a letter that takes a value, "-xyz" gives x the value "yz", while "-x" alone leaves
        // Take to fetch the next argument.
        const std::optional<std::string_view> attached =
            at + 1 < argument.size() ? std::optional(argument.substr(at + 1)) : std::nullopt;
        return Take(*option, spelled, attached);
      }
      if (Reason reason = Take(*option, spelled, std::nullopt)) {
        return reason;
      }
    }
    return std::nullopt;
  }

  Reason Take(const Option& option, const std::string& spelled,
              std::optional<std::string_view> attached) {
    if (option.TakesValue()) {
      if (!attached && index_ + 1 >= arguments_.size()) {
        return "option '" + spelled + "' needs " + std::string(option.value_meaning);
      }
      // The increment consumes the next argument, so Parse does not see it again. It is taken as
      // it stands, even when it begins with "-".
      const std::string_view value = attached ? *attached : arguments_[++index_];
      if (option.TakesFile()) {
        option.file(line_) = std::string(value);
        return std::nullopt;
      }
      if (option.TakesPattern()) {
        // Patterns add up over repeated options, whereas a repeated file or number replaces the
        // earlier one.
        option.patterns(line_).emplace_back(value);
        return std::nullopt;
      }
      return TakeNumber(option, value, spelled, line_);
    }
    if (attached) {
      return "option '" + spelled + "' takes no value";
    }
    if (option.EndsOptions()) {
      options_ended_ = true;
    } else {
      option.flag(line_) = true;
    }
    return std::nullopt;
  }

  Reason TakeOperand(std::string_view argument) {
    line_.operands.emplace_back(argument);
    return std::nullopt;
  }

  static Reason BadCombination(const CommandLine& line) {
    if (line.files_from && line.files0_from) {
      return std::string(
          "'--files-from' and '--files0-from' do not combine: the paths come from one list");
    }
    if ((line.files_from || line.files0_from) && !line.operands.empty()) {
      return "extra operand '" + line.operands.front() + "': the paths come from the list of '" +
             (line.files_from ? "--files-from" : "--files0-from") + "'";
    }
    // Zero means no limit, so only a nonzero limit requires '--check'.
    if (!line.check && (line.max_length != 0 || line.min_length != 0)) {
      return std::string(line.max_length != 0 ? "'--max-length'" : "'--min-length'") +
             " is a limit of '--check', which is not given";
    }
    if (line.check && line.files_without_title) {
      return std::string(
          "'--check' and '--files-without-title' do not combine: a page without a title "
          "element is a finding of the check");
    }
    const OutputFormat& format = line.format;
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

  std::span<const char* const> arguments_;
  // The argument being taken; Take moves it on when a value stands in an argument of its own.
  std::size_t index_ = 0;
  bool options_ended_ = false;
  CommandLine line_;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  return Parser(arguments).Parse();
}

}  // namespace htmltitles::cli
