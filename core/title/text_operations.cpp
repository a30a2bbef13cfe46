/*
 * Lowers, upper-cases, searches, slices and trims raw bytes. PositionOf and CopyRange share signed
 * positions counted from 1, so a caller can subtract positions and get an empty text for a
 * negative count.
 */
#include "core/title/text_operations.h"

#include <algorithm>

namespace htmltitles {

Text LowerAscii(std::string_view text) {
  Text lowered(text.size(), '\0');
  std::transform(text.begin(), text.end(), lowered.begin(), LowerAsciiByte);
  return lowered;
}

Text UpperAscii(std::string_view text) {
  Text uppered(text.size(), '\0');
  std::transform(text.begin(), text.end(), uppered.begin(), UpperAsciiByte);
  return uppered;
}

std::int64_t PositionOf(std::string_view pattern, std::string_view text) {
  if (pattern.empty() || pattern.size() > text.size()) {
    return 0;
  }
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

Text CopyRange(std::string_view text, std::int64_t start, std::int64_t count) {
  const auto length = static_cast<std::int64_t>(text.size());
  // Raising the start leaves the count alone: start -2 with count 3 gives the first three bytes.
  start = std::max<std::int64_t>(start, 1);
  if (start > length || count <= 0) {
    return {};
  }
  count = std::min(count, length - start + 1);
  return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

namespace {

std::string_view Trimmed(std::string_view text) {
  // Without the unsigned cast, bytes from 0x80 up would count as blanks where char is signed.
  auto blank = [](char byte) { return static_cast<unsigned char>(byte) <= 32; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

Text TrimBlanks(std::string_view text) {
  return Text(Trimmed(text));
}

void TrimBlanksInPlace(Text& text) {
  const std::string_view kept = Trimmed(text);
  // The offset is taken before text changes, as kept points into it. For an all-blank text it
  // equals the size, and the erase empties the text.
  const auto first = static_cast<std::size_t>(kept.data() - text.data());
  text.resize(first + kept.size());
  text.erase(0, first);
}

}  // namespace htmltitles
