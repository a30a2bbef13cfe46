/*
 * Narrows a byte range to the places where a title tag or a line end can stand, testing a few
 * fixed offsets per position instead of whole tags. The SSE2 forms test blocks of 16 positions and
 * hand the remainder to the plain forms, which also serve builds without SSE2. FindTagInAnyCase
 * joins the candidate search with the full comparison.
 */
#include "core/title/tag_search.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/title/text_operations.h"

namespace htmltitles {
namespace {

// Where "<title>" has its ">" and "</title>" has its ">", counted from the "<".
constexpr int kOpeningClose = 6;
constexpr int kClosingClose = 7;

// A hit is not yet a tag: "<a b c>" has its ">" at offset 6 and passes too.
const char* PlainTagCandidate(const char* from, const char* last) {
  for (const char* p = from; p < last; ++p) {
    if (*p == '\0' || (*p == '<' && (p[kOpeningClose] == '>' || p[kClosingClose] == '>'))) {
      return p;
    }
  }
  return last;
}

// The byte as a lower-case letter, if it is an upper-case one; another byte may become one
// too, which only makes a candidate more.
char Folded(char byte) {
  return static_cast<char>(byte | 0x20);
}

// The tag needs at least two bytes, and its second and last must have bit 0x20 set, as lower-case
// letters, digits, "/" and ">" do; a folded byte could never equal them otherwise.
const char* PlainNamedTagCandidate(const char* from, const char* last, std::string_view tag) {
  for (const char* p = from; p < last; ++p) {
    if (*p == '<' && Folded(p[1]) == tag[1] && Folded(p[tag.size() - 1]) == tag.back()) {
      return p;
    }
  }
  return last;
}

const char* PlainLineEnd(const char* from, const char* end) {
  for (const char* p = from; p < end; ++p) {
    if (*p == '\r' || *p == '\n' || *p == '\0') {
      return p;
    }
  }
  return end;
}

#if defined(__SSE2__)

// The load is unaligned because callers pass addresses at odd offsets, such as p + 7.
__m128i Load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Matching bytes become 0xFF and the others 0, so results combine bitwise and movemask takes one
// bit from each.
__m128i Equal(__m128i bytes, char byte) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
}

// One bit per byte of the 16 from p that begins a candidate.
unsigned CandidateMask(const char* p) {
  // Byte i of the load from p + 6 is the byte six after position i, so one comparison serves 16
  // starts. An opening tag at p + 3 sets bit 3, its ">" being p[9].
  const __m128i at = Load(p);
  const __m128i closes =
      _mm_or_si128(Equal(Load(p + kOpeningClose), '>'), Equal(Load(p + kClosingClose), '>'));
  const __m128i tag = _mm_and_si128(Equal(at, '<'), closes);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(tag, Equal(at, '\0'))));
}

const char* VectorTagCandidate(const char* from, const char* last) {
  const char* p = from;
  // Two blocks per round: one test and branch for 32 bytes keeps the loop at memory speed.
  for (; last - p >= 32; p += 32) {
    const unsigned low = CandidateMask(p);
    const unsigned high = CandidateMask(p + 16);
    if ((low | high) != 0) {
      // The second block's bits go above the first's, so the lowest set bit is the earliest
      // candidate: low 0 and high 0x4 give 0x40000, offset 18.
      return p + std::countr_zero(low | (high << 16));
    }
  }
  for (; last - p >= 16; p += 16) {
    if (const unsigned mask = CandidateMask(p); mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
  // Fewer than 16 starts remain; a full block here would test positions past last and read beyond
  // the bytes the caller guarantees.
  return PlainTagCandidate(p, last);
}

const char* VectorNamedTagCandidate(const char* from, const char* last, std::string_view tag) {
  const __m128i fold = _mm_set1_epi8(0x20);
  const char* p = from;
  for (; last - p >= 16; p += 16) {
    // "<" is compared without folding, since folding would let the byte 0x1C pass for it.
    const __m128i open = Equal(Load(p), '<');
    const __m128i second = Equal(_mm_or_si128(Load(p + 1), fold), tag[1]);
    const __m128i end = Equal(_mm_or_si128(Load(p + tag.size() - 1), fold), tag.back());
    const __m128i found = _mm_and_si128(open, _mm_and_si128(second, end));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found)); mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
  return PlainNamedTagCandidate(p, last, tag);
}

const char* VectorLineEnd(const char* from, const char* end) {
  const char* p = from;
  for (; end - p >= 16; p += 16) {
    const __m128i at = Load(p);
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(Equal(at, '\r'), Equal(at, '\n')), Equal(at, '\0'));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops)); mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
  return PlainLineEnd(p, end);
}

#else

const char* VectorTagCandidate(const char* from, const char* last) {
  return PlainTagCandidate(from, last);
}

const char* VectorNamedTagCandidate(const char* from, const char* last, std::string_view tag) {
  return PlainNamedTagCandidate(from, last, tag);
}

const char* VectorLineEnd(const char* from, const char* end) {
  return PlainLineEnd(from, end);
}

#endif

}  // namespace

const char* NextTagCandidate(const char* from, const char* last, ByteSearch search) {
  return search == ByteSearch::kVector ? VectorTagCandidate(from, last)
                                       : PlainTagCandidate(from, last);
}

const char* NextNamedTagCandidate(const char* from, const char* last, std::string_view tag,
                                  ByteSearch search) {
  return search == ByteSearch::kVector ? VectorNamedTagCandidate(from, last, tag)
                                       : PlainNamedTagCandidate(from, last, tag);
}

std::size_t FindTagInAnyCase(std::string_view text, std::string_view tag, std::size_t from) {
  if (text.size() < tag.size()) {
    return std::string_view::npos;
  }
  const char* const begin = text.data();
  // One past the last start where the whole tag fits: 10 bytes of text and a 7-byte tag allow
  // starts 0 to 3, so the candidate test stays inside the text. The size check above keeps this
  // subtraction from wrapping.
  const char* const last = begin + (text.size() - tag.size() + 1);
  for (const char* p = begin + std::min(from, text.size()); p < last; ++p) {
    p = NextNamedTagCandidate(p, last, tag, ByteSearch::kVector);
    if (p == last) {
      break;
    }
    const auto at = static_cast<std::size_t>(p - begin);
    // The candidate test saw three bytes only. After a mismatch the loop's increment resumes one
    // byte further on, so an overlapping tag is not skipped.
    if (StartsWithInAnyCase(text, at, tag)) {
      return at;
    }
  }
  return std::string_view::npos;
}

const char* NextLineEnd(const char* from, const char* end, ByteSearch search) {
  return search == ByteSearch::kVector ? VectorLineEnd(from, end) : PlainLineEnd(from, end);
}

}  // namespace htmltitles
