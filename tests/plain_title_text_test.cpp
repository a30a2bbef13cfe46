// The one pass over a plain title's text must give what the HTML parser gives for the same
// title, wherever its whitespace, references and multi-byte characters fall against the
// blocks the pass takes at a time, and must leave to the parser what is the parser's.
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
    std::string title;
    ASSERT_TRUE(PlainTitleText(text, title));
    EXPECT_EQ(title, ParsersTitle(text).value_or(""));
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
    std::string title;
    ASSERT_TRUE(PlainTitleText(text, title));
    EXPECT_EQ(title, ParsersTitle(text).value_or(""));
  }
}

TEST(PlainTitleText, LeavesToTheParserWhatItChanges) {
  const std::string texts[] = {
      "&#128;",       "&#0;",         "&#xD800;",         "&#x1F600;",
      "a\0b"s,        "bell\x07",     "del\x7F",          "c1 \xC2\x81",
      "\xEF\xB7\x90", "\xEF\xBF\xBE", "\xF0\x9F\x98\x80", "&#1234567;",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string title;
    EXPECT_FALSE(PlainTitleText(std::string(20, 'x') + text, title));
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
  std::mt19937_64 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t pieces = random() % 40;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      text += kPieces[random() % std::size(kPieces)];
    }
    SCOPED_TRACE(testing::PrintToString(text));
    std::string title;
    ASSERT_TRUE(PlainTitleText(text, title));
    ASSERT_EQ(title, ParsersTitle(text).value_or(""));
  }
}

}  // namespace
}  // namespace htmltitles
