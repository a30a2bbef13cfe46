// Bytes in one of the Encoding Standard's encodings turned into UTF-8, with U+FFFD for each
// byte sequence that the encoding does not map, so that the result is always valid UTF-8.
// The single-byte encodings go by the standard's own tables (single_byte_tables.inc); the
// multi-byte ones through the C library's iconv, under the names of the encodings that the
// standard's decoders follow (Shift_JIS as windows-31j, EUC-KR as windows-949, Big5 as
// Big5-HKSCS), except for gb18030's four-byte sequences, which go by the standard's ranges
// (gb18030_ranges.inc), and its byte 0x80; GBK is decoded as gb18030.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace htmltitles {

// The UTF-8 sequence that begins at bytes[at]: the length its first byte calls for (0 for a
// byte that begins none) and how many of its bytes, from the first, are valid.
struct Utf8Sequence {
  std::size_t length;
  std::size_t valid;
};
Utf8Sequence Utf8SequenceAt(std::string_view bytes, std::size_t at);

// The number of code points of valid UTF-8 text.
std::size_t CodePointCount(std::string_view utf8);

// Appends a code point in UTF-8.
void AppendUtf8(std::string& out, std::uint32_t code_point);

// encoding is a name that EncodingForLabel gives; an unknown one decodes as windows-1252.
std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding);

}  // namespace htmltitles
