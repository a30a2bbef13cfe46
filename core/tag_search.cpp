/*
 * Finds the next byte that may begin a title tag, or the next line end, and returns the given
 * bound when there is none. A candidate is a "<" with ">" six or seven bytes on, whatever lies
 * between, or a NUL. The SSE2 and the plain search give the same position, so the choice affects
 * only speed.
 */
#include "tag_search.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace htmltitles {
namespace {

// Where "<title>" has its ">" and "</title>" has its ">", counted from the "<".
constexpr int kOpeningClose = 6;
constexpr int kClosingClose = 7;

// The look ahead can reach p + 7, so the bytes up to last + 6 must be readable although no
// candidate is sought from last on.
const char* PlainTagCandidate(const char* from, const char* last) {
  for (const char* p = from; p < last; ++p) {
    if (*p == '\0' || (*p == '<' && (p[kOpeningClose] == '>' || p[kClosingClose] == '>'))) {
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

__m128i Load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

__m128i Equal(__m128i bytes, char byte) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
}

// One bit per byte of the 16 from p that begins a candidate.
unsigned CandidateMask(const char* p) {
  // The furthest load ends at p + 22; with p at most last - 16 that is last + 6, the same reach as
  // the plain search.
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
      // The lowest set bit is the earliest candidate. With only byte 3 of the second block
      // matching, low is 0, high is 8, the joined mask is 1 << 19 and the result is p + 19.
      return p + std::countr_zero(low | (high << 16));
    }
  }
  for (; last - p >= 16; p += 16) {
    if (const unsigned mask = CandidateMask(p); mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
  return PlainTagCandidate(p, last);
}

const char* VectorLineEnd(const char* from, const char* end) {
  const char* p = from;
  // Only whole blocks before end are loaded, so nothing past end is read; the last 0 to 15 bytes
  // go to PlainLineEnd.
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

const char* VectorLineEnd(const char* from, const char* end) {
  return PlainLineEnd(from, end);
}

#endif

}  // namespace

const char* NextTagCandidate(const char* from, const char* last, ByteSearch search) {
  return search == ByteSearch::kVector ? VectorTagCandidate(from, last)
                                       : PlainTagCandidate(from, last);
}

const char* NextLineEnd(const char* from, const char* end, ByteSearch search) {
  return search == ByteSearch::kVector ? VectorLineEnd(from, end) : PlainLineEnd(from, end);
}

}  // namespace htmltitles
