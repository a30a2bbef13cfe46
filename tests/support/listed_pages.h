// The pages of the engines' tests: a tree of them, a source of paths from a vector, and the
// list such a source gives: every page of a tree by its path, with two of its directories
// among them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/run/paths_run.h"
#include "tests/support/temp_dir.h"

namespace htmltitles::test {

// Seventeen directories of pages titled by their path: the top with top_pages, and four below
// it with three of their own, each with pages_each.
inline void WritePageTree(const TempDir& site, int top_pages, int pages_each) {
  const auto pages = [&site](const std::string& below, int count) {
    for (int page = 0; page < count; ++page) {
      site.Write(below + "p" + std::to_string(page) + ".htm",
                 "<title>" + below + std::to_string(page) + "</title>\n");
    }
  };
  pages("", top_pages);
  for (int a = 0; a < 4; ++a) {
    const std::string outer = "d" + std::to_string(a) + "/";
    std::filesystem::create_directory(site / outer);
    pages(outer, pages_each);
    for (int b = 0; b < 3; ++b) {
      const std::string inner = outer + "e" + std::to_string(b) + "/";
      std::filesystem::create_directory(site / inner);
      pages(inner, pages_each);
    }
  }
}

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
