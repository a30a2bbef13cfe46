#include "core/title/title_scanner.h"

#include <algorithm>

#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

// Enough of a text's end to complete either tag with the next piece.
constexpr std::size_t kCarry = kClosingTag.size() - 1;

// How many of size bytes can be searched now: those a whole closing tag could begin at.
std::size_t SearchablePositions(std::size_t size) {
  return size > kCarry ? size - kCarry : 0;
}

// The (lower-case) tag begins at p in any letter case; p holds at least tag.size() bytes.
bool TagAt(const char* p, std::string_view tag) {
  return std::equal(tag.begin(), tag.end(), p,
                    [](char wanted, char byte) { return LowerAsciiByte(byte) == wanted; });
}

void AppendLowered(Text& to, std::string_view bytes) {
  const std::size_t old_size = to.size();
  to.resize(old_size + bytes.size());
  std::transform(bytes.begin(), bytes.end(), to.begin() + static_cast<std::ptrdiff_t>(old_size),
                 LowerAsciiByte);
}

}  // namespace

bool TitleScanner::Feed(std::string_view bytes) {
  if (state_ == State::kSearching) {
    bytes = SearchCarryAndPiece(bytes);
  }
  if (state_ == State::kInTitle) {
    CollectTitle(bytes);
  }
  return state_ != State::kDone;
}

std::optional<Text> TitleScanner::Finish() {
  if (state_ == State::kSearching) {
    // A tag that fits in the text's last bytes still counts. The line breaks put after them
    // end the line and begin no tag.
    const std::size_t positions = carry_.size();
    carry_.append(kCarry, '\n');
    Search(carry_, positions);
    carry_.clear();
  }
  if (state_ == State::kInTitle) {
    // The text ended on the title's line before a closing tag.
    Settle(Text());
  }
  return std::move(result_);
}

// Returns the part of the piece after the opening tag once one is found.
std::string_view TitleScanner::SearchCarryAndPiece(std::string_view piece) {
  if (!carry_.empty()) {
    // A tag that begins in the carry ends within the piece's first kCarry bytes.
    Text stitched = carry_;
    stitched.append(piece.substr(0, kCarry));
    const std::size_t carried = carry_.size();
    const std::size_t positions = std::min(carried, SearchablePositions(stitched.size()));
    const std::size_t after_tag = Search(stitched, positions);
    if (state_ == State::kSearching && positions < carried) {
      // The piece is too short to complete the carry's tags: all of it joins the carry.
      carry_.assign(stitched, positions);
      return {};
    }
    carry_.clear();
    if (state_ != State::kSearching) {
      // A tag that begins in the carry ends at or after the carry's end.
      return state_ == State::kInTitle ? piece.substr(after_tag - carried) : std::string_view();
    }
  }
  const std::size_t positions = SearchablePositions(piece.size());
  const std::size_t after_tag = Search(piece, positions);
  if (state_ == State::kSearching) {
    carry_.assign(piece.substr(positions));
    return {};
  }
  return state_ == State::kInTitle ? piece.substr(after_tag) : std::string_view();
}

// Searches the tags that begin at the first `positions` bytes; a closing tag's length of
// bytes from each of them on is there to compare. Returns the offset after the opening tag
// when one is found (the scan is then in the title or settled), else positions.
std::size_t TitleScanner::Search(std::string_view bytes, std::size_t positions) {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* const last = begin + positions;
  // Where the line of the closing tag ends; end when not within these bytes.
  const char* closing_line_end = closing_tag_seen_ ? NextLineEnd(begin, end, search_) : end;
  for (const char* p = NextTagCandidate(begin, last, search_); p != last;
       p = NextTagCandidate(p + 1, last, search_)) {
    if (*p == '\0') {
      Settle(std::nullopt);
      return positions;
    }
    if (closing_tag_seen_ && closing_line_end < p) {
      closing_tag_seen_ = false;
    }
    if (TagAt(p, kOpeningTag)) {
      if (closing_tag_seen_) {
        Settle(Text());
        return positions;
      }
      state_ = State::kInTitle;
      return static_cast<std::size_t>(p - begin) + kOpeningTag.size();
    }
    // A second closing tag on the same line changes nothing and is not followed up.
    if (!closing_tag_seen_ && TagAt(p, kClosingTag)) {
      closing_tag_seen_ = true;
      closing_line_end = NextLineEnd(p, end, search_);
    }
  }
  if (closing_line_end < last) {
    closing_tag_seen_ = false;
  }
  return positions;
}

// Takes bytes of the title's line: up to the end of the first closing tag that lies wholly
// within them, or up to the line's end, whichever comes first. A closing tag that begins in
// an earlier piece is found in title_.
void TitleScanner::CollectTitle(std::string_view bytes) {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* const last = begin + SearchablePositions(bytes.size());
  const char* close_end = end;
  for (const char* p = NextTagCandidate(begin, last, search_); p != last;
       p = NextTagCandidate(p + 1, last, search_)) {
    if (TagAt(p, kClosingTag)) {
      close_end = p + kClosingTag.size();
      break;
    }
  }
  // The tag holds no line end: one before close_end comes before the tag.
  const char* const line_end = NextLineEnd(begin, close_end, search_);
  CollectTitlePart(std::string_view(begin, static_cast<std::size_t>(line_end - begin)));
  if (state_ == State::kInTitle && line_end != end) {
    // The line (or the text, at a NUL) ended without a closing tag after the opening one.
    Settle(Text());
  }
}

namespace {

constexpr std::size_t kSmallTitle = 64;

}  // namespace

void TitleScanner::CollectTitlePart(std::string_view part) {
  const std::size_t searched = title_.size() - std::min(title_.size(), kCarry);
  AppendLowered(title_, part);
  const std::size_t close = title_.find(kClosingTag, searched);
  if (close != Text::npos) {
    title_.resize(close);
    TrimBlanksInPlace(title_);
    // A title held ahead counts by its length: storage left from a long line of blanks
    // would not be counted.
    if (title_.capacity() > 2 * title_.size() + kSmallTitle) {
      title_.shrink_to_fit();
    }
    Settle(std::move(title_));
  }
}

void TitleScanner::Settle(std::optional<Text> title) {
  result_ = std::move(title);
  state_ = State::kDone;
  carry_.clear();
  title_.clear();
}

}  // namespace htmltitles
