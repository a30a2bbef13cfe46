// A source of paths from a vector, and the list such a source gives in the tests of the
// engines: every page of a tree by its path, with two of its directories among them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/run/paths_run.h"

namespace htmltitles::test {

class VectorOfPaths final : public PathSource {
 public:
  explicit VectorOfPaths(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  Step Next(std::string& path) override {
    if (next_ == paths_.size()) {
      return Step::kEnd;
    }
    path = paths_[next_++];
    return Step::kPath;
  }
  bool Joined() const override { return true; }

 private:
  std::vector<std::string> paths_;
  std::size_t next_ = 0;
};

// The pages below top by path, in the order of their names, with the directories first and
// second named in the middle of them.
inline std::vector<std::string> PagesAmongDirectories(const std::string& top,
                                                      const std::string& first,
                                                      const std::string& second) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    if (entry.is_regular_file()) {
      paths.push_back(entry.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  const auto middle = paths.begin() + static_cast<std::ptrdiff_t>(paths.size() / 2);
  paths.insert(middle, {top + "/" + first, top + "/" + second});
  return paths;
}

}  // namespace htmltitles::test
