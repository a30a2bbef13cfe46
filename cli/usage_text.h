// The usage that --help prints: a fixed opening and end around the options, whose lines are
// made from the option table (option_table.h).
#pragma once

#include <cstddef>
#include <string>

namespace htmltitles::cli {

struct Option;

// Lines of the usage are at most this wide.
inline constexpr std::size_t kUsageWidth = 80;

extern const std::string kUsage;

// The option's help with each "{name}" replaced by its number.
std::string HelpWithNumbers(const Option& option);

}  // namespace htmltitles::cli
