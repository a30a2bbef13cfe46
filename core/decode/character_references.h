// Character references read as the HTML standard's tokenizer reads them in text: the named
// ones of its table (named_references.inc, generated from the standard's list), the longest
// name that the characters after the "&" begin with, with its semicolon or one of the
// legacy names without; and the digits of the numeric ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace htmltitles {

struct NamedReference {
  std::size_t length = 0;       // of the name, its semicolon included; 0 for none
  std::string_view characters;  // in UTF-8
};

// The reference whose name after_amp, the text after an "&", begins with; length 0 where
// none does.
NamedReference LongestNamedReference(std::string_view after_amp);

struct NumericReference {
  bool hex = false;
  std::size_t digits = 0;  // where its digits begin in the text
  std::size_t end = 0;     // where they end: at digits when there are none
  // Held at 0x110000 once it is past U+10FFFF, for which the reference stands for U+FFFD.
  std::uint32_t value = 0;
};

// The numeric reference whose "&#" stands at amp in text.
NumericReference NumericReferenceAt(std::string_view text, std::size_t amp);

}  // namespace htmltitles
