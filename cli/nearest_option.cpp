/*
 * Finds the long option name closest to a mistyped one by computing the edit distance to each name
 * in the table and keeping the smallest that passes both limits.
 */
#include "cli/nearest_option.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace htmltitles::cli {
namespace {

constexpr std::size_t kMostEdits = 2;

}  // namespace

std::size_t EditDistance(std::string_view from, std::string_view to) {
  // Three rows of the table of distances between the prefixes: the one before the last is
  // what a swap of neighbours looks back to.
  std::vector<std::size_t> before_last(to.size() + 1);
  std::vector<std::size_t> last(to.size() + 1);
  std::vector<std::size_t> row(to.size() + 1);
  // Turning an empty prefix into j characters takes j insertions.
  std::iota(last.begin(), last.end(), std::size_t{0});
  for (std::size_t i = 1; i <= from.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t replaced = last[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, replaced});
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        row[j] = std::min(row[j], before_last[j - 2] + 1);
      }
    }
    // Rotates the buffers: the finished row becomes last, and the oldest is overwritten next.
    std::swap(before_last, last);
    std::swap(last, row);
  }
  return last[to.size()];
}

std::optional<std::string_view> NearestLongName(std::string_view typed,
                                                std::span<const Option> options) {
  std::optional<std::string_view> nearest;
  std::size_t nearest_distance = kMostEdits + 1;
  for (const Option& option : options) {
    if (option.EndsOptions()) {
      continue;
    }
    const std::size_t distance = EditDistance(typed, option.long_name);
    // The strict comparison keeps the earlier of equals. "jsn" is 1 edit from "json", and 2 < 3
    // passes; "js" is 2 away, and 4 < 2 fails.
    if (distance < nearest_distance && 2 * distance < typed.size()) {
      nearest = option.long_name;
      nearest_distance = distance;
    }
  }
  return nearest;
}

}  // namespace htmltitles::cli
