// The one pass over a plain title's text must give what the HTML parser gives for the same
// title, wherever its whitespace, references and multi-byte characters fall against the
// blocks the pass takes at a time, and must keep what a browser keeps.
#include "core/decode/plain_title_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "core/decode/browser_title.h"

namespace htmltitles {
namespace {

using namespace std::string_literals;

std::optional<std::string> ParsersTitle(const std::string& text) {
  return BrowserTitle("<meta charset=utf-8><title>" + text + "</title>").title;
}

TEST(PlainTitleText, GivesWhatTheParserGives) {
  const std::string texts[] = {
      "",
      "   ",
      "  Two  words  ",
      "\t\r\n\fa\t\r\n\fb\t\r\n\f",
      std::string(15, 'x') + "  " + std::string(15, 'y'),
      std::string(16, 'x') + " " + std::string(15, 'y') + "  z",
      std::string(31, 'x') + "\t" + std::string(31, 'y') + " ",
      "Tom &amp; Jerry &lt;b&gt; &quot;q&quot;&nbsp;x",
      "&copy; &copy &notit; &notin; &amp &AMP; &hellip &bogus; &a",
      "tab&Tab;&NewLine;newline &nGt;&nGt;&nGt;&nGt;&nGt;&nGt;&nGt;&nGt; longer",
      "a&#32;&#32; b &#x20;",
      "&#32;leading and trailing&#32;",
      "&#8212; &#x2014; &#X2014; &#65;&#xe9;",
      "& alone, &; and at the end &",
      "caf\xC3\xA9 \xE2\x80\x94 \xEF\xBF\xBD",
      "cut \xC3 \xE2\x80 \xFF \xED\xA0\x80 end \xE2",
      std::string(15, 'x') + "\xC3\xA9" + std::string(15, 'y') + "\xE2\x80\x94",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(PlainTitleText(text), ParsersTitle(text).value_or(""));
  }
}

// Each name of the table, followed by a letter that no name takes after its semicolon and
// that a legacy name without one leaves as text.
TEST(PlainTitleText, DecodesEveryNamedReferenceAsTheParserDoes) {
  struct Entry {
    std::string_view name;
    std::string_view characters;
  };
  static constexpr Entry kReferences[] = {
#include "core/decode/named_references.inc"
  };
  for (const Entry& entry : kReferences) {
    const std::string text = "a &" + std::string(entry.name) + "x b";
    SCOPED_TRACE(text);
    EXPECT_EQ(PlainTitleText(text), ParsersTitle(text).value_or(""));
  }
}

// What the parser changes, or replaces where a browser keeps it, is decoded in the same pass
// as the tokenizer decodes it.
TEST(PlainTitleText, DecodesWhatTheTokenizerChangesAndKeepsWhatItKeeps) {
  struct Case {
    const char* name;
    std::string text;
    std::string title;
  };
  const Case cases[] = {
      {"0x80 to 0x9F by the windows-1252 table", "&#128;&#x9F;&#x81;&#150;",
       "\xE2\x82\xAC\xC5\xB8\xC2\x81\xE2\x80\x93"},
      {"zero, a surrogate and past U+10FFFF", "&#0;&#xD800;&#xDFFF;&#1114112;&#1234567;",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond the plane", "&#x1F600;&#x10FFFF;", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"controls and noncharacters from references", "&#1;&#x7F;&#xB;&#xFDD0;&#xFFFE;&#x1FFFF;",
       "\x01\x7F\x0B\xEF\xB7\x90\xEF\xBF\xBE\xF0\x9F\xBF\xBF"},
      {"a reference to whitespace is collapsed", "a&#13;&#9; &#12;b&#10;", "a b"},
      {"without a semicolon", "&#65&#x42 &#150x &#x110000 ", "AB \xE2\x80\x93x \xEF\xBF\xBD"},
      {"without digits", "&#; &#x; &#xg &#a", "&#; &#x; &#xg &#a"},
      {"NUL is U+FFFD", std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"C0 controls and DEL stay", "bell\x07 vt\x0B esc\x1B del\x7F",
       "bell\x07 vt\x0B esc\x1B del\x7F"},
      {"C1 controls stay", "c1 \xC2\x80\xC2\x81\xC2\x9F", "c1 \xC2\x80\xC2\x81\xC2\x9F"},
      {"noncharacters stay", "\xEF\xB7\x90\xEF\xB7\xAF\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBE",
       "\xEF\xB7\x90\xEF\xB7\xAF\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBE"},
      {"beyond the plane stays", "\xF0\x9F\x98\x80 emoji", "\xF0\x9F\x98\x80 emoji"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string padding(20, 'x');
    EXPECT_EQ(PlainTitleText(padding + row.text), padding + row.title);
  }
}

TEST(PlainTitleText, GivesWhatTheParserGivesForRandomText) {
  static const std::string_view kPieces[] = {"a",        "word",
                                             "</b>",     " ",
                                             " ",        "  ",
                                             "\t",       "\r\n",
                                             "&amp;",    "&#32;",
                                             "&#233;",   "& ",
                                             "&copy",    "&not",
                                             "&mdash;",  "&Tab;",
                                             "\xC3\xA9", "\xE2\x80\x94",
                                             "\xC3",     "\xFF",
                                             "&nbsp;",   "0123456789abcdef"};
  // What the tokenizer changes, and what a browser keeps where the parser does not.
  static const std::string kChanged[] = {
      "&#150;", "&#0;",     "&#x1F600;",    "&#65", "\x01",
      "\x7F",   "\xC2\x81", "\xEF\xBF\xBE", "\0"s,  "\xF0\x9F\x98\x80"};
  std::mt19937_64 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t pieces = random() % 40;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      const std::size_t pick = random() % (std::size(kPieces) + std::size(kChanged));
      text += pick < std::size(kPieces) ? kPieces[pick] : kChanged[pick - std::size(kPieces)];
    }
    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(PlainTitleText(text), ParsersTitle(text).value_or(""));
  }
}

}  // namespace
}  // namespace htmltitles
