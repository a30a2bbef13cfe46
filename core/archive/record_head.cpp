/*
 * Cuts heads into lines and fields by moving views over the caller's bytes. HeadLength finds where
 * a head ends; HeadFields then keeps its first line and searches the rest anew on each lookup; the
 * values found can go on to ParseMediaType or ParseCount. HeadFields owns no bytes, so the head
 * must outlive it and the views that Find returned.
 */
#include "core/archive/record_head.h"

#include <cstring>

#include "core/decode/encoding_sniffing.h"
#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool SameInAnyCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithInAnyCase(a, 0, b);
}

// The line at the start of text, without its end, and what follows it.
std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // Without a line end the whole text is taken; npos + 1 would wrap to 0, and a loop over what is
  // left would never end.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace

// A blank line counts only right after another line's end: in "A: b\r\n\r\nX" the first LF is at
// 5, CR LF follows at 6, and the result is 8.
std::optional<std::size_t> HeadLength(std::string_view bytes) {
  for (std::size_t at = 0;;) {
    const void* found = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    if (found == nullptr) {
      return std::nullopt;
    }
    at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1;
    if (at < bytes.size() && bytes[at] == '\n') {
      return at + 1;
    }
    if (at + 1 < bytes.size() && bytes[at] == '\r' && bytes[at + 1] == '\n') {
      return at + 2;
    }
  }
}

HeadFields::HeadFields(std::string_view head) {
  first_line_ = TakeLine(head);
  fields_ = head;
}

// Splits a line at its first colon, so "Host: a:80" gives "a:80". A field without a value gives an
// empty view, unlike a missing one.
std::optional<std::string_view> HeadFields::Find(std::string_view name) const {
  std::optional<std::string_view> value;
  for (std::string_view rest = fields_; !rest.empty();) {
    const std::string_view line = TakeLine(rest);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameInAnyCase(Trimmed(line.substr(0, colon)), name)) {
      value = Trimmed(line.substr(colon + 1));
    }
  }
  return value;
}

MediaType ParseMediaType(std::string_view value) {
  MediaType media;
  const std::size_t semicolon = value.find(';');
  media.type = LowerAscii(Trimmed(value.substr(0, semicolon)));
  for (std::string_view rest = semicolon == std::string_view::npos ? std::string_view()
                                                                   : value.substr(semicolon + 1);
       !rest.empty();) {
    const std::size_t next = rest.find(';');
    const std::string_view parameter = Trimmed(rest.substr(0, next));
    rest.remove_prefix(next == std::string_view::npos ? rest.size() : next + 1);
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !SameInAnyCase(Trimmed(parameter.substr(0, equals)), "charset")) {
      continue;
    }
    std::string_view label = Trimmed(parameter.substr(equals + 1));
    // The length check keeps a lone quote mark from counting as both ends.
    if (label.size() >= 2 && label.front() == '"' && label.back() == '"') {
      label = label.substr(1, label.size() - 2);
    }
    media.charset = EncodingForLabel(label);
    // The first charset parameter decides, even where its label names no known encoding.
    break;
  }
  return media;
}

bool IsHtmlType(const MediaType& media) {
  return media.type == "text/html" || media.type == "application/xhtml+xml";
}

std::optional<std::uint64_t> ParseCount(std::string_view text) {
  // Nineteen digits make at most 10^19 - 1, below 2^64, so the sum cannot wrap; leading zeros
  // count towards them.
  if (text.empty() || text.size() > 19) {
    return std::nullopt;
  }
  std::uint64_t count = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') {
      return std::nullopt;
    }
    count = count * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return count;
}

}  // namespace htmltitles
