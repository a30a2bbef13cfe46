// The block-wise title scan against the plain steps (split the whole text into lines, then
// search them): both must give the same outcome for every text, however it is cut into
// pieces, down to one byte at a time.
#include "core/title_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "core/string_list.h"
#include "core/title_extraction.h"
#include "support/fake_file_system.h"

namespace htmltitles {
namespace {

using namespace std::string_view_literals;

// The reference result: the whole text is split first, then searched. It has three kinds of
// outcome, and the comparisons keep them apart: nullopt when no opening tag is found, an empty
// string when one is found but yields no title, and otherwise the cleaned-up title.
std::optional<Text> ByLines(std::string_view text) {
  TStringList lines;
  SplitTextLines(lines, text);
  return TitleOfLines(lines);
}

// Feeds text in pieces of the given size, stopping when the scanner says it is settled.
std::optional<Text> ByScanner(std::string_view text, std::size_t piece) {
  TitleScanner scanner;
  while (!text.empty()) {
    const std::size_t length = std::min(piece, text.size());
    if (!scanner.Feed(text.substr(0, length))) {
      break;
    }
    text.remove_prefix(length);
  }
  return scanner.Finish();
}

void ExpectSameAtEveryPieceSize(std::string_view text) {
  const std::optional<Text> expected = ByLines(text);
  for (std::size_t piece = 1; piece <= text.size() + 1; ++piece) {
    ASSERT_EQ(ByScanner(text, piece), expected) << "piece size " << piece;
  }
}

TEST(TitleScanner, AgreesWithTheLineSearchOnTheKnownCases) {
  // Literals with a NUL inside carry the sv suffix, which takes the length from the literal; a
  // plain conversion to string_view would stop at the first NUL.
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
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    ExpectSameAtEveryPieceSize(text);
  }
}

// Random texts built from the pieces that matter: tags in several letter cases, their
// halves, line breaks, NUL, blanks and bytes above 127.
std::string RandomText(std::mt19937_64& random) {
  static constexpr std::string_view kPieces[] = {
      "<title>", "</title>", "<TITLE>", "</TiTlE>", "<tit", "le>", "</", "<", ">",    "title",
      "\r",      "\n",       "\r\n",    "\0"sv,     " ",    "\t",  "a",  "Z", "\xC4", "\xFF"};
  // Both bounds of the distribution are inclusive, hence the - 1 for the last index; a count of 0
  // yields the empty text.
  std::uniform_int_distribution<std::size_t> count(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string text;
  for (std::size_t n = count(random); n > 0; --n) {
    const std::size_t index = pick(random);
    // NUL ends everything; keep it rare so that most texts reach their tags.
    if (kPieces[index] == "\0"sv && random() % 4 != 0) {
      // A dropped piece still uses up its turn. With 20 pieces and one NUL in four kept, a turn
      // adds a NUL with a chance of 1 in 80.
      continue;
    }
    text += kPieces[index];
  }
  return text;
}

TEST(TitleScanner, AgreesWithTheLineSearchOnRandomTexts) {
  std::mt19937_64 random(20261218);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random);
    SCOPED_TRACE(testing::PrintToString(text));
    const std::optional<Text> expected = ByLines(text);
    const std::size_t pieces[] = {1, 2, 3, 7, 8, 64, text.size() + 1};
    for (std::size_t piece : pieces) {
      ASSERT_EQ(ByScanner(text, piece), expected) << "piece size " << piece;
    }
  }
}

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
    for (std::size_t piece : {std::size_t{1}, std::size_t{4096}, text.size()}) {
      ASSERT_EQ(ByScanner(text, piece), expected) << "piece size " << piece;
    }
  }
}

TEST(TitleScanner, StopsOnceTheTitleLineIsComplete) {
  TitleScanner scanner;
  // Still true although the title has begun: its closing tag may yet come on this line.
  EXPECT_TRUE(scanner.Feed("<html>\r\n<title>Found"));
  // The closing tag settles the result at once, without waiting for a line break.
  EXPECT_FALSE(scanner.Feed("</title> rest of the line"));
  EXPECT_EQ(scanner.Finish(), "found");

  TitleScanner unfinished;
  EXPECT_TRUE(unfinished.Feed("<title>no closing tag yet"));
  // The line break settles the unclosed title as empty, so the complete title behind it in the
  // same piece no longer counts.
  EXPECT_FALSE(unfinished.Feed("\r\n<title>later</title>"));
  EXPECT_EQ(unfinished.Finish(), "");
}

TEST(ExtractTitle, ReadsOnlyUntilTheTitleLineIsComplete) {
  // A file that reports a size far beyond memory costs nothing once its title is found.
  test::FakeFileSystem file_system;
  test::FakeFile& file = file_system.files["/site/huge.htm"];
  file.bytes = "<title>Huge</title>\r\n" + std::string(1 << 20, 'x');
  file.size = std::uint64_t{3} << 30;
  file.chunk = 1;
  TStringList lines;
  EXPECT_EQ(ExtractTitle("/site/huge.htm", lines, file_system), "huge");
  EXPECT_EQ(file_system.open_files, 0);
}

}  // namespace
}  // namespace htmltitles
