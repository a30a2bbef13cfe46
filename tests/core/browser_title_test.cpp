// The title as a browser shows it: the first title element as an HTML5 parser finds it, the
// page decoded as a browser decodes it, references decoded, whitespace stripped and
// collapsed, the letter case as written; always valid UTF-8.
#include "core/decode/browser_title.h"

#include <gtest/gtest.h>

#include <string>

#include "core/decode/encoding_sniffing.h"
#include "core/decode/text_decoding.h"

namespace htmltitles {
namespace {

// Feeds tables of page bytes to BrowserTitle and checks the title that comes back, and feeds bytes
// with an encoding name straight to DecodeToUtf8 and compares the UTF-8. A row's title is an
// optional, so a page without a title element is kept apart from one whose element is empty. The
// title tables go through one shared helper, while the decoding table has its own row type and
// loop. A last test looks at the settled flag, which turns true once the end tag has been read.
struct Case {
  const char* name;
  std::string page;
  std::optional<std::string> title;
};

// Takes a pointer range because the tables differ in length. The checks are EXPECT ones, so a
// failing row is reported under its name and the rows after it still run.
void ExpectTitles(const Case* begin, const Case* end) {
  for (const Case* row = begin; row != end; ++row) {
    SCOPED_TRACE(row->name);
    const BrowserTitleFound found = BrowserTitle(row->page);
    // Compares two optionals: an empty title element must give an empty string, a page without the
    // element must give nothing.
    EXPECT_EQ(found.title, row->title);
    if (found.title) {
      EXPECT_TRUE(IsValidUtf8Start(*found.title));
    }
  }
}

TEST(BrowserTitle, IsTheFirstTitleElementAsTheParserFindsIt) {
  // The comment, script and style rows hold a decoy title reading No, which a plain search for the
  // tag would return first. In the line-end row, CR, LF and three blanks collapse to one space,
  // and the LF at the end is stripped. The no-break space, bytes C2 A0, is not ASCII whitespace,
  // so both the leading one and the doubled one survive.
  const Case cases[] = {
      {"plain", "<html><head><title>Hello World</title></head></html>", "Hello World"},
      {"attributes", "<title lang=\"en\" id=t>Hello</title>", "Hello"},
      {"the letter case as written", "<TITLE>MiXeD Case</TITLE>", "MiXeD Case"},
      {"inside a comment does not count", "<!-- <title>No</title> --><title>Yes</title>", "Yes"},
      {"inside a script does not count",
       "<script>var s = '<title>No</title>';</script><title>Yes</title>", "Yes"},
      {"inside a style does not count", "<style>/* <title>No</title> */</style><title>Yes</title>",
       "Yes"},
      {"the first of two", "<title>One</title><title>Two</title>", "One"},
      {"in the body", "<body><p>text</p><title>Late</title></body>", "Late"},
      {"an SVG title does not count", "<body><svg><title>No</title></svg><title>Yes</title>",
       "Yes"},
      {"tags inside are text", "<title>a <b>bold</b> move</title>", "a <b>bold</b> move"},
      {"across line ends", "<title>Two\r\n   lines\n</title>", "Two lines"},
      {"ASCII whitespace stripped and collapsed", "<title> \t A \f\n  B  </title>", "A B"},
      {"no-break spaces stay",
       "<title>\xC2\xA0"
       "A\xC2\xA0\xC2\xA0"
       "B</title>",
       "\xC2\xA0"
       "A\xC2\xA0\xC2\xA0"
       "B"},
      {"empty", "<title></title>", ""},
      {"only whitespace", "<title>   </title>", ""},
      {"none", "<html><body>No title here</body></html>", std::nullopt},
      {"no end tag: to the end of what was read", "<title>Cut off", "Cut off"},
  };
  ExpectTitles(std::begin(cases), std::end(cases));
}

TEST(BrowserTitle, DecodesCharacterReferencesAsTheTokenizerDoes) {
  // Hexadecimal 100000041 is 2^32 + 0x41, so a 32-bit value that wrapped would give the letter A
  // instead of U+FFFD. The decimal reference beside it has no semicolon and ends at the blank,
  // which stays in the title. Long runs of leading zeros must not count as overflow: 000000000041
  // is still 0x41, the letter A, and decimal 0000000000066 is B.
  const Case cases[] = {
      {"named", "<title>Tom &amp; Jerry</title>", "Tom & Jerry"},
      {"legacy name without a semicolon", "<title>Tom &amp Jerry &not ok</title>",
       "Tom & Jerry \xC2\xAC ok"},
      {"a name that needs its semicolon", "<title>&hellip &hellip;</title>",
       "&hellip \xE2\x80\xA6"},
      {"decimal", "<title>a &#8212; b</title>", "a \xE2\x80\x94 b"},
      {"hexadecimal", "<title>&#x263A;</title>", "\xE2\x98\xBA"},
      {"0x80 is the euro sign", "<title>&#x80;</title>", "\xE2\x82\xAC"},
      {"zero", "<title>&#0;</title>", "\xEF\xBF\xBD"},
      {"a surrogate", "<title>&#xD800;</title>", "\xEF\xBF\xBD"},
      {"past U+10FFFF", "<title>&#x110000;</title>", "\xEF\xBF\xBD"},
      {"past what 32 bits hold", "<title>&#xBBBBBBBB;&#x100000041;&#99999999999 x</title>",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD x"},
      {"leading zeros", "<title>&#x000000000041;&#0000000000066;</title>", "AB"},
      {"unknown stays", "<title>&bogus; &</title>", "&bogus; &"},
  };
  ExpectTitles(std::begin(cases), std::end(cases));
}

TEST(BrowserTitle, DecodesThePageAsABrowserDoes) {
  // The rows with NULs give std::string an explicit length, since a plain literal would end at its
  // first NUL. The 36 bytes of UTF-16LE are 2 for the mark plus 17 characters of 2 bytes: 7 for
  // the start tag, 2 for Hi and 8 for the end tag. Literals are split before a letter b because a
  // hexadecimal escape takes in the hexadecimal digits that follow it.
  const Case cases[] = {
      {"UTF-8", "<title>caf\xC3\xA9</title>", "caf\xC3\xA9"},
      {"declared ISO-8859-1, which is windows-1252",
       "<meta charset=iso-8859-1><title>caf\xE9 \x80</title>", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"declared EUC-KR", "<meta charset=euc-kr><title>\xC7\xD1\xB1\xDB</title>",
       "\xED\x95\x9C\xEA\xB8\x80"},
      {"declared through http-equiv",
       "<meta http-equiv=Content-Type content='text/html; charset=koi8-r'>"
       "<title>\xF0\xD2\xC9\xD7\xC5\xD4</title>",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"declared Shift_JIS", "<meta charset=shift_jis><title>\x93\xFA\x96\x7B</title>",
       "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"UTF-16LE with its mark",
       std::string("\xFF\xFE<\0t\0i\0t\0l\0e\0>\0H\0i\0<\0/\0t\0i\0t\0l\0e\0>\0", 36), "Hi"},
      {"undeclared and not UTF-8: windows-1252", "<title>caf\xE9 \x80</title>",
       "caf\xC3\xA9 \xE2\x82\xAC"},
      {"a declared charset that does not exist", "<meta charset=no-such><title>caf\xE9</title>",
       "caf\xC3\xA9"},
      {"NUL bytes", std::string("<title>a\0b</title>", 18),
       "a\xEF\xBF\xBD"
       "b"},
      {"a sequence cut off by the end of the read", "<title>caf\xC3", "caf\xEF\xBF\xBD"},
      {"invalid bytes in a declared UTF-8",
       "<meta charset=utf-8><title>a\xFF"
       "b</title>",
       "a\xEF\xBF\xBD"
       "b"},
  };
  ExpectTitles(std::begin(cases), std::end(cases));
}

// The number of U+FFFD depends on where the bytes stop being a possible character. F0 9F 98 could
// still begin one, so the three share a replacement; E0 cannot be followed by 80, so each gets its
// own. For gb18030 81 30 x, the lead byte alone is replaced, and 0 and x are read again as ASCII.
TEST(DecodeToUtf8, GivesValidUtf8WithAReplacementForWhatTheEncodingLacks) {
  struct Decoding {
    const char* name;
    std::string bytes;
    std::string_view encoding;
    std::string utf8;
  };
  // A four-byte gb18030 sequence is a number: the second and fourth bytes count 10 steps from
  // 0x30, the third 126 steps from 0x81. For 81 30 84 35 that is 3 * 10 + 5 = 35, and U+0080 plus
  // 35 is U+00A3. The next sequence gives U+00A5, because the ranges skip U+00A4. The last of the
  // plane, 84 31 A4 39, is (31 * 126 + 35) * 10 + 9 = 39419.
  const Decoding cases[] = {
      {"windows-1252 keeps the bytes that CP1252 leaves out",
       "a\x81\x8D\x8F\x90\x9D"
       "b",
       "windows-1252",
       "a\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"
       "b"},
      {"UTF-8: a cut-off sequence is one replacement", "\xF0\x9F\x98x", "UTF-8", "\xEF\xBF\xBDx"},
      {"UTF-8: an invalid second byte", "\xE0\x80", "UTF-8", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"EUC-KR cut off at the end", "\xC7\xD1\xB1", "EUC-KR", "\xED\x95\x9C\xEF\xBF\xBD"},
      {"ISO-2022-JP keeps its state", "\x1B$B\x46\x7C\x4B\x5C\x1B(Bx", "ISO-2022-JP",
       "\xE6\x97\xA5\xE6\x9C\xAC"
       "x"},
      {"UTF-16BE", std::string("\0H\0i", 4), "UTF-16BE", "Hi"},
      {"an odd byte at the end of UTF-16LE", std::string("H\0i", 3), "UTF-16LE", "H\xEF\xBF\xBD"},
      {"x-user-defined", "a\x80\xFF", "x-user-defined", "a\xEF\x9E\x80\xEF\x9F\xBF"},
      {"KOI8-U by the standard's table", "\xAE\xBE", "KOI8-U", "\xD1\x9E\xD0\x8E"},
      {"a byte windows-1253 maps to nothing",
       "a\xAA"
       "b",
       "windows-1253",
       "a\xEF\xBF\xBD"
       "b"},
      {"an unknown name is windows-1252", "\x80", "no-such", "\xE2\x82\xAC"},
      {"gb18030: a two-byte sequence", "\xA1\xA1", "gb18030", "\xE3\x80\x80"},
      {"gb18030: the first four-byte sequence is U+0080", "\x81\x30\x81\x30", "gb18030",
       "\xC2\x80"},
      {"gb18030: the last of the first range and the first of the next",
       "\x81\x30\x84\x35\x81\x30\x84\x36", "gb18030", "\xC2\xA3\xC2\xA5"},
      {"gb18030: four-byte sequences of characters that two bytes also stand for",
       "\x82\x35\x90\x37\x84\x31\x82\x36", "gb18030", "\xE9\xBE\xB4\xEF\xB8\x90"},
      {"gb18030: the pointer that the standard maps apart", "\x81\x35\xF4\x37", "gb18030",
       "\xEE\x9F\x87"},
      {"gb18030: the last four-byte sequence of the Basic Multilingual Plane", "\x84\x31\xA4\x39",
       "gb18030", "\xEF\xBF\xBF"},
      {"gb18030: beyond the plane, its first and its last", "\x90\x30\x81\x30\xE3\x32\x9A\x35",
       "gb18030", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"gb18030: four bytes that stand for no character are one replacement",
       "\x84\x31\xA5\x30x\xE3\x32\x9A\x36y", "gb18030", "\xEF\xBF\xBDx\xEF\xBF\xBDy"},
      {"gb18030: a digit after the lead byte, then no four-byte sequence", "\x81\x30x\xA1\xA1",
       "gb18030",
       "\xEF\xBF\xBD"
       "0x\xE3\x80\x80"},
      {"gb18030: byte 0x80 is the euro sign",
       "a\x80"
       "b",
       "gb18030",
       "a\xE2\x82\xAC"
       "b"},
      {"GBK is decoded as gb18030", "\x81\x30\x81\x30\xA1\xA1", "GBK", "\xC2\x80\xE3\x80\x80"},
      {"gb18030: a four-byte sequence cut off at the end", "a\x81\x30\x81", "gb18030",
       "a\xEF\xBF\xBD"},
      {"replacement", "anything", "replacement", "\xEF\xBF\xBD"},
  };
  for (const Decoding& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeToUtf8(row.bytes, row.encoding), row.utf8);
  }
}

// The input stream's control characters and noncharacters are parse errors that the
// tokenizer keeps; only NUL becomes U+FFFD in a title's text.
TEST(BrowserTitle, KeepsTheControlCharactersAndNoncharactersABrowserKeeps) {
  using namespace std::string_literals;
  // The s suffix on the NUL row keeps the literal's full length; as a char pointer it would stop
  // at the NUL. In that row the raw bytes C2 81 and the reference to 0x81 both give U+0081, but
  // the reference to 150, 0x96, is mapped to the en dash U+2013. U+0085 in the table row stays,
  // because it is not ASCII whitespace.
  const Case cases[] = {
      {"a C1 byte of windows-1252",
       "<meta charset=windows-1252><title>a\x81"
       "b</title>",
       "a\xC2\x81"
       "b"},
      {"C1 controls in UTF-8",
       "<meta charset=utf-8><title>a\xC2\x80\xC2\x81\xC2\x9F"
       "b</title>",
       "a\xC2\x80\xC2\x81\xC2\x9F"
       "b"},
      {"C0 controls and DEL",
       "<meta charset=utf-8><title>a\x01\x08\x0B\x0E\x1F\x7F"
       "b</title>",
       "a\x01\x08\x0B\x0E\x1F\x7F"
       "b"},
      {"noncharacters of the plane and beyond",
       "<meta charset=utf-8><title>\xEF\xB7\x90\xEF\xB7\xAF\xEF\xBF\xBE\xEF\xBF\xBF"
       "\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF</title>",
       "\xEF\xB7\x90\xEF\xB7\xAF\xEF\xBF\xBE\xEF\xBF\xBF\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF"},
      {"beside references, whitespace and a NUL",
       "<meta charset=utf-8><title> \xC2\x81 &#x81; &#150;\x01&amp;\0 \xEF\xBF\xBD </title>"s,
       "\xC2\x81 \xC2\x81 \xE2\x80\x93\x01&\xEF\xBF\xBD \xEF\xBF\xBD"},
      {"U+0080 from gb18030",
       "<meta charset=gb18030><title>a\x81\x30\x81\x30"
       "b</title>",
       "a\xC2\x80"
       "b"},
      {"after a script, in a table", "<script>x</script><table><title>\x01\xC2\x85</title>",
       "\x01\xC2\x85"},
      {"no end tag", "<meta charset=utf-8><title>a\xC2\x81", "a\xC2\x81"},
  };
  ExpectTitles(std::begin(cases), std::end(cases));
}

// Settled means that more bytes cannot change the title. An open element may still grow, and a
// page without one may still bring one, so both stay unsettled.
TEST(BrowserTitle, IsSettledOnceTheElementHasEnded) {
  EXPECT_TRUE(BrowserTitle("<title>Done</title> and more").settled);
  EXPECT_FALSE(BrowserTitle("<title>Not done yet").settled);
  EXPECT_FALSE(BrowserTitle("<p>no title yet").settled);
}

}  // namespace
}  // namespace htmltitles
