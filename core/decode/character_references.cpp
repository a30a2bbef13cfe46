/*
 * Reads what follows an "&" without changing the text or keeping state. A named reference is found
 * by trying ever shorter prefixes against a sorted table; a numeric one is measured and its value
 * summed digit by digit. Callers get lengths, positions and values, and consume the text
 * themselves.
 */
#include "core/decode/character_references.h"

#include <algorithm>
#include <iterator>

#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

struct Entry {
  std::string_view name;
  std::string_view characters;
};

constexpr Entry kReferences[] = {
#include "core/decode/named_references.inc"
};

// The longest name in the table is 32 bytes, its semicolon included.
constexpr std::size_t kLongestName = 32;

}  // namespace

NumericReference NumericReferenceAt(std::string_view text, std::size_t amp) {
  NumericReference reference;
  reference.hex = amp + 2 < text.size() && (text[amp + 2] == 'x' || text[amp + 2] == 'X');
  // Text that stops right after the "&" would put this past the end; the clamp keeps digits and
  // end inside the text.
  reference.digits = std::min(amp + 2 + (reference.hex ? 1 : 0), text.size());
  reference.end = reference.digits;
  for (; reference.end < text.size(); ++reference.end) {
    const char c = text[reference.end];
    const bool decimal = c >= '0' && c <= '9';
    const char lower = LowerAsciiByte(c);
    if (!decimal && !(reference.hex && lower >= 'a' && lower <= 'f')) {
      break;
    }
    const std::uint32_t digit = decimal ? static_cast<std::uint32_t>(c - '0')
                                        : static_cast<std::uint32_t>(lower - 'a' + 10);
    // The cap also prevents wrapping: 0x110000 * 16 + 15 still fits 32 bits, however many digits
    // follow.
    reference.value =
        std::min<std::uint32_t>(reference.value * (reference.hex ? 16 : 10) + digit, 0x110000);
  }
  return reference;
}

NamedReference LongestNamedReference(std::string_view after_amp) {
  // A name is letters and digits, then perhaps a semicolon: no longer prefix can be one.
  std::size_t run = 0;
  while (run < after_amp.size() && run < kLongestName && IsAsciiAlphanumeric(after_amp[run])) {
    ++run;
  }
  if (run < after_amp.size() && after_amp[run] == ';') {
    ++run;
  }
  // 32 letters and a semicolon make a run of 33, hence the second cut.
  const std::string_view text = after_amp.substr(0, std::min(run, kLongestName));
  // Longest first, so "notin;" wins over "not", while "notit;" shrinks down to "not".
  for (std::size_t length = text.size(); length > 0; --length) {
    const std::string_view name = text.substr(0, length);
    // Binary search: the table has to stay sorted by the bytes of its names.
    const auto found =
        std::lower_bound(std::begin(kReferences), std::end(kReferences), name,
                         [](const Entry& entry, std::string_view key) { return entry.name < key; });
    if (found != std::end(kReferences) && found->name == name) {
      return {length, found->characters};
    }
  }
  return {};
}

}  // namespace htmltitles
