// The title of one file: lines split at CR, LF or CR LF up to the first NUL, the first
// line holding "<title>" in any letter case, the text up to "</title>" on that line,
// lowered and trimmed. Real files where a real file can show it, the scripted file system
// for short reads, impossible sizes and failed opens.
#include "core/title_extraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "support/fake_file_system.h"
#include "support/sanitizers.h"
#include "support/temp_dir.h"

namespace htmltitles {
namespace {

using namespace std::string_view_literals;
using test::FakeFile;
using test::FakeFileSystem;
using test::TempDir;

using test::kAddressSanitizer;

// Copies the list into a plain vector, which Google Test can compare with an expected one and
// print entry by entry.
std::vector<std::string> Entries(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TStringList ListOf(std::initializer_list<std::string_view> items) {
  TStringList list;
  for (std::string_view item : items) {
    list.Add(item);
  }
  return list;
}

// ---- SplitTextLines ----

TEST(SplitTextLines, SplitsAtCrLfCrOrLfAndStopsAtNul) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::string> lines;
  };
  // A CR takes a directly following LF with it, and any other pair counts as two breaks: in
  // "a\r\r\nb" the first CR ends "a", and the second CR with its LF ends an empty line. A break
  // ends a line but starts none, so "\r\n" alone gives one empty line and "a\r\n" only "a". Texts
  // with a NUL need the sv suffix, since a view made from a plain literal would end at the NUL and
  // the case would test nothing.
  const Case cases[] = {
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"LF", "a\nb", {"a", "b"}},
      {"CR", "a\rb", {"a", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF is two breaks", "a\r\r\nb", {"a", "", "b"}},
      {"LF LF is two breaks", "a\n\nb", {"a", "", "b"}},
      {"trailing CR LF adds no line", "a\r\n", {"a"}},
      {"trailing CR adds no line", "a\r", {"a"}},
      {"no break", "a", {"a"}},
      {"empty text", "", {}},
      {"lone CR LF", "\r\n", {""}},
      {"lone LF CR", "\n\r", {"", ""}},
      {"leading breaks give empty lines", "\n\r\nx", {"", "", "x"}},
      {"NUL ends the line and the text", "a\0b\r\nc"sv, {"a"}},
      {"NUL first", "\0a\r\nb"sv, {}},
      {"NUL right after a break", "a\r\n\0b"sv, {"a"}},
      {"NUL between CR and LF", "a\r\0\nb"sv, {"a"}},
      {"tabs, form feeds and high bytes stay inside", "\ta\f\xFF\x85\r\nb", {"\ta\f\xFF\x85", "b"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TStringList lines;
    SplitTextLines(lines, row.text);
    EXPECT_EQ(Entries(lines), row.lines);
  }
}

TEST(SplitTextLines, EmptiesTheListFirst) {
  // Three old entries against one new line: entries left over at the tail would show as well as
  // one left at the front.
  TStringList lines = ListOf({"old 1", "old 2", "old 3"});
  SplitTextLines(lines, "new");
  EXPECT_EQ(Entries(lines), std::vector<std::string>{"new"});
  SplitTextLines(lines, "");
  EXPECT_TRUE(lines.Empty());
  // The list is filled again because it is already empty here, and an empty list could not show
  // that a text starting with NUL clears it.
  lines = ListOf({"old"});
  SplitTextLines(lines, "\0x"sv);
  EXPECT_TRUE(lines.Empty());
}

// ---- ExtractTitle on real files ----

class ExtractTitleTest : public ::testing::Test {
 protected:
  // Writes bytes as one file and extracts its title by the block-wise scan, which must
  // agree with loading the whole file and searching its lines.
  std::optional<Text> TitleOf(std::string_view bytes) {
    // Each call overwrites the same file, so a test can run many cases in its one directory.
    const std::string path = dir_.Write("page.htm", bytes);
    const std::optional<Text> title = ExtractTitle(path, lines_, file_system_);
    // The comparison does not stop the test on a mismatch, and the caller still gets the
    // block-wise result. With both ways checked here, every case passed to TitleOf covers them
    // both.
    EXPECT_EQ(title, ExtractTitleByLines(path, lines_, file_system_));
    return title;
  }
  std::optional<Text> TitleByLinesOf(std::string_view bytes) {
    // Leaves out the block-wise scan, for tests that look at what the line loading put into
    // lines_.
    return ExtractTitleByLines(dir_.Write("page.htm", bytes), lines_, file_system_);
  }

  // Google Test builds a new fixture for each test, so directory and list start out empty in each,
  // but both carry over between the calls within one test.
  TempDir dir_;
  LinuxFileSystem file_system_;
  TStringList lines_;
};

// The bytes are a view with its own length, so a case can hold NUL bytes and still be written to
// the file in full.
struct TitleCase {
  const char* name;
  std::string_view bytes;
  // nullopt: the file yields no title at all; "" an empty title.
  std::optional<std::string_view> title;
};

TEST_F(ExtractTitleTest, FirstLineWithTheOpeningTagDecides) {
  // The line with the first opening tag settles the result, even where the title comes out empty.
  // In "x</title> <title>Home Page</title>" the first closing tag stands before the opening one,
  // and the expected title is "", not "home page": the later closing tag does not make up for it.
  const TitleCase cases[] = {
      {"plain head", "<html><head><title>Home Page</title></head>", "home page"},
      {"upper-case tags, inner spaces stay", "<TITLE>  Annual  Report </TITLE>", "annual  report"},
      {"mixed-case tags", "<Title>Home Page</TITLE>", "home page"},
      {"first closing tag ends it", "<title>One</title><title>Two</title>", "one"},
      {"no entity decoded", "<title>a &amp; b</title>", "a &amp; b"},
      {"title text on the next lines", "<title>\r\nHome Page\r\n</title>", ""},
      {"closing tag on a later line", "<title>Home Page\r\n</title>", ""},
      {"closing tag before the opening tag", "x</title> <title>Home Page</title>", ""},
      {"nothing between the tags", "<title></title>", ""},
      {"only blanks between the tags", "<title> \t \t</title>", ""},
      {"opening tag ends the line", "<head><title>", ""},
      {"an earlier commented title counts", "<!-- <title>Old</title> -->\r\n<title>New</title>",
       "old"},
      {"text before the tag is ignored", "abc <TiTlE>x</tItLe> def", "x"},
  };
  for (const TitleCase& row : cases) {
    SCOPED_TRACE(row.name);
    // An optional without a value differs from one holding "", so this tells a file without a
    // title from a file with an empty one.
    EXPECT_EQ(TitleOf(row.bytes), row.title);
  }
}

TEST_F(ExtractTitleTest, LinesWithoutThePlainOpeningTagDoNotCount) {
  const std::string_view lines[] = {
      "<title class=main>Home Page</title>",
      "<title >Home Page</title>",
      "< title>Home Page</title>",
      "<titles>Home Page</titles>",
      "</title>",
      "<title",
  };
  for (std::string_view line : lines) {
    SCOPED_TRACE(line);
    // Alone, the line yields nothing; the search goes on to a later plain tag.
    EXPECT_EQ(TitleOf(line), std::nullopt);
    // The break matters for the line "<title", which would otherwise run into the next tag. The
    // line "</title>" shows that a closing tag on an earlier line does not touch a later title.
    EXPECT_EQ(TitleOf(std::string(line) + "\r\n<title>Later</title>\r\n"), "later");
  }
}

TEST_F(ExtractTitleTest, ContentEdgeCases) {
  // Trimming removes bytes up to 32 from both ends until it meets a higher one. In the
  // control-byte case the tab, 0x01, 0x1F and space go in front, and 0x1F goes at the end; there
  // 0x7F stops the trimming and so keeps the form feed before it. A NUL ends the text: UTF-16 LE
  // is cut right after its first "<", so no tag is found, while "<title>x" cut before its closing
  // tag still has the opening one and gives "". The "e" after \x9F is written \x65 because a hex
  // escape would take a plain "e" as a further digit.
  const TitleCase cases[] = {
      {"only the first tag line counts, even with an empty title",
       "<title></title>\r\n<title>Real</title>", ""},
      {"several-line title on line 2, proper title later",
       "<html>\r\n<title>\r\nx\r\n</title>\r\n<title>Real</title>", ""},
      {"bytes up to 32 trimmed, inner ones kept", "<title>\t\x01\x1F a \t\x0B b \f\x7F\x1F</title>",
       "a \t\x0B b \f\x7F"},
      {"no-break space is not trimmed", "<title>\xA0x\xA0</title>", "\xA0x\xA0"},
      {"bytes above 127 keep their case", "<title>\xC4RGER \xC3\x84\xC3\xA4</title>",
       "\xC4rger \xC3\x84\xC3\xA4"},
      {"UTF-8 text passes unchanged",
       "<title>Gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x93 Caf\xC3\xA9</title>",
       "gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x93 caf\xC3\xA9"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF<title>Hi</title>\r\n", "hi"},
      {"UTF-8 byte-order mark before the tag only", "\xEF\xBB\xBF<title>\xEF\xBB\xBFHi</title>",
       "\xEF\xBB\xBFhi"},
      {"UTF-16 LE", "\xFF\xFE<\0t\0i\0t\0l\0e\0>\0x\0<\0/\0t\0i\0t\0l\0e\0>\0"sv, std::nullopt},
      {"UTF-16 BE", "\xFE\xFF\0<\0t\0i\0t\0l\0e\0>\0x\0<\0/\0t\0i\0t\0l\0e\0>"sv, std::nullopt},
      {"NUL on an earlier line", "a\0b\r\n<title>x</title>"sv, std::nullopt},
      {"NUL before the tag on its line", "a\0<title>x</title>"sv, std::nullopt},
      {"NUL inside the opening tag", "<tit\0le>x</title>"sv, std::nullopt},
      {"NUL between the tags", "<title>x\0</title>"sv, ""},
      {"NUL after the closing tag", "<title>x</title>\0junk"sv, "x"},
      {"NUL on a later line", "<title>x</title>\r\n\0<title>y</title>"sv, "x"},
      {"empty file", "", std::nullopt},
      {"only line breaks", "\r\n\r\n\n\r\r", std::nullopt},
      {"no tag at all", "<html>\r\n<head></head>\r\n</html>\r\n", std::nullopt},
      {"title on the last line without break", "<html>\r\n<head>\r\n<title>End</title>", "end"},
      {"CR-only breaks", "<html>\r<head>\r<title>Cr Only</title>\r</head>\r", "cr only"},
      {"LF-only breaks", "<html>\n<head>\n<title>Lf Only</title>\n</head>\n", "lf only"},
      {"LF CR breaks", "<html>\n\r<title>Lf Cr</title>\n\r", "lf cr"},
      {"tag split by a CR", "<title\r>x</title>", std::nullopt},
      {"closing tag split by a break", "<title>x</tit\nle>", ""},
  };
  for (const TitleCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TitleOf(row.bytes), row.title);
  }
}

TEST_F(ExtractTitleTest, ReloadsTheLineListForEveryFile) {
  // A stale line with a title must not be found in a file that has none.
  lines_ = ListOf({"<title>stale</title>", "more"});
  EXPECT_EQ(TitleByLinesOf("one\r\ntwo"), std::nullopt);
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(Entries(lines_), (std::vector<std::string>{"one", "two"}));

  // Every line is loaded, also those after the line that gives the title.
  EXPECT_EQ(TitleByLinesOf("<title>First</title>\r\nx\r\ny\r\n"), "first");
  EXPECT_EQ(Entries(lines_), (std::vector<std::string>{"<title>First</title>", "x", "y"}));

  // An empty file must clear the three lines left by the call before it.
  EXPECT_EQ(TitleByLinesOf(""), std::nullopt);
  EXPECT_TRUE(lines_.Empty());

  // The lines keep their original case; only the search works on lowered copies.
  EXPECT_EQ(TitleByLinesOf("<TITLE>Second</TITLE>"), "second");
  EXPECT_EQ(Entries(lines_), std::vector<std::string>{"<TITLE>Second</TITLE>"});
}

// ---- LoadTextLines on the scripted file system ----

TEST(LoadTextLines, ReadsWhatArrivesAndKeepsIt) {
  constexpr std::string_view kBytes = "a\r\nbb\r\nccc";
  // Both are empty optionals: kAll lets the reads go on to the end of the bytes, kActual leaves
  // the reported size at the real one.
  constexpr std::optional<std::size_t> kAll;
  constexpr std::optional<std::uint64_t> kActual;
  struct Case {
    const char* name;
    std::size_t chunk;  // 0: no limit per read
    std::optional<std::size_t> stops_after;
    std::optional<std::uint64_t> size;
    std::vector<std::string> lines;
  };
  // The text has 10 bytes. Ending after 5 leaves "a", CR LF and "bb"; ending after 4 leaves one
  // "b", and chunks of 2 then put the CR and its LF into different reads, which must still count
  // as one break. A reported size of 6 cuts between the second CR and its LF, and the lone CR adds
  // no line. A reported size of 1000 is more than arrives, and the lines must hold nothing beyond
  // the 10 bytes.
  const Case cases[] = {
      {"one read", 0, kAll, kActual, {"a", "bb", "ccc"}},
      {"one byte per read", 1, kAll, kActual, {"a", "bb", "ccc"}},
      {"three bytes per read", 3, kAll, kActual, {"a", "bb", "ccc"}},
      {"file ends after 5 bytes", 0, 5, kActual, {"a", "bb"}},
      {"file ends after 4 bytes, in small chunks", 2, 4, kActual, {"a", "b"}},
      {"file ends at once", 0, 0, kActual, {}},
      {"file shorter than its reported size", 0, kAll, 1000, {"a", "bb", "ccc"}},
      {"only the reported size is read", 0, kAll, 6, {"a", "bb"}},
      {"reported size 0", 0, kAll, 0, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    FakeFile& file = file_system.files["/site/page.htm"];
    file.bytes = kBytes;
    file.chunk = row.chunk;
    file.stops_after = row.stops_after;
    file.size = row.size;
    // The old entry has to vanish in every case, also where no byte arrives and the expected list
    // is empty.
    TStringList lines = ListOf({"old"});
    LoadTextLines(lines, "/site/page.htm", file_system);
    EXPECT_EQ(Entries(lines), row.lines);
    EXPECT_EQ(file_system.open_files, 0);
  }
}

TEST(LoadTextLines, SizeBeyondMemoryRaisesOutOfMemoryAndClosesTheFile) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer aborts on an impossible allocation instead of throwing";
  }
  // 2^62 bytes exceed what a process can address, and the largest 64-bit value would wrap to 0 if
  // a single byte were added to it.
  const std::uint64_t sizes[] = {std::uint64_t{1} << 62, std::numeric_limits<std::uint64_t>::max()};
  for (const std::uint64_t size : sizes) {
    SCOPED_TRACE(size);
    FakeFileSystem file_system;
    FakeFile& file = file_system.files["/site/huge.htm"];
    file.bytes = "<title>x</title>";
    file.size = size;
    TStringList lines;
    try {
      // The way by lines is used because it loads the whole file, so the reported size decides how
      // much memory it asks for.
      ExtractTitleByLines("/site/huge.htm", lines, file_system);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      // The handler catches the common base, so a wrong exception class is reported by its name
      // here instead of escaping from the test.
      EXPECT_NE(dynamic_cast<const EOutOfMemory*>(&error), nullptr) << error.ClassName();
      EXPECT_EQ(error.Message(), "Zu wenig Arbeitsspeicher");
    }
    // The exception must not leave the file open: the count has to be back at 0 after the failure
    // too.
    EXPECT_EQ(file_system.open_files, 0);
  }
}

TEST(LoadTextLines, FailedOpenRaisesOpenErrorWithFullPathAndSystemText) {
  struct Case {
    const char* name;
    const char* path;
    int error;
    const char* message;
  };
  // The expected messages end without the period and line break of the system's text. A relative
  // path appears joined to the current directory: "sub/gone.htm" under "/cwd" becomes
  // "/cwd/sub/gone.htm". For a code without a text, the message stops after the period and space
  // that would come before it.
  const Case cases[] = {
      {"absolute path, text with period and line break", "/site/gone.htm", 2,
       "Datei /site/gone.htm kann nicht geöffnet werden. The system cannot find the file "
       "specified"},
      {"relative path resolved against the current directory", "sub/gone.htm", 2,
       "Datei /cwd/sub/gone.htm kann nicht geöffnet werden. The system cannot find the file "
       "specified"},
      {"code without a system text", "/site/locked.htm", 32,
       "Datei /site/locked.htm kann nicht geöffnet werden. "},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    file_system.current_directory = "/cwd";
    file_system.file_error = row.error;
    // The list holds a title on purpose: a failed open must neither return that title nor change
    // the entries, which the check after the handler confirms.
    TStringList lines = ListOf({"kept", "<title>kept</title>"});
    try {
      ExtractTitle(row.path, lines, file_system);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_NE(dynamic_cast<const EFOpenError*>(&error), nullptr) << error.ClassName();
      // The base classes are checked too, since code that catches one of them relies on this
      // derivation.
      EXPECT_NE(dynamic_cast<const EFileStreamError*>(&error), nullptr);
      EXPECT_NE(dynamic_cast<const EStreamError*>(&error), nullptr);
      EXPECT_STREQ(error.ClassName(), "EFOpenError");
      EXPECT_EQ(error.Message(), row.message);
    }
    EXPECT_EQ(Entries(lines), (std::vector<std::string>{"kept", "<title>kept</title>"}));
    EXPECT_EQ(file_system.open_files, 0);
  }
}

// A read that fails is no file without a title: the run ends there, as after a failed open.
TEST(LoadTextLines, FailedReadRaisesReadErrorWithFullPathAndSystemText) {
  struct Case {
    const char* name;
    std::size_t fails_after;
    std::size_t chunk;
  };
  // No case lets the whole title arrive, so neither way can finish before it meets the error.
  // After 4 bytes only "<htm" is there; after 9 bytes, in steps of at most 2, the first line with
  // its break and "<t".
  const Case cases[] = {
      {"first read fails", 0, 0},
      {"read fails within the first line", 4, 0},
      {"read fails after several small reads", 9, 2},
  };
  using Extract = std::optional<Text> (*)(const Text&, TStringList&, FileSystem&);
  // The two functions share one signature, so a single loop can demand the same exception, message
  // and closed file from both.
  const std::pair<const char*, Extract> ways[] = {{"by blocks", &ExtractTitle},
                                                  {"by lines", &ExtractTitleByLines}};
  for (const auto& [way, extract] : ways) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(way) + ", " + row.name);
      FakeFileSystem file_system;
      file_system.current_directory = "/cwd";
      file_system.messages[5] = "Input/output error";
      // The file is registered under the relative path passed to the call, while the message must
      // show the full one.
      FakeFile& file = file_system.files["sub/page.htm"];
      file.bytes = "<html>\n<title>Never Complete</title>\n";
      file.stops_after = row.fails_after;
      file.chunk = row.chunk;
      file.read_error = 5;
      TStringList lines;
      try {
        extract("sub/page.htm", lines, file_system);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& error) {
        EXPECT_NE(dynamic_cast<const EReadError*>(&error), nullptr) << error.ClassName();
        EXPECT_NE(dynamic_cast<const EStreamError*>(&error), nullptr);
        EXPECT_EQ(error.Message(),
                  "Datei /cwd/sub/page.htm kann nicht gelesen werden. Input/output error");
      }
      EXPECT_EQ(file_system.open_files, 0);
    }
  }
}

TEST(SystemErrorText, DropsTrailingBlanksControlBytesAndPeriods) {
  struct Case {
    const char* name;
    std::string_view message;
    std::string_view text;
  };
  // Blanks, control bytes and periods are dropped from the end in any mixture: "a. . ." needs
  // several turns to reach "a". In " x.y. z.\t\x01" the 0x01, the tab and the last period go, then
  // "z" stops it, so the earlier periods and the leading blank stay.
  const Case cases[] = {
      {"period and line break", "Text.\r\n", "Text"},
      {"periods and spaces alternating", "a. . .", "a"},
      {"nothing to drop", "Access is denied", "Access is denied"},
      {"inner periods and leading blanks stay", " x.y. z.\t\x01", " x.y. z"},
      {"only periods and blanks", ". .\r\n", ""},
      {"empty", "", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    // The assignment replaces the whole table, so the row's message is the only one that can be
    // found.
    file_system.messages = {{7, std::string(row.message)}};
    EXPECT_EQ(SystemErrorText(7, file_system), row.text);
  }
  FakeFileSystem file_system;
  // A code for which the system has no text gives an empty string and raises nothing.
  EXPECT_EQ(SystemErrorText(12345, file_system), "");
}

}  // namespace
}  // namespace htmltitles
