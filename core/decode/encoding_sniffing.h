// Which encoding a browser decodes a page's bytes with: a byte order mark; else the charset
// that the server named (the transport's, such as an HTTP Content-Type's); else the charset that a
// meta element declares in the first 1,024 bytes, as the HTML standard's prescan finds it; else
// UTF-8 where the bytes read are valid UTF-8; else windows-1252. Encodings go by the Encoding
// Standard's names ("UTF-8", "EUC-KR" ...).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace htmltitles {

// The encoding that label stands for, by the Encoding Standard's table: surrounding ASCII
// whitespace and the letter case do not count. Nothing for a label that the table lacks.
std::optional<std::string_view> EncodingForLabel(std::string_view label);

// The encoding that a meta element among the first 1,024 bytes declares, or nothing; as the
// prescan has it, a declared UTF-16 is UTF-8 and x-user-defined windows-1252.
std::optional<std::string_view> PrescanEncoding(std::string_view bytes);

// Whether bytes are valid UTF-8, where a sequence cut off by the end of what was read counts.
bool IsValidUtf8Start(std::string_view bytes);

struct SniffedEncoding {
  std::string_view encoding;
  // The byte order mark that the text begins with, which decoding skips.
  std::size_t mark_bytes = 0;
};

// The encoding of a page whose first bytes, as far as they were read, are head, with the
// encoding that its transport named, if any.
SniffedEncoding SniffEncoding(std::string_view head,
                              std::optional<std::string_view> transport = std::nullopt);

}  // namespace htmltitles
