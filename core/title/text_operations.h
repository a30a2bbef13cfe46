// Byte-wise text operations of the title search. Only the ASCII letters A to Z change
// case; every other byte passes unchanged whatever the charset. Positions count from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace htmltitles {

// A to Z become a to z.
Text LowerAscii(std::string_view text);
// a to z become A to Z.
Text UpperAscii(std::string_view text);

// The position of the first occurrence of pattern in text, counted from 1; 0 when the
// pattern is empty, longer than the text, or absent.
std::int64_t PositionOf(std::string_view pattern, std::string_view text);

// count bytes of text from position start (values below 1 count as 1); empty for a start
// past the end or a negative count; a count reaching past the end stops there.
Text CopyRange(std::string_view text, std::int64_t start, std::int64_t count);

// Drops the bytes 0 to 32 at both ends.
Text TrimBlanks(std::string_view text);
// The same on text itself, which keeps its storage.
void TrimBlanksInPlace(Text& text);

// The byte-wise ASCII lowering and upper-casing of one byte, for loops that work in place.
constexpr char LowerAsciiByte(char byte) {
  return static_cast<unsigned char>(byte - 'A') < 26 ? static_cast<char>(byte + 32) : byte;
}
constexpr char UpperAsciiByte(char byte) {
  return static_cast<unsigned char>(byte - 'a') < 26 ? static_cast<char>(byte - 32) : byte;
}

// The HTML standard's ASCII whitespace: tab, line feed, form feed, carriage return, space.
constexpr bool IsAsciiWhitespace(char byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

constexpr bool IsAsciiLetter(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

constexpr bool IsAsciiAlphanumeric(char byte) {
  return (byte >= '0' && byte <= '9') || IsAsciiLetter(byte);
}

// Whether text holds lower, a lower-case word, at position at (from 0), in any letter case.
constexpr bool StartsWithInAnyCase(std::string_view text, std::size_t at, std::string_view lower) {
  if (at > text.size() || text.size() - at < lower.size()) {
    return false;
  }
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (LowerAsciiByte(text[at + i]) != lower[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace htmltitles
