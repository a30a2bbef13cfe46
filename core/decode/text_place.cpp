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

// The line that bytes[at] stands on, from 1, and where that line begins. Counted without
// branches, which the compiler makes run over many bytes at once: every CR and every LF ends
// a line, but the LF of a CR LF.
std::size_t LineStart(std::string_view bytes, std::size_t at, std::size_t& line) {
  const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t breaks = 0;
  if (at != 0) {
    breaks = static_cast<std::size_t>(data[0] == '\r' || data[0] == '\n');
  }
  for (std::size_t i = 1; i < at; ++i) {
    breaks +=
        static_cast<std::size_t>((data[i] == '\r') | ((data[i] == '\n') & (data[i - 1] != '\r')));
  }
  line = 1 + breaks;
  std::size_t start = at;
  while (start != 0 && data[start - 1] != '\r' && data[start - 1] != '\n') {
    --start;
  }
  return start;
}

}  // namespace

TitlePlace PlaceInUtf8(std::string_view text, std::size_t at) {
  std::size_t line = 0;
  const std::size_t start = LineStart(text, at, line);
  return {Clamped(line), Clamped(1 + CodePointCount(text.substr(start, at - start)))};
}

TitlePlace PlaceInBytes(std::string_view bytes, std::size_t at, std::string_view encoding) {
  std::size_t line = 0;
  const std::size_t start = LineStart(bytes, at, line);
  const std::string_view prefix = bytes.substr(start, at - start);
  // ASCII stands for itself in all these encodings, and ends no sequence that began before
  // the line did.
  if (std::all_of(prefix.begin(), prefix.end(),
                  [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
    return {Clamped(line), Clamped(1 + prefix.size())};
  }
  return {Clamped(line), Clamped(1 + CodePointCount(DecodeToUtf8(prefix, encoding)))};
}

}  // namespace htmltitles
