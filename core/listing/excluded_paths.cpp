/*
 * Sorts the exclusion patterns once, by whether they hold a "/", and then tests entries against
 * both groups. The two public tests only work out the path and the name part; Matches does the
 * matching and stops at the first pattern that fits.
 */
#include "core/listing/excluded_paths.h"

#include <fnmatch.h>

namespace htmltitles {
namespace {

// fnmatch needs both strings ended by NUL, which a listed name is not.
bool Glob(const std::string& pattern, const std::string& text) {
  // An error in fnmatch is nonzero too, so it counts as no match.
  return fnmatch(pattern.c_str(), text.c_str(), FNM_PATHNAME) == 0;
}

}  // namespace

ExcludedPaths::ExcludedPaths(std::span<const std::string> patterns) {
  for (const std::string& pattern : patterns) {
    (pattern.find('/') == std::string::npos ? name_patterns_ : path_patterns_).push_back(pattern);
  }
}

bool ExcludedPaths::Matches(std::string_view path, std::string_view name) const {
  if (!name_patterns_.empty()) {
    const std::string text(name);
    for (const std::string& pattern : name_patterns_) {
      if (Glob(pattern, text)) {
        return true;
      }
    }
  }
  if (!path_patterns_.empty()) {
    const std::string text(path);
    for (const std::string& pattern : path_patterns_) {
      if (Glob(pattern, text)) {
        return true;
      }
    }
  }
  return false;
}

bool ExcludedPaths::Excludes(std::string_view below, std::string_view name) const {
  // With no path patterns the joined path would go unused, and at the top it equals the name, so
  // neither case builds it. Otherwise "drafts/" and "a.html" give "drafts/a.html".
  if (below.empty() || path_patterns_.empty()) {
    return Matches(name, name);
  }
  std::string path(below);
  path += name;
  return Matches(path, name);
}

bool ExcludedPaths::ExcludesGiven(std::string_view path) const {
  const std::size_t slash = path.rfind('/');
  return Matches(path, slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace htmltitles
