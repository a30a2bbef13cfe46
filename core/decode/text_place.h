// Where a byte of a page stands in lines and columns: lines end at CR, LF or CR LF, as the
// HTML parser's input stream counts them, and a column counts the decoded characters since
// the line's start, from 1.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/title/title_place.h"

namespace htmltitles {

// The place of text[at] in text, which is valid UTF-8.
TitlePlace PlaceInUtf8(std::string_view text, std::size_t at);

// The place of bytes[at] in bytes of the encoding, one in which CR, LF and the byte at stand
// for themselves and end whatever sequence came before them (every encoding but UTF-16 and
// ISO-2022-JP).
TitlePlace PlaceInBytes(std::string_view bytes, std::size_t at, std::string_view encoding);

}  // namespace htmltitles
