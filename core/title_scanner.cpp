#include "title_scanner.h"

#include <algorithm>

#include "text_operations.h"
#include "title_extraction.h"

namespace htmltitles {
namespace {

// Enough of a line's end to complete either tag with the next part.
constexpr std::size_t kCarry = kClosingTag.size() - 1;

void AppendLowered(Text& to, std::string_view bytes) {
  const std::size_t old_size = to.size();
  to.resize(old_size + bytes.size());
  std::transform(bytes.begin(), bytes.end(), to.begin() + static_cast<std::ptrdiff_t>(old_size),
                 LowerAsciiByte);
}

bool IsLineEnd(char byte) {
  return byte == '\n' || byte == '\r' || byte == '\0';
}

}  // namespace

bool TitleScanner::Feed(std::string_view bytes) {
  while (state_ != State::kDone && !bytes.empty()) {
    const auto end = std::find_if(bytes.begin(), bytes.end(), IsLineEnd);
    const auto part_length = static_cast<std::size_t>(end - bytes.begin());
    TakeLinePart(bytes.substr(0, part_length));
    if (end == bytes.end()) {
      break;
    }
    // An empty line between CR and LF holds no tag, so CR LF needs no pairing here.
    EndLine();
    if (*end == '\0' && state_ != State::kDone) {
      Settle(std::nullopt);
    }
    bytes.remove_prefix(part_length + 1);
  }
  return state_ != State::kDone;
}

std::optional<Text> TitleScanner::Finish() {
  if (state_ != State::kDone) {
    EndLine();
  }
  return std::move(result_);
}

void TitleScanner::TakeLinePart(std::string_view part) {
  if (part.empty()) {
    return;
  }
  if (state_ == State::kSearching) {
    SearchLinePart(part);
  } else if (state_ == State::kInTitle) {
    CollectTitlePart(part);
  }
}

void TitleScanner::SearchLinePart(std::string_view part) {
  AppendLowered(window_, part);
  const std::size_t open = window_.find(kOpeningTag);
  const std::size_t close = window_.find(kClosingTag);
  if (close < open) {
    closing_tag_seen_ = true;
  }
  if (open == Text::npos) {
    window_.erase(0, window_.size() - std::min(window_.size(), kCarry));
    return;
  }
  if (closing_tag_seen_) {
    Settle(Text());
    return;
  }
  state_ = State::kInTitle;
  title_.assign(window_, open + kOpeningTag.size());
  window_.clear();
  const std::size_t close_after = title_.find(kClosingTag);
  if (close_after != Text::npos) {
    title_.resize(close_after);
    Settle(TrimBlanks(title_));
  }
}

void TitleScanner::CollectTitlePart(std::string_view part) {
  const std::size_t searched = title_.size() - std::min(title_.size(), kCarry);
  AppendLowered(title_, part);
  const std::size_t close = title_.find(kClosingTag, searched);
  if (close != Text::npos) {
    title_.resize(close);
    Settle(TrimBlanks(title_));
  }
}

void TitleScanner::EndLine() {
  if (state_ == State::kInTitle) {
    // The line ended without a closing tag after the opening one.
    Settle(Text());
    return;
  }
  window_.clear();
  closing_tag_seen_ = false;
}

void TitleScanner::Settle(std::optional<Text> title) {
  result_ = std::move(title);
  state_ = State::kDone;
  window_.clear();
  title_.clear();
}

}  // namespace htmltitles
