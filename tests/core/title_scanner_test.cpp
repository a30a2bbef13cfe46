// The block-wise title scan against the plain steps (split the whole text into lines, then
// search them): both must give the same outcome for every text, however it is cut into
// pieces, down to one byte at a time, with the vector byte search and the plain one.
#include "core/title/title_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "core/title/title_by_lines.h"
#include "core/title/title_extraction.h"
#include "tests/support/fake_file_system.h"

namespace htmltitles {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The reference result, from the whole text at once and without a file. The comparisons below take
// it as the expected value, so a change in SplitTextLines or TitleOfLines changes what the scanner
// is held to.
std::optional<Text> ByLines(std::string_view text) {
  TStringList lines;
  SplitTextLines(lines, text);
  return TitleOfLines(lines);
}

// Each comparison runs once with either search, since both must lead to the same title.
constexpr ByteSearch kSearches[] = {ByteSearch::kPlain, ByteSearch::kVector};

const char* NameOf(ByteSearch search) {
  return search == ByteSearch::kVector ? "vector search" : "plain search";
}

// Feeds text in pieces of the given size, stopping when the scanner says it is settled.
std::optional<Text> ByScanner(std::string_view text, std::size_t piece, ByteSearch search) {
  // A piece must be at least 1 byte, or the loop would never shorten the text. The last piece may
  // be shorter: 10 bytes in pieces of 4 arrive as 4, 4 and 2. An empty text is never fed at all,
  // and Finish alone must give its result.
  TitleScanner scanner(search);
  while (!text.empty()) {
    const std::size_t length = std::min(piece, text.size());
    // False means that no further text can change the outcome, so the rest is dropped unread. If
    // the scanner said so too early, the result would differ from the line search.
    if (!scanner.Feed(text.substr(0, length))) {
      break;
    }
    text.remove_prefix(length);
  }
  // Also reached when the text runs out unsettled; the end of the text then ends the last line, as
  // in "<title>open to the end", which gives an empty title.
  return scanner.Finish();
}

void ExpectSameAtEveryPieceSize(std::string_view text) {
  const std::optional<Text> expected = ByLines(text);
  for (ByteSearch search : kSearches) {
    // Runs one size past the length, so an empty text is still tried once. A text of 3 bytes is
    // cut into pieces of 1, 2 and 3, and size 4 delivers it whole. The work grows with the square
    // of the length, which suits short texts only.
    for (std::size_t piece = 1; piece <= text.size() + 1; ++piece) {
      // A failed ASSERT leaves only this helper; the caller's loop goes on to its next text.
      ASSERT_EQ(ByScanner(text, piece, search), expected)
          << "piece size " << piece << ", " << NameOf(search);
    }
  }
}

TEST(TitleScanner, AgreesWithTheLineSearchOnTheKnownCases) {
  const std::string_view cases[] = {
      "<html><head><title>Home Page</title></head>",
      "<TITLE>  Annual  Report </TITLE>",
      "<title>One</title><title>Two</title>",
      "<title>\r\nHome Page\r\n</title>",
      "x</title> <title>Home Page</title>",
      "<title></title>",
      "<title> \t </title>",
      "<!-- <title>Old</title> -->\r\n<title>New</title>",
      "<title class=main>Home Page</title>\n<title>Later</title>",
      "<titles>x</titles>\r<title >y</title>\n< title>z</title>",
      "a\0<title>hidden</title>"sv,
      "<title>cut\0</title>"sv,
      "<title>kept</title>\0after"sv,
      "\xEF\xBB\xBF<title>Bom</title>",
      "<\0t\0i\0t\0l\0e\0>"sv,
      "\r\n\r\n\n\r",
      "",
      "<title>last line without break</title>",
      "<title>open to the end",
      "</title></title><title>x",
      "<<title>>x<</title>>",
      "<title><title>x</title>",
      "<title></title</title>",
  };
  for (std::string_view text : cases) {
    // The copy into a string keeps the full length, so a NUL and what follows it show up in the
    // failure message.
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    ExpectSameAtEveryPieceSize(text);
  }
}

// Random texts built from the pieces that matter: tags in several letter cases, their
// halves, line breaks, NUL, blanks and bytes above 127.
std::string RandomText(std::mt19937_64& random) {
  // The NUL needs its sv suffix, as a plain literal would turn into an empty view. Halves such as
  // "<tit" and "le>" can meet and form a real tag, or be parted by a break or another piece.
  static constexpr std::string_view kPieces[] = {
      "<title>", "</title>", "<TITLE>", "</TiTlE>", "<tit", "le>", "</", "<", ">",    "title",
      "\r",      "\n",       "\r\n",    "\0"sv,     " ",    "\t",  "a",  "Z", "\xC4", "\xFF"};
  std::uniform_int_distribution<std::size_t> count(0, 24);
  // Both bounds of the distribution are inclusive, hence the size less 1.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) {
    const std::size_t index = pick(random);
    // NUL ends everything; keep it rare so that most texts reach their tags.
    if (kPieces[index] == "\0"sv && random() % 4 != 0) {
      // A skipped NUL still uses up one of the n draws. One of 20 pieces is NUL and a quarter of
      // those stay, about 1 in 80 draws.
      continue;
    }
    text += kPieces[index];
  }
  return text;
}

