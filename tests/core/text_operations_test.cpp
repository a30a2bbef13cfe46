// The byte-wise text operations under the title search: case changes of A-Z only,
// substring positions counted from 1, clamped ranges and trimming of the bytes 0 to 32.
#include "core/title/text_operations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace htmltitles {
namespace {

using namespace std::string_view_literals;

// Every byte value once, in order.
std::string AllBytes() {
  std::string bytes;
  // The counter is an int because a char could never reach 256, and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

TEST(CaseChange, OnlyAsciiLettersChangeAmongAllByteValues) {
  const std::string all = AllBytes();
  const Text lowered = LowerAscii(all);
  const Text uppered = UpperAscii(all);
  ASSERT_EQ(lowered.size(), 256u);
  ASSERT_EQ(uppered.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // The expected values are worked out on ints and only for the 26 letters: 'A' (65) becomes 97,
    // while '[' (91), just past 'Z', stays 91.
    const int lower = byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
    const int upper = byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
    // Where char is signed, byte 0xC4 would read as -60 and not match 196, so the results are
    // compared as unsigned.
    EXPECT_EQ(static_cast<unsigned char>(lowered[byte]), lower);
    EXPECT_EQ(static_cast<unsigned char>(uppered[byte]), upper);
    EXPECT_EQ(static_cast<unsigned char>(LowerAsciiByte(static_cast<char>(byte))), lower);
  }
}

TEST(CaseChange, NeighboursOfTheLetterRangesStayAndEmptyStaysEmpty) {
  // '@' and '[' border A-Z, '`' and '{' border a-z; 0xC4 and 0xE4 are accented letters of
  // the Western charsets, 0xC3 0x84 is UTF-8 for a capital A with diaeresis.
  EXPECT_EQ(LowerAscii("@AZ[`az{\xC4\xE4\xC3\x84"), "@az[`az{\xC4\xE4\xC3\x84");
  EXPECT_EQ(UpperAscii("@AZ[`az{\xC4\xE4\xC3\x84"), "@AZ[`AZ{\xC4\xE4\xC3\x84");
  EXPECT_EQ(LowerAscii(""), "");
  EXPECT_EQ(UpperAscii(""), "");
}

// A result of 0 means not found, which leaves 1 for a match at the very start. An empty pattern is
// never found, not even in an empty text. For "aab" in "aaab" the attempt at position 1 fails on
// its third byte, and the search must go on from position 2, not behind the bytes already
// compared.
TEST(PositionOf, FindsTheFirstExactOccurrenceCountedFromOne) {
  struct Case {
    const char* name;
    // Pattern and text are views so that the rows with a NUL keep their full length; as C strings
    // they would end at it.
    std::string_view pattern;
    std::string_view text;
    std::int64_t position;
  };
  const Case cases[] = {
      {"empty pattern", "", "abc", 0},
      {"empty text", "a", "", 0},
      {"both empty", "", "", 0},
      {"pattern longer than text", "abcd", "abc", 0},
      {"pattern equals text", "abc", "abc", 1},
      {"at the start", "<title>", "<title>x", 1},
      {"at the end", "</title>", "x</title>", 2},
      {"first of several", "ab", "xxabyab", 3},
      {"overlapping candidates", "aab", "aaab", 2},
      {"absent", "<title>", "<titl><itle>", 0},
      {"case-sensitive", "<title>", "<TITLE>", 0},
      {"partial match at the end", "abc", "xxab", 0},
      {"NUL inside the text", "b", "a\0b"sv, 3},
      {"NUL inside the pattern", "a\0b"sv, "xa\0b"sv, 2},
      {"NUL pattern not matched by other bytes", "a\0"sv, "ab", 0},
      {"bytes above 127", "\xE4", "a\xC4\xE4", 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PositionOf(row.pattern, row.text), row.position);
  }
}

TEST(CopyRange, ClampsStartAndCount) {
  // The extremes guard the arithmetic: start 2 plus a count of kMax does not fit in 64 bits, yet
  // the result must be "bcdef".
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* name;
    std::string_view text;
    std::int64_t start;
    std::int64_t count;
    std::string_view result;
  };
  // A start below 1 is raised to 1 without shortening the count, so start -5 with count 2 still
  // gives "ab". A count past the end is cut to what is left: start 4 of 6 bytes leaves 3, "def".
  const Case cases[] = {
      {"middle", "abcdef", 2, 3, "bcd"},
      {"whole", "abcdef", 1, 6, "abcdef"},
      {"start 0 counts as 1", "abcdef", 0, 2, "ab"},
      {"negative start counts as 1", "abcdef", -5, 2, "ab"},
      {"lowest start counts as 1", "abcdef", kMin, 2, "ab"},
      {"last byte", "abcdef", 6, 1, "f"},
      {"start one past the end", "abcdef", 7, 1, ""},
      {"start far beyond the end", "abcdef", kMax, kMax, ""},
      {"negative count", "abcdef", 2, -1, ""},
      {"lowest count", "abcdef", 2, kMin, ""},
      {"zero count", "abcdef", 2, 0, ""},
      {"count clamped to the end", "abcdef", 4, 100, "def"},
      {"highest count clamped", "abcdef", 2, kMax, "bcdef"},
      {"empty text", "", 1, 5, ""},
      {"empty text, start 0", "", 0, 5, ""},
      {"NUL bytes are copied", "a\0b\0c"sv, 2, 3, "\0b\0"sv},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CopyRange(row.text, row.start, row.count), row.result);
  }
}

TEST(TrimBlanks, DropsEveryByteUpTo32AtBothEnds) {
  for (int byte = 0; byte <= 32; ++byte) {
    SCOPED_TRACE(byte);
    // Built from a count and a byte, because a C string holding byte 0 would be empty.
    const std::string blank(1, static_cast<char>(byte));
    EXPECT_EQ(TrimBlanks(blank + "a" + blank + "b" + blank), "a" + blank + "b");
    // With nothing but blanks, the trimming from both ends must meet and leave an empty text.
    EXPECT_EQ(TrimBlanks(blank + blank), "");
  }
}

TEST(TrimBlanks, KeepsEverythingElse) {
  // One row below is a view into this string, so it has to outlive the table.
  const std::string all = AllBytes();
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view result;
  };
  // Some literals are split after a hex escape because the "a" that follows would otherwise be
  // read as another hex digit. The first 33 bytes of all are exactly the values 0 to 32.
  const Case cases[] = {
      {"empty", "", ""},
      {"nothing to trim", "a b", "a b"},
      {"inner runs of spaces and tabs stay", " \ta \t\t  b\t ", "a \t\t  b"},
      {"DEL (127) stays",
       "\x7F"
       "a\x7F",
       "\x7F"
       "a\x7F"},
      {"no-break space (160) stays",
       "\xA0"
       "a\xA0",
       "\xA0"
       "a\xA0"},
      {"byte 33 stays", " ! ", "!"},
      {"all bytes 0 to 32", std::string_view(all).substr(0, 33), ""},
      {"blanks around a single byte 255", "\0\x01\xFF\x1F "sv, "\xFF"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TrimBlanks(row.text), row.result);
  }
}

}  // namespace
}  // namespace htmltitles
