// The entries that a run leaves out (--exclude): glob patterns matched with fnmatch and
// FNM_PATHNAME, so that "*" and "?" never match a "/". A pattern without "/" matches an
// entry's name at any depth ("node_modules", "*.bak.html"); one with "/" matches the entry's
// whole path below the directory given ("drafts/*.html", "*/old"). A path given by itself is
// matched as given, a pattern without "/" against its name part. Letter case counts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace htmltitles {

class ExcludedPaths {
 public:
  explicit ExcludedPaths(std::span<const std::string> patterns);

  // Whether the entry name of the directory below the top (empty for the top itself,
  // otherwise ending in "/") is left out.
  bool Excludes(std::string_view below, std::string_view name) const;
  // Whether a path given by itself is left out.
  bool ExcludesGiven(std::string_view path) const;

 private:
  bool Matches(std::string_view path, std::string_view name) const;

  // Matched against the name alone, and against the path, in the order given.
  std::vector<std::string> name_patterns_;
  std::vector<std::string> path_patterns_;
};

}  // namespace htmltitles
