#include "title_scanner.h"

#include <algorithm>
#include <cstring>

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

// The next occurrence of byte in [from, end), or end. memchr is far quicker than a loop
// over the bytes, even where the compiler does not optimise.
const char* Next(char byte, const char* from, const char* end) {
  const void* found = std::memchr(from, byte, static_cast<std::size_t>(end - from));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

}  // namespace

bool TitleScanner::Feed(std::string_view bytes) {
  const char* position = bytes.data();
  const char* const end = position + bytes.size();
  // Each kind of line break is searched for once per stretch of bytes, not once per line,
  // so that a text with only CR breaks is not searched for LF over and over.
  const char* next_lf = Next('\n', position, end);
  const char* next_cr = Next('\r', position, end);
  while (state_ != State::kDone && position < end) {
    const char* const line_end = std::min(next_lf, next_cr);
    // A NUL ends the line and the text; it is looked for only up to the line's end.
    const char* const stop = Next('\0', position, line_end);
    TakeLinePart(std::string_view(position, static_cast<std::size_t>(stop - position)));
    if (stop == end) {
      break;
    }
    // An empty line between CR and LF holds no tag, so CR LF needs no pairing here.
    EndLine();
    if (*stop == '\0') {
      if (state_ != State::kDone) {
        Settle(std::nullopt);
      }
      break;
    }
    position = stop + 1;
    if (next_lf < position) {
      next_lf = Next('\n', position, end);
    }
    if (next_cr < position) {
      next_cr = Next('\r', position, end);
    }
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