TEST(TitleScanner, AgreesWithTheLineSearchOnRandomTexts) {
  // The fixed seed repeats the same texts on every run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937_64 random(20261218);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random);
    SCOPED_TRACE(testing::PrintToString(text));
    const std::optional<Text> expected = ByLines(text);
    // 7 and 8 are the lengths of the opening and closing tag; the smaller sizes cut every tag into
    // several pieces, and the last one delivers the text whole.
    const std::size_t pieces[] = {1, 2, 3, 7, 8, 64, text.size() + 1};
    for (ByteSearch search : kSearches) {
      for (std::size_t piece : pieces) {
        ASSERT_EQ(ByScanner(text, piece, search), expected)
            << "piece size " << piece << ", " << NameOf(search);
      }
    }
  }
}

// Here a title or a line spans many pieces. In the second case the closing tag stands 100,000
// bytes before the opening one on the same line, so the title is empty, and the scanner must still
// know of that tag when it reaches the opening one.
TEST(TitleScanner, LongLinesAroundTheTagsGiveTheSameResult) {
  const std::string filler(100'000, 'x');
  const std::string cases[] = {
      filler + "<title>" + filler + "</title>",
      filler + "</title>" + filler + "<title>x</title>",
      "<title>" + filler,
      filler + "\n" + filler + "<TITLE> a </TITLE>" + filler,
  };
  for (const std::string& text : cases) {
    const std::optional<Text> expected = ByLines(text);
    for (ByteSearch search : kSearches) {
      // Three sizes instead of all, since trying every size on texts this long would take far too
      // many passes. None of the texts is empty, so the last size is never 0.
      for (std::size_t piece : {std::size_t{1}, std::size_t{4096}, text.size()}) {
        ASSERT_EQ(ByScanner(text, piece, search), expected)
            << "piece size " << piece << ", " << NameOf(search);
      }
    }
  }
}

std::string Repeated(std::string_view part, std::size_t times) {
  std::string text;
  for (; times > 0; --times) {
    text += part;
  }
  return text;
}

// The corners of the search 16 or 32 bytes at a time: tags and near-tags at the ends of
// blocks and pieces, line ends and NUL inside a tag, look-alikes above 127, long stretches
// of "<" that begin no tag, and a closing tag earlier on a long line.
TEST(TitleScanner, AgreesWithTheLineSearchAroundTheVectorSearch) {
  // 16 bytes fill one small block. 40 bytes are more than a block of 32, so tags on either side of
  // x40 never share a block, and what was seen of the first must be carried over to the second.
  const std::string x16(16, 'x');
  const std::string x40(40, 'x');
  struct Case {
    const char* name;
    std::string text;
    // Without a value the text has no title line at all; an empty title means the opening tag was
    // found but nothing usable follows it.
    std::optional<Text> title;
  };
  // A closing tag counts only on the line of the opening tag: before it on the same line it makes
  // the title empty, on an earlier line it has no effect. "<xxxxx>" has its ">" 6 bytes after the
  // "<" and "</xxxxx>" 7 bytes, just like the real tags, so only comparing the name can reject
  // them. 0xBC is "<" (0x3C) with the top bit set and must not pass for it.
  const Case cases[] = {
      {"NUL inside the opening tag", "<tit\0le>a</title>"s, std::nullopt},
      {"LF inside the opening tag", "<tit\nle>a</title>", std::nullopt},
      {"CR where the opening tag has its >", "<title\r>a</title>", std::nullopt},
      {"NUL where the closing tag has its >", "<title>a</title\0>"s, ""},
      {"CR inside the closing tag", "<title>a</ti\rtle>", ""},
      {"mixed letter cases", x16 + "<tItLe> Mixed CASE </TiTlE>", "mixed case"},
      {"letters with the top bit set", "<\xD4\xC9\xD4\xCC\xC5>a</title>", std::nullopt},
      {"brackets with the top bit set",
       "\xBCtitle\xBE"
       "a</title>",
       std::nullopt},
      {"bytes above 127 around the tags", "\xFF\x80<title>\xC4\xD6\xDC</title>\x80",
       "\xC4\xD6\xDC"},
      {"many < that begin no tag", std::string(100, '<') + "<title>a</title>", "a"},
      {"> at both tag distances without the tag",
       Repeated("<xxxxx>", 9) + Repeated("</xxxxx>", 9) + "<title>a</title>", "a"},
      {"near tags in a row", Repeated("<titl>", 6) + Repeated("<title", 6) + "<title>a</title>",
       "a"},
      {"a closing tag far before on a long line", "</title>" + x40 + x40 + "<title>a</title>", ""},
      {"a closing tag on the line before", "</title>" + x40 + "\r\n" + x40 + "<title>a</title>",
       "a"},
      {"closing tags on two lines before",
       "</title>" + x40 + "\r</TITLE>" + x16 + "\n" + x16 + "<title>a</title>", "a"},
      {"a NUL far after the closing tag", "</title>" + x40 + "\0"s + "<title>a</title>",
       std::nullopt},
      {"an opening tag that ends the text", x40 + "<title>", ""},
      {"a tag cut short by the text's end", x40 + "<titl", std::nullopt},
      {"a NUL among the last bytes", x40 + "<ti\0", std::nullopt},
      {"a closing tag straddling the title's end", x40 + "<title>" + x16 + "</title>", x16},
      {"a long title line without a break", "<title>" + x40 + x40 + x40, ""},
      {"the title's line ended by a NUL", x16 + "<title>a\0</title>"s, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference is first held to the written title, so the comparison that follows rests on a
    // stated result and not only on both ways agreeing.
    ASSERT_EQ(ByLines(c.text), c.title);
    ExpectSameAtEveryPieceSize(c.text);
  }
}

TEST(TitleScanner, AgreesWithTheLineSearchWithTheTagAtEveryOffset) {
  const std::string_view tails[] = {
      "<title>a</title>",   "<TITLE>a</TITLE>", "</title><title>a</title>",
      "<title>a\n</title>", "<tit\0le>"sv,      "\0<title>a</title>"sv,
  };
  for (std::string_view tail : tails) {
    // 70 offsets cover two blocks of 32 and a little more. Counted from the start of the text,
    // offset 31 leaves the "<" as the last byte of one block with the rest of the tag in the next.
    for (std::size_t offset = 0; offset < 70; ++offset) {
      const std::string text = std::string(offset, 'x') + std::string(tail);
      SCOPED_TRACE(testing::PrintToString(text));
      ExpectSameAtEveryPieceSize(text);
    }
  }
}

// Texts longer than a block: filler of lengths around 16 and 32 between the pieces that
// matter, so that tags and near-tags fall on every place of a block.
std::string RandomLongText(std::mt19937_64& random) {
  // The runs of "x" that differ by one byte move whatever follows by one place in its block. "<",
  // "xxxxx" and ">" in a row make a near-tag with its ">" at the distance of a real one.
  static constexpr std::string_view kPieces[] = {"<title>",
                                                 "</title>",
                                                 "<TiTlE>",
                                                 "</TITLE>",
                                                 "<tit",
                                                 "le>",
                                                 "<",
                                                 ">",
                                                 "</",
                                                 "\r",
                                                 "\n",
                                                 "\0"sv,
                                                 " ",
                                                 "\xBC",
                                                 "\xBE",
                                                 "xxxxx",
                                                 "x",
                                                 "xxxxxxxxxxxxxxx",
                                                 "xxxxxxxxxxxxxxxx",
                                                 "xxxxxxxxxxxxxxxxx",
                                                 "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
  std::uniform_int_distribution<std::size_t> count(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) {
    const std::size_t index = pick(random);
    // The extra random number is drawn only for these three pieces, and three quarters of them are
    // dropped without a replacement, so a text may have fewer pieces than were counted out.
    if ((kPieces[index] == "\0"sv || kPieces[index] == "\r" || kPieces[index] == "\n") &&
        random() % 4 != 0) {
      continue;  // keep lines long and most texts free of NUL
    }
    text += kPieces[index];
  }
  return text;
}

TEST(TitleScanner, AgreesWithTheLineSearchOnRandomLongTexts) {
  std::mt19937_64 random(16);
  for (int round = 0; round < 5000; ++round) {
    const std::string text = RandomLongText(random);
    SCOPED_TRACE(testing::PrintToString(text));
    const std::optional<Text> expected = ByLines(text);
    // The sizes lie around the tag lengths 7 and 8, around a block of 16 and just past one of 32,
    // where a piece ends inside a tag or leaves a remainder shorter than a block.
    const std::size_t pieces[] = {1, 6, 7, 8, 15, 16, 17, 33, text.size() + 1};
    for (ByteSearch search : kSearches) {
      for (std::size_t piece : pieces) {
        ASSERT_EQ(ByScanner(text, piece, search), expected)
            << "piece size " << piece << ", " << NameOf(search);
      }
    }
  }
}

TEST(TitleScanner, StopsOnceTheTitleLineIsComplete) {
  TitleScanner scanner;
  // The opening tag is known, but its line is still open and may bring the closing tag, so the
  // scanner asks for more.
  EXPECT_TRUE(scanner.Feed("<html>\r\n<title>Found"));
  // The closing tag settles the title before the line itself has ended. The title began in the
  // piece before, so its text had to be kept between the two calls.
  EXPECT_FALSE(scanner.Feed("</title> rest of the line"));
  EXPECT_EQ(scanner.Finish(), "found");

  TitleScanner unfinished;
  EXPECT_TRUE(unfinished.Feed("<title>no closing tag yet"));
  // The break ends the title's line without a closing tag. That settles an empty title, and the
  // complete title on the next line must not replace it.
  EXPECT_FALSE(unfinished.Feed("\r\n<title>later</title>"));
  EXPECT_EQ(unfinished.Finish(), "");
}

TEST(ExtractTitle, ReadsOnlyUntilTheTitleLineIsComplete) {
  // A file that reports a size far beyond memory costs nothing once its title is found.
  test::FakeFileSystem file_system;
  test::FakeFile& file = file_system.files["/site/huge.htm"];
  file.bytes = "<title>Huge</title>\r\n" + std::string(1 << 20, 'x');
  file.size = std::uint64_t{3} << 30;
  // With one byte per read the title is complete after 19 bytes; reading on to the end would take
  // over a million more reads.
  file.chunk = 1;
  EXPECT_EQ(ExtractTitle("/site/huge.htm", file_system), "huge");
  // Stopping early must still close the file.
  EXPECT_EQ(file_system.open_files, 0);
}

}  // namespace
}  // namespace htmltitles
