// The HTML standard's named character references (named_references.inc, generated from the
// standard's table), matched as its tokenizer matches them in text: the longest name that
// the characters after the "&" begin with, with its semicolon or one of the legacy names
// without.
#pragma once

#include <cstddef>
#include <string_view>

namespace htmltitles {

struct NamedReference {
  std::size_t length = 0;       // of the name, its semicolon included; 0 for none
  std::string_view characters;  // in UTF-8
};

// The reference whose name after_amp, the text after an "&", begins with; length 0 where
// none does.
NamedReference LongestNamedReference(std::string_view after_amp);

}  // namespace htmltitles
