#include "core/decode/text_place.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/decode/text_decoding.h"

namespace htmltitles {
namespace {

std::uint32_t Clamped(std::size_t count) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

// The line that bytes[at] stands on, from 1, and where that line begins.
std::size_t LineStart(std::string_view bytes, std::size_t at, std::size_t& line) {
  line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < at; ++i) {
    const char byte = bytes[i];
    if (byte == '\n') {
      // The LF of a CR LF ends no line of its own.
      line += static_cast<std::size_t>(i == 0 || bytes[i - 1] != '\r');
      start = i + 1;
    } else if (byte == '\r') {
      ++line;
      start = i + 1;
    }
  }
  return start;
}

std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

}  // namespace

TitlePlace PlaceInUtf8(std::string_view text, std::size_t at) {
  std::size_t line = 0;
  const std::size_t start = LineStart(text, at, line);
  return {Clamped(line), Clamped(1 + CodePoints(text.substr(start, at - start)))};
}

TitlePlace PlaceInBytes(std::string_view bytes, std::size_t at, std::string_view encoding) {
  std::size_t line = 0;
  const std::size_t start = LineStart(bytes, at, line);
  const std::string decoded = DecodeToUtf8(bytes.substr(start, at - start), encoding);
  return {Clamped(line), Clamped(1 + CodePoints(decoded))};
}

}  // namespace htmltitles
