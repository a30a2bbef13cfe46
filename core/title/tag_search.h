// Finds the bytes worth a closer look when searching for the title tags: where "<title>" or
// "</title>" may begin, and where a line ends. Many bytes at a time where the processor
// allows; confirming a tag is the caller's part.
#pragma once

#include <cstddef>
#include <string_view>

namespace htmltitles {

// kVector compares 16 bytes at a time where the build has SSE2 and falls back to kPlain
// elsewhere; kPlain looks at one byte at a time. Both give the same answers, so the tests
// run both in every build.
enum class ByteSearch { kPlain, kVector };

// The first p in [from, last) that is NUL, or "<" with ">" six or seven bytes later (where
// an opening or a closing tag would have its ">"); last when there is none. Reads up to
// last + 6, so seven bytes past last must be readable.
const char* NextTagCandidate(const char* from, const char* last, ByteSearch search);

// The first p in [from, last) where tag, "<" and a lower-case name, may begin in any letter
// case: "<" with the name's first and last bytes where they belong, either case of a
// letter. Reads up to last + tag.size() - 1.
const char* NextNamedTagCandidate(const char* from, const char* last, std::string_view tag,
                                  ByteSearch search);

// Where tag, "<" and a lower-case name, first stands whole in text from position from on,
// in any letter case; npos where it does not.
std::size_t FindTagInAnyCase(std::string_view text, std::string_view tag, std::size_t from);

// The first CR, LF or NUL in [from, end), or end.
const char* NextLineEnd(const char* from, const char* end, ByteSearch search);

}  // namespace htmltitles
