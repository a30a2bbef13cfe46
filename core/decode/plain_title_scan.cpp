/*
 * Steps from one "<" to the next over complete tags, comments and declarations until the title's
 * start tag, then looks for its end tag; an element that changes the parse makes it give up. Each
 * call builds a new Scan over head, which must start with the same bytes as before and only grow,
 * since the offsets kept in PlainTitleScan are counted from its beginning. The cursor at_ moves
 * only past a finished construct, so a scan that ran out inside one resumes at its "<". The title
 * returned is a view into head.
 */
#include "core/decode/plain_title_scan.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/title/tag_search.h"
#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

// Elements after whose start tag the parser reads on in another way, or may drop a title;
// the title itself is what the scan looks for.
bool ChangesTheParse(std::string_view name) {
  // Compared whole and in lower case, as Tag supplies names. Only start tags are asked about; a
  // stray "</script>" is passed over like other end tags.
  static constexpr std::array<std::string_view, 14> kNames = {
      "frameset", "iframe", "math",  "noembed", "noframes", "noscript", "plaintext",
      "script",   "select", "style", "svg",     "template", "textarea", "xmp"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

class Scan {
 public:
  Scan(std::string_view head, PlainTitleScan& state, bool at_end)
      : head_(head), state_(state), at_end_(at_end), at_(state.at) {}

  PlainTitle Run() {
    // The start tag was found in an earlier call, so only the search for the end tag goes on.
    if (state_.title_start) {
      return TitleText();
    }
    const PlainTitle found = Tags();
    if (found.kind == PlainTitle::Kind::kNeedsMore) {
      state_.at = at_;
      // An open title does not come here, since TitleToTheEnd answers kTitle at the end. A page
      // that runs out without a title start tag does.
      if (at_end_) {
        // Ends inside a tag or a comment: left to the parser.
        return {PlainTitle::Kind::kNotPlain, {}};
      }
    }
    return found;
  }

 private:
  PlainTitle Tags() {
    for (;;) {
      const std::size_t open = head_.find('<', at_);
      if (open == std::string_view::npos) {
        // Nothing up to here holds a "<", so the next call need not look at these bytes again.
        at_ = head_.size();
        return {PlainTitle::Kind::kNeedsMore, {}};
      }
      at_ = open;
      if (Remaining() < 2) {
        return {PlainTitle::Kind::kNeedsMore, {}};
      }
      const char next = head_[at_ + 1];
      if (IsAsciiLetter(next)) {
        std::string_view name;
        if (!Tag(at_ + 1, name)) {
          return {PlainTitle::Kind::kNeedsMore, {}};
        }
        if (name == "title") {
          // Tag has moved at_ past the ">", so this is the first byte of the title's text, while
          // open is still the "<" of its tag.
          state_.title_start = at_;
          state_.searched = at_;
          state_.tag_start = open;
          return TitleText();
        }
        if (ChangesTheParse(name)) {
          return {PlainTitle::Kind::kNotPlain, {}};
        }
      } else if (next == '/') {
        if (Remaining() < 3) {
          return {PlainTitle::Kind::kNeedsMore, {}};
        }
        if (IsAsciiLetter(head_[at_ + 2])) {
          std::string_view name;
          if (!Tag(at_ + 2, name)) {
            return {PlainTitle::Kind::kNeedsMore, {}};
          }
        } else if (head_[at_ + 2] == '>') {
          // "</>" stands for nothing and is dropped whole.
          at_ += 3;
        } else if (!ToClosingBracket(at_ + 2)) {
          return {PlainTitle::Kind::kNeedsMore, {}};
        }
      } else if (next == '!') {
        if (!Declaration()) {
          return {PlainTitle::Kind::kNeedsMore, {}};
        }
      } else if (next == '?') {
        if (!ToClosingBracket(at_ + 2)) {
          return {PlainTitle::Kind::kNeedsMore, {}};
        }
      } else {
        // A "<" before any other byte is text, as in "a < b"; only it is passed, as the next byte
        // may be a "<" too.
        ++at_;
      }
    }
  }

  std::size_t Remaining() const { return head_.size() - at_; }

  bool ToClosingBracket(std::size_t from) {
    const std::size_t close = head_.find('>', from);
    if (close == std::string_view::npos) {
      return false;
    }
    at_ = close + 1;
    return true;
  }

  // A comment, which "-->", "--!>" or, right after its start, ">" or "->" ends; or another
  // declaration, which the next ">" ends.
  bool Declaration() {
    if (head_.compare(at_, 4, "<!--") != 0) {
      if (Remaining() < 4 && std::string_view("<!--").starts_with(head_.substr(at_))) {
        return false;
      }
      return ToClosingBracket(at_ + 2);
    }
    const std::size_t body = at_ + 4;
    if (body < head_.size() && head_[body] == '>') {
      at_ = body + 1;
      return true;
    }
    if (head_.compare(body, 2, "->") == 0) {
      at_ = body + 2;
      return true;
    }
    const std::size_t dashes = head_.find("--", body);
    // Going on by one byte lets pairs of dashes overlap: in "a --->" the first pair is followed by
    // "-", the second by ">".
    for (std::size_t at = dashes; at != std::string_view::npos; at = head_.find("--", at + 1)) {
      if (head_.compare(at + 2, 1, ">") == 0) {
        at_ = at + 3;
        return true;
      }
      if (head_.compare(at + 2, 2, "!>") == 0) {
        at_ = at + 4;
        return true;
      }
    }
    return false;
  }

  // A start or end tag from its name on, as the tokenizer reads it, up to and past its ">";
  // false when what was read ends inside it.
  bool Tag(std::size_t from, std::string_view& name) {
    std::size_t at = from;
    while (at < head_.size() && !IsAsciiWhitespace(head_[at]) && head_[at] != '/' &&
           head_[at] != '>') {
      ++at;
    }
    if (at >= head_.size()) {
      return false;
    }
    // name becomes a view of this buffer and holds only until the next call of Tag.
    lower_name_.clear();
    for (std::size_t i = from; i < at; ++i) {
      lower_name_ += LowerAsciiByte(head_[i]);
    }
    name = lower_name_;
    for (;;) {
      while (at < head_.size() && (IsAsciiWhitespace(head_[at]) || head_[at] == '/')) {
        ++at;
      }
      if (at >= head_.size()) {
        return false;
      }
      if (head_[at] == '>') {
        at_ = at + 1;
        return true;
      }
      // The attribute's name: its first byte may be "=".
      ++at;
      while (at < head_.size() && !IsAsciiWhitespace(head_[at]) && head_[at] != '/' &&
             head_[at] != '>' && head_[at] != '=') {
        ++at;
      }
      while (at < head_.size() && IsAsciiWhitespace(head_[at])) {
        ++at;
      }
      if (at >= head_.size()) {
        return false;
      }
      // An attribute without a value; the byte here begins the next one or ends the tag.
      if (head_[at] != '=') {
        continue;
      }
      ++at;
      while (at < head_.size() && IsAsciiWhitespace(head_[at])) {
        ++at;
      }
      if (at >= head_.size()) {
        return false;
      }
      const char quote = head_[at];
      // A quoted value is skipped to its closing quote, so the ">" in title="a>b" does not end the
      // tag.
      if (quote == '"' || quote == '\'') {
        const std::size_t close = head_.find(quote, at + 1);
        if (close == std::string_view::npos) {
          return false;
        }
        at = close + 1;
      } else {
        // Takes nothing when the value is missing, as in "<a b=>": the ">" then ends the tag at
        // the top of the loop.
        while (at < head_.size() && !IsAsciiWhitespace(head_[at]) && head_[at] != '>') {
          ++at;
        }
      }
    }
  }

  // The title's text: up to the first "</title" that a space, "/" or ">" follows.
  PlainTitle TitleText() {
    constexpr std::string_view kEndTag = "</title";
    const std::size_t start = *state_.title_start;
    for (std::size_t at = FindTagInAnyCase(head_, kEndTag, state_.searched);
         at != std::string_view::npos; at = FindTagInAnyCase(head_, kEndTag, at + 1)) {
      // The next call must find this same place again, so searched stays on it. If there is no
      // more to read, the unfinished "</title" counts as text of the title.
      if (at + kEndTag.size() >= head_.size()) {
        // The byte after it is still to come.
        state_.searched = at;
        return TitleToTheEnd(start);
      }
      const char after = head_[at + kEndTag.size()];
      // "</titles>" is not the end tag, and the search goes on after it.
      if (IsAsciiWhitespace(after) || after == '/' || after == '>') {
        return {PlainTitle::Kind::kTitle, head_.substr(start, at - start)};
      }
    }
    // An end tag that the next block completes begins after the last place it fits whole.
    if (head_.size() >= kEndTag.size()) {
      // With 100 bytes read, the 7 of "</title" fit whole no later than at 93, so the next search
      // starts at 94. The max keeps it from starting before the title's text when that began near
      // the end.
      state_.searched = std::max(state_.searched, head_.size() - kEndTag.size() + 1);
    }
    return TitleToTheEnd(start);
  }

  PlainTitle TitleToTheEnd(std::size_t start) {
    // A title that is never closed takes all that is left; otherwise more bytes are asked for.
    if (at_end_) {
      return {PlainTitle::Kind::kTitle, head_.substr(start)};
    }
    return {PlainTitle::Kind::kNeedsMore, {}};
  }

  std::string_view head_;
  // The caller's own state, written in place, so it must be passed again with the longer head.
  PlainTitleScan& state_;
  bool at_end_;
  std::size_t at_ = 0;
  std::string lower_name_;
};

}  // namespace

PlainTitle ScanPlainTitle(std::string_view head, PlainTitleScan& scan, bool at_end) {
  return Scan(head, scan, at_end).Run();
}

}  // namespace htmltitles
