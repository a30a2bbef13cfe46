// The driver's options in one table: each option's spellings, what it sets, the range of the
// number it takes, its words in the usage and in completion menus, and the options it does
// not combine with. The command line's parsing, the usage that --help prints and the shells'
// completions all read it, so that none of them names an option, spelling or limit that the
// parsing does not take.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace htmltitles::cli {

struct CommandLine;

// The headings under which the usage lists the options, in its order.
enum class OptionGroup { kOutput, kCheck, kReading, kOther };

// The numbers an option takes: from least to most.
struct NumberRange {
  unsigned least = 0;
  unsigned most = 0;
};

// A number that an option's help names: "{name}" in the help stands for value.
struct HelpNumber {
  std::string_view name;
  unsigned value = 0;
};

struct Option {
  char short_name = '\0';  // '\0' where there is only the long form
  // Without the leading "--". Empty for "--" alone, which ends the options and sets nothing.
  std::string_view long_name{};
  OptionGroup group = OptionGroup::kOther;
  // An option sets a switch, or takes a number in range, the path of a file or a pattern
  // (each one given added to the others), whose name in the usage is value_name and whose
  // meaning in the messages is value_meaning.
  bool& (*flag)(CommandLine&) = nullptr;
  unsigned& (*number)(CommandLine&) = nullptr;
  std::optional<std::string>& (*file)(CommandLine&) = nullptr;
  std::vector<std::string>& (*patterns)(CommandLine&) = nullptr;
  NumberRange range{};
  std::string_view value_name{};
  std::string_view value_meaning{};
  // Words for the usage, which wraps them; "\n" breaks the line there.
  std::string_view help{};
  std::array<HelpNumber, 5> help_numbers{};
  // One short phrase (well under 50 characters) that a completion menu shows beside the
  // spellings, where the help is too long for a line.
  std::string_view summary{};
  // The long names of the options that the parsing refuses beside this one, which
  // completion therefore does not offer after it.
  std::array<std::string_view, 2> refused_with{};

  bool EndsOptions() const { return long_name.empty(); }
  bool TakesNumber() const { return number != nullptr; }
  bool TakesFile() const { return file != nullptr; }
  bool TakesPattern() const { return patterns != nullptr; }
  bool TakesValue() const { return TakesNumber() || TakesFile() || TakesPattern(); }
};

// The options, in the order the usage lists them within their groups.
std::span<const Option> Options();

}  // namespace htmltitles::cli
