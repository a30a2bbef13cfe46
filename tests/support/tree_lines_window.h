// A tree's window that keeps what a run shows as lines: "below+name=title", "cannot list
// below: reason" and "loop below", so that runs can be compared line by line; in a run over
// paths also "read directory" and "file path=title" (or "file path" without one).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/run/paths_run.h"

namespace htmltitles::test {

class TreeLinesWindow final : public PathsWindow {
 public:
  explicit TreeLinesWindow(std::string top) : top_(std::move(top)) {}
  void ReadDirectory(std::string_view directory, bool) override {
    top_ = directory;
    lines.push_back("read " + top_);
  }
  void ShowFileOperand(std::string_view path, const std::optional<Text>& title,
                       const TitlePlace&) override {
    lines.push_back("file " + std::string(path) + (title ? "=" + *title : std::string()));
  }
  Text DirectoryText() override { return top_; }
  void ClearTitles() override { lines.clear(); }
  void EnterDirectory(std::string_view below) override { below_ = below; }
  void AppendTitle(std::string_view name, std::string_view title) override {
    lines.push_back(below_ + std::string(name) + "=" + std::string(title));
  }
  void ShowErrorBox(std::string_view, std::string_view reason) override {
    lines.push_back("cannot list " + below_ + ": " + std::string(reason));
  }
  void ReportLoop(std::string_view below) override {
    lines.push_back("loop " + std::string(below));
  }

  std::vector<std::string> lines;

 private:
  std::string top_;
  std::string below_;
};

}  // namespace htmltitles::test
