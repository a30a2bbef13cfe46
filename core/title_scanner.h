// Finds a file's title in its bytes as they arrive, in pieces of any size, and says as
// soon as the outcome is settled: once the line that holds the first "<title>" is complete,
// or at the first NUL. Gives exactly what splitting the whole file into lines and searching
// them gives, while holding no more of the file than the title itself.
#pragma once

#include <optional>
#include <string_view>

#include "text.h"

namespace htmltitles {

class TitleScanner {
 public:
  // Takes the next bytes of the file. False once the outcome is settled; later bytes
  // would not change it.
  bool Feed(std::string_view bytes);
  // The outcome once the file has ended (or the scan stopped early).
  std::optional<Text> Finish();

 private:
  enum class State { kSearching, kInTitle, kDone };

  void TakeLinePart(std::string_view part);
  void SearchLinePart(std::string_view part);
  void CollectTitlePart(std::string_view part);
  void EndLine();
  void Settle(std::optional<Text> title);

  State state_ = State::kSearching;
  // The lowered end of the line so far, short enough to hold a tag's beginning, followed
  // by the part being searched.
  Text window_;
  // The current line holds a "</title>" before any "<title>".
  bool closing_tag_seen_ = false;
  // The lowered bytes after the opening tag on its line.
  Text title_;
  std::optional<Text> result_;
};

}  // namespace htmltitles
