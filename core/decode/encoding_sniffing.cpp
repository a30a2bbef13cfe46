/*
 * Chooses a page's encoding by asking one source after another and stopping at the first that
 * answers, so the prescan and the UTF-8 check run only for a page with neither a mark nor a
 * transport encoding. The prescan walks the bytes with a single cursor, at_, which its methods
 * share and leave where the next one must go on. Labels it finds are looked up in a sorted table.
 * The encodings returned are views of that table, of literals or of the caller's transport string,
 * never of the page's bytes.
 */
#include "core/decode/encoding_sniffing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/decode/text_decoding.h"
#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

struct Label {
  std::string_view label;
  std::string_view encoding;
};

// Must be sorted by label, with labels in lower case, for the binary search in EncodingForLabel.
constexpr Label kLabels[] = {
#include "core/decode/encoding_labels.inc"
};

// The charset that a meta element's content attribute names ("text/html; charset=koi8-r"),
// as the HTML standard extracts it; value is in lower case already.
std::optional<std::string_view> EncodingInContent(std::string_view value) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = value.find("charset", at);
    if (found == std::string_view::npos) {
      return std::nullopt;
    }
    at = found + 7;
    while (at < value.size() && IsAsciiWhitespace(value[at])) {
      ++at;
    }
    if (at >= value.size() || value[at] != '=') {
      // A "charset" without "=" is only a word, and the search goes on after it: "charset
      // charset=koi8-r" still gives koi8-r.
      continue;
    }
    ++at;
    while (at < value.size() && IsAsciiWhitespace(value[at])) {
      ++at;
    }
    if (at >= value.size()) {
      return std::nullopt;
    }
    if (value[at] == '"' || value[at] == '\'') {
      const std::size_t close = value.find(value[at], at + 1);
      // An opening quote that is never closed gives no encoding, rather than a label running to
      // the end.
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      return EncodingForLabel(value.substr(at + 1, close - at - 1));
    }
    std::size_t end = at;
    while (end < value.size() && !IsAsciiWhitespace(value[end]) && value[end] != ';') {
      ++end;
    }
    return EncodingForLabel(value.substr(at, end - at));
  }
}

// The HTML standard's prescan over at most 1,024 bytes. Reaching their end anywhere inside a
// construct ends it without an encoding.
class Prescan {
 public:
  explicit Prescan(std::string_view bytes) : bytes_(bytes.substr(0, 1024)) {}

  std::optional<std::string_view> Run() {
    while (at_ < bytes_.size()) {
      if (bytes_.compare(at_, 4, "<!--") == 0) {
        // The dashes that end it may be those that open it: "<!-->".
        const std::size_t end = bytes_.find("-->", at_ + 2);
        if (end == std::string_view::npos) {
          return std::nullopt;
        }
        at_ = end + 3;
        continue;
      }
      // The byte after the name is checked so that "<metadata>" is skipped as an ordinary tag
      // below.
      if (StartsWithInAnyCase(bytes_, at_, "<meta") && at_ + 5 < bytes_.size() &&
          (IsAsciiWhitespace(bytes_[at_ + 5]) || bytes_[at_ + 5] == '/')) {
        at_ += 5;
        bool ended = false;
        if (std::optional<std::string_view> encoding = Meta(ended)) {
          return encoding;
        }
        if (ended) {
          return std::nullopt;
        }
        // Meta stopped on the tag's ">", which is stepped over here.
        ++at_;
        continue;
      }
      if (bytes_[at_] == '<' && at_ + 1 < bytes_.size() &&
          (IsAsciiLetter(bytes_[at_ + 1]) ||
           (bytes_[at_ + 1] == '/' && at_ + 2 < bytes_.size() && IsAsciiLetter(bytes_[at_ + 2])))) {
        // The tag's name is passed first, or Attribute would take it for an attribute. The
        // attributes are then read and dropped, so that a "<meta" or ">" inside a quoted value is
        // not mistaken for markup.
        while (at_ < bytes_.size() && !IsAsciiWhitespace(bytes_[at_]) && bytes_[at_] != '>') {
          ++at_;
        }
        std::string name;
        std::string value;
        Step step;
        while ((step = Attribute(name, value)) == Step::kAttribute) {
        }
        if (step == Step::kEnd) {
          return std::nullopt;
        }
        ++at_;
        continue;
      }
      // Tried after the comment and tag branches, so "</" comes here only when no letter follows
      // it.
      if (bytes_.compare(at_, 2, "<!") == 0 || bytes_.compare(at_, 2, "</") == 0 ||
          bytes_.compare(at_, 2, "<?") == 0) {
        const std::size_t end = bytes_.find('>', at_ + 2);
        if (end == std::string_view::npos) {
          return std::nullopt;
        }
        at_ = end + 1;
        continue;
      }
      ++at_;
    }
    return std::nullopt;
  }

 private:
  // kAttribute: one was read, perhaps with an empty value. kNone: the cursor stands on the tag's
  // ">". kEnd: the bytes ran out, which ends the whole prescan.
  enum class Step { kAttribute, kNone, kEnd };

  bool AtEnd() const { return at_ >= bytes_.size(); }

