#include "core/decode/plain_title_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/decode/character_references.h"
#include "core/decode/text_decoding.h"
#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What stands at an "&" of the text.
struct Reference {
  enum class Kind { kNone, kNamed, kNumeric };
  Kind kind = Kind::kNone;
  std::size_t length = 0;        // from the "&" to the end of the name, digits or semicolon
  std::string_view characters;   // of a named one
  std::uint32_t code_point = 0;  // of a numeric one
};

// What the tokenizer takes a numeric reference's value for: U+FFFD for zero, a surrogate or
// a value past U+10FFFF, windows-1252's character for the C1 controls it has one for, and
// the value itself for all else, controls and noncharacters too.
std::uint32_t NumericReferenceCodePoint(std::uint32_t value) {
  static constexpr std::uint16_t kC1[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0xFFFD;
  }
  if (value >= 0x80 && value <= 0x9F) {
    return kC1[value - 0x80];
  }
  return value;
}

Reference ReferenceAt(std::string_view text, std::size_t amp) {
  if (amp + 1 >= text.size() || (text[amp + 1] != '#' && !IsAsciiAlphanumeric(text[amp + 1]))) {
    return {};
  }
  const std::string_view rest = text.substr(amp + 1);
  if (rest[0] != '#') {
    const NamedReference named = LongestNamedReference(rest);
    if (named.length == 0) {
      return {};
    }
    return {Reference::Kind::kNamed, 1 + named.length, named.characters};
  }
  const NumericReference numeric = NumericReferenceAt(text, amp);
  if (numeric.end == numeric.digits) {
    // No digits: "&#" or "&#x" stays as text.
    return {};
  }
  const std::size_t end =
      numeric.end < text.size() && text[numeric.end] == ';' ? numeric.end + 1 : numeric.end;
  return {Reference::Kind::kNumeric, end - amp, {}, NumericReferenceCodePoint(numeric.value)};
}

// Writes the text into room that is never shorter than what is written plus what is still
// to read plus a block: a plain block is stored whole before it is known how much of it
// counts, and only an invalid byte, which becomes three, makes more room.
class Collapsed {
 public:
  Collapsed(std::string& out, std::size_t size) : out_(out) { out_.resize(size + kSlack); }

  // Bytes of a block may be stored past what counts: Count says how many do.
  char* At() { return out_.data() + written_; }
  void Count(std::size_t bytes) { written_ += bytes; }
  std::size_t written() const { return written_; }

  void Put(char byte) { out_[written_++] = byte; }
  void Put(std::string_view bytes) {
    std::memcpy(out_.data() + written_, bytes.data(), bytes.size());
    written_ += bytes.size();
  }
  void RoomFor(std::size_t more, std::size_t left) {
    if (written_ + more + left + kSlack > out_.size()) {
      out_.resize(std::max(out_.size() * 2, written_ + more + left + kSlack));
    }
  }
  void Finish(bool drop_last) { out_.resize(written_ - (drop_last ? 1 : 0)); }

  static constexpr std::size_t kSlack = 16;

 private:
  std::string& out_;
  std::size_t written_ = 0;
};

}  // namespace

std::string PlainTitleText(std::string_view raw) {
  std::string title;
  Collapsed out(title, raw.size());
  // Nothing written yet, or a space last: whitespace now adds nothing.
  bool after_space = true;
  std::size_t at = 0;
  while (at < raw.size()) {
#if defined(__SSE2__)
    // Sixteen bytes of text with single spaces between words go over as they stand.
    while (raw.size() - at >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data() + at));
      const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x20)), bytes);
      const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x7F)), bytes);
      const __m128i amp = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&'));
      const auto closer =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, high), amp)));
      const auto spaces =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
      const unsigned stops =
          (closer & ~spaces) | (spaces & (spaces >> 1)) | (after_space ? spaces & 1u : 0u);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out.At()), bytes);
      if (stops == 0) {
        out.Count(16);
        at += 16;
        after_space = (spaces >> 15) != 0;
        continue;
      }
      const auto plain = static_cast<std::size_t>(std::countr_zero(stops));
      out.Count(plain);
      at += plain;
      if (plain != 0) {
        after_space = ((spaces >> (plain - 1)) & 1u) != 0;
      }
      break;
    }
    if (at >= raw.size()) {
      break;
    }
#endif
    const char byte = raw[at];
    const auto unsigned_byte = static_cast<unsigned char>(byte);
    if (IsAsciiWhitespace(byte)) {
      if (!after_space) {
        out.Put(' ');
        after_space = true;
      }
      while (++at < raw.size() && IsAsciiWhitespace(raw[at])) {
      }
    } else if (byte == '\0') {
      out.RoomFor(kReplacement.size(), raw.size() - at);
      out.Put(kReplacement);
      after_space = false;
      ++at;
    } else if (byte == '&') {
      const Reference reference = ReferenceAt(raw, at);
      if (reference.kind == Reference::Kind::kNone) {
        out.Put('&');
        after_space = false;
        ++at;
        continue;
      }
      std::string numeric;
      if (reference.kind == Reference::Kind::kNumeric) {
        AppendUtf8(numeric, reference.code_point);
      }
      const std::string_view characters =
          reference.kind == Reference::Kind::kNumeric ? numeric : reference.characters;
      // A few names stand for more bytes than they take ("&nGt;").
      at += reference.length;
      out.RoomFor(characters.size(), raw.size() - at);
      // What a reference stands for may be whitespace ("&#32;", "&Tab;"), which is
      // collapsed with the rest.
      for (const char character : characters) {
        if (IsAsciiWhitespace(character)) {
          if (!after_space) {
            out.Put(' ');
          }
          after_space = true;
        } else {
          out.Put(character);
          after_space = false;
        }
      }
    } else if (unsigned_byte < 0x80) {
      out.Put(byte);
      after_space = false;
      ++at;
    } else {
      const auto [length, valid] = Utf8SequenceAt(raw, at);
      if (valid != length || length == 0) {
        out.RoomFor(kReplacement.size(), raw.size() - at);
        out.Put(kReplacement);
        at += valid == 0 ? 1 : valid;
      } else {
        out.Put(raw.substr(at, length));
        at += length;
      }
      after_space = false;
    }
  }
  // The space after the last word.
  out.Finish(out.written() != 0 && after_space);
  return title;
}

}  // namespace htmltitles
