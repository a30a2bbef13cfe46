// The option a mistyped long name was most likely meant to be, for the usage error that
// reports it: "unknown option '--jsn'; did you mean '--json'?".
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "cli/option_table.h"

namespace htmltitles::cli {

// The edits that turn one text into the other: characters (bytes) inserted, deleted or
// replaced, and two neighbours swapped, each swap one edit and no character edited twice.
std::size_t EditDistance(std::string_view from, std::string_view to);

// The long name, without "--", nearest to the name typed (also without "--"): at most two
// edits away and fewer than half the typed name's length, so that a name far from every
// option gets no suggestion. Among names as near, the table's first.
std::optional<std::string_view> NearestLongName(std::string_view typed,
                                                std::span<const Option> options);

}  // namespace htmltitles::cli
