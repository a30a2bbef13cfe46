// Finds a file's title in its bytes as they arrive, in pieces of any size, and says as
// soon as the outcome is settled: once the line that holds the first "<title>" is complete,
// or at the first NUL. Gives exactly what the plain steps of title_by_lines.h give, while
// holding no more of the file than the title itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/text.h"
#include "core/title/tag_search.h"

namespace htmltitles {

// The tags the scanner looks for, in any letter case.
inline constexpr std::string_view kOpeningTag = "<title>";
inline constexpr std::string_view kClosingTag = "</title>";

class TitleScanner {
 public:
  // The byte search is a choice only so that the tests can run the plain one as well.
  explicit TitleScanner(ByteSearch search = ByteSearch::kVector) : search_(search) {}

  // Takes the next bytes of the file. False once the outcome is settled; later bytes
  // would not change it.
  bool Feed(std::string_view bytes);
  // The outcome once the file has ended (or the scan stopped early).
  std::optional<Text> Finish();
  // The bytes of the title line held so far, which grow with a long line.
  std::size_t HeldBytes() const { return title_.size() + carry_.size(); }

 private:
  enum class State { kSearching, kInTitle, kDone };

  std::string_view SearchCarryAndPiece(std::string_view piece);
  std::size_t Search(std::string_view bytes, std::size_t positions);
  void CollectTitle(std::string_view bytes);
  void CollectTitlePart(std::string_view part);
  void Settle(std::optional<Text> title);

  ByteSearch search_;
  State state_ = State::kSearching;
  // While searching: the last bytes so far, fewer than a closing tag's length, that a tag
  // may begin in; they are searched once the next piece can complete such a tag.
  Text carry_;
  // The current line, as far as searched, holds a "</title>": an opening tag on it gives
  // the empty title.
  bool closing_tag_seen_ = false;
  // The lowered bytes after the opening tag on its line.
  Text title_;
  std::optional<Text> result_;
};

}  // namespace htmltitles