  // The attributes of a meta element, from the space or slash after its name.
  std::optional<std::string_view> Meta(bool& ended) {
    std::vector<std::string> seen;
    bool got_pragma = false;
    // Unset until a charset is found; then true if it came from content, which counts only beside
    // http-equiv="content-type", and false if it came from a charset attribute, which stands
    // alone.
    std::optional<bool> need_pragma;
    bool have_charset = false;
    std::optional<std::string_view> charset;
    std::string name;
    std::string value;
    for (;;) {
      const Step step = Attribute(name, value);
      if (step == Step::kEnd) {
        ended = true;
        return std::nullopt;
      }
      if (step == Step::kNone) {
        break;
      }
      // Of attributes with the same name only the first counts.
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
        continue;
      }
      seen.push_back(name);
      if (name == "http-equiv") {
        got_pragma = got_pragma || value == "content-type";
      } else if (name == "content") {
        // A content attribute never replaces a charset already found, but a charset attribute
        // replaces one from content, even with a label that the table lacks: the element then
        // declares nothing.
        if (!have_charset) {
          if (std::optional<std::string_view> found = EncodingInContent(value)) {
            have_charset = true;
            charset = found;
            need_pragma = true;
          }
        }
      } else if (name == "charset") {
        have_charset = true;
        charset = EncodingForLabel(value);
        need_pragma = false;
      }
    }
    // Checked only after all attributes are read, so http-equiv may come before or after content.
    if (!need_pragma || (*need_pragma && !got_pragma) || !charset) {
      return std::nullopt;
    }
    // The tag was found by reading single ASCII bytes, so the page cannot really be in UTF-16.
    if (*charset == "UTF-16BE" || *charset == "UTF-16LE") {
      return "UTF-8";
    }
    if (*charset == "x-user-defined") {
      return "windows-1252";
    }
    return charset;
  }

  // The HTML standard's "get an attribute", names and values in lower case.
  Step Attribute(std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (!AtEnd() && (IsAsciiWhitespace(bytes_[at_]) || bytes_[at_] == '/')) {
      ++at_;
    }
    if (AtEnd()) {
      return Step::kEnd;
    }
    if (bytes_[at_] == '>') {
      return Step::kNone;
    }
    for (;; ++at_) {
      if (AtEnd()) {
        return Step::kEnd;
      }
      const char byte = bytes_[at_];
      // A "=" as the very first byte belongs to the name, which keeps the loop moving.
      if (byte == '=' && !name.empty()) {
        ++at_;
        return Value(value);
      }
      if (IsAsciiWhitespace(byte)) {
        break;
      }
      // The byte is left unread: the next call skips a "/" or reports the ">" as kNone.
      if (byte == '/' || byte == '>') {
        return Step::kAttribute;
      }
      name += LowerAsciiByte(byte);
    }
    while (!AtEnd() && IsAsciiWhitespace(bytes_[at_])) {
      ++at_;
    }
    if (AtEnd()) {
      return Step::kEnd;
    }
    // No "=" after the spaces: the attribute has no value, and this byte begins the next one or
    // ends the tag.
    if (bytes_[at_] != '=') {
      return Step::kAttribute;
    }
    ++at_;
    return Value(value);
  }

  // Reads the value after "=", in lower case. A quoted value ends past its closing quote; an
  // unquoted one stops on the space or ">" that ends it, and a "/" is part of it. A ">" straight
  // after "=" leaves the value empty and is kept for the next call.
  Step Value(std::string& value) {
    while (!AtEnd() && IsAsciiWhitespace(bytes_[at_])) {
      ++at_;
    }
    if (AtEnd()) {
      return Step::kEnd;
    }
    const char first = bytes_[at_];
    if (first == '"' || first == '\'') {
      for (++at_; !AtEnd(); ++at_) {
        if (bytes_[at_] == first) {
          ++at_;
          return Step::kAttribute;
        }
        value += LowerAsciiByte(bytes_[at_]);
      }
      return Step::kEnd;
    }
    if (first == '>') {
      return Step::kAttribute;
    }
    for (; !AtEnd(); ++at_) {
      if (IsAsciiWhitespace(bytes_[at_]) || bytes_[at_] == '>') {
        return Step::kAttribute;
      }
      value += LowerAsciiByte(bytes_[at_]);
    }
    return Step::kEnd;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string_view> EncodingForLabel(std::string_view label) {
  while (!label.empty() && IsAsciiWhitespace(label.front())) {
    label.remove_prefix(1);
  }
  while (!label.empty() && IsAsciiWhitespace(label.back())) {
    label.remove_suffix(1);
  }
  const Text lower = LowerAscii(label);
  const auto* found = std::lower_bound(
      std::begin(kLabels), std::end(kLabels), lower,
      [](const Label& entry, const std::string& wanted) { return entry.label < wanted; });
  // lower_bound gives the first label not less than the wanted one, which may be another label.
  if (found == std::end(kLabels) || found->label != lower) {
    return std::nullopt;
  }
  return found->encoding;
}

std::optional<std::string_view> PrescanEncoding(std::string_view bytes) {
  return Prescan(bytes).Run();
}

bool IsValidUtf8Start(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto [length, valid] = Utf8SequenceAt(bytes, at);
    if (valid < length) {
      // An incomplete sequence passes only if its valid bytes reach the very end of what was read;
      // one broken off by another byte does not.
      return at + valid == bytes.size();
    }
    // Besides being invalid, a length of 0 would leave the loop standing still.
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

SniffedEncoding SniffEncoding(std::string_view head, std::optional<std::string_view> transport) {
  // A head shorter than the mark just compares unequal. The marks come before transport because
  // they override it.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") {
    return {"UTF-8", 3};
  }
  if (head.substr(0, 2) == "\xFE\xFF") {
    return {"UTF-16BE", 2};
  }
  if (head.substr(0, 2) == "\xFF\xFE") {
    return {"UTF-16LE", 2};
  }
  if (transport) {
    return {*transport, 0};
  }
  if (std::optional<std::string_view> declared = PrescanEncoding(head)) {
    return {*declared, 0};
  }
  // Pure ASCII and an empty head are valid too, and so count as UTF-8.
  return {IsValidUtf8Start(head) ? "UTF-8" : "windows-1252", 0};
}

}  // namespace htmltitles
