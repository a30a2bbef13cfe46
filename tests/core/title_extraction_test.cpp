// The title of one file: lines split at CR, LF or CR LF up to the first NUL, the first
// line holding "<title>" in any letter case, the text up to "</title>" on that line,
// lowered and trimmed. Each case runs the block-wise scan and the reference's plain steps,
// which must agree. Real files where a real file can show it, the scripted file system for
// failed opens and reads.
#include "core/title/title_extraction.h"
#include "core/failures/file_reading.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/failures/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "core/title/title_by_lines.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using namespace std::string_view_literals;
using test::FakeFile;
using test::FakeFileSystem;
using test::TempDir;

std::optional<Text> ByLines(const Text& path, FileSystem& file_system) {
  TStringList lines;
  return ExtractTitleByLines(path, lines, file_system);
}

// The run's way and the reference's: a failure must look the same through both.
using Extract = std::optional<Text> (*)(const Text&, FileSystem&);
const std::pair<const char*, Extract> kWays[] = {{"by blocks", &ExtractTitle},
                                                 {"by lines", &ByLines}};

// ---- ExtractTitle on real files ----

class ExtractTitleTest : public ::testing::Test {
 protected:
  // Writes bytes as one file and extracts its title by the block-wise scan, which must
  // agree with loading the whole file and searching its lines.
  std::optional<Text> TitleOf(std::string_view bytes) {
    const std::string path = dir_.Write("page.htm", bytes);
    const std::optional<Text> title = ExtractTitle(path, file_system_);
    EXPECT_EQ(title, ByLines(path, file_system_));
    return title;
  }

  TempDir dir_;
  LinuxFileSystem file_system_;
};

struct TitleCase {
  const char* name;
  std::string_view bytes;
  // nullopt: the file yields no title at all; "" an empty title.
  std::optional<std::string_view> title;
};

TEST_F(ExtractTitleTest, FirstLineWithTheOpeningTagDecides) {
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
    EXPECT_EQ(TitleOf(std::string(line) + "\r\n<title>Later</title>\r\n"), "later");
  }
}

TEST_F(ExtractTitleTest, ContentEdgeCases) {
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

// A thread's reads share the block they read into one after another: a read given up for now
// keeps its own while others on the same thread come and go, and a smaller file read after a
// larger one sees only its own bytes.
TEST_F(ExtractTitleTest, ReadsOnOneThreadKeepTheirOwnBytes) {
  const std::string long_line = "<title>" + std::string(200 * 1024, 'a') + "</title>\n";
  const std::string held_path = dir_.Write("held.htm", long_line);
  const std::string big = std::string(100 * 1024, '\n') + "<title>Big</title>";
  const std::string small = "<title>Small</title>";

  int error = 0;
  TitleRead held(OpenForReading(held_path, file_system_));
  ASSERT_EQ(held.Continue(1024, error), TitleScanEnd::kTitleTooLong);
  EXPECT_EQ(TitleOf(big), "big");
  EXPECT_EQ(TitleOf(small), "small");
  EXPECT_EQ(TitleOf(std::string(small.size(), ' ')), std::nullopt);
  ASSERT_EQ(held.Continue(std::numeric_limits<std::size_t>::max(), error), TitleScanEnd::kSettled);
  EXPECT_EQ(held.Finish(), std::string(200 * 1024, 'a'));
}

// Whoever catches a stream error catches these two as well.
static_assert(std::is_base_of_v<EFileStreamError, EFOpenError>);
static_assert(std::is_base_of_v<EStreamError, EFileStreamError>);
static_assert(std::is_base_of_v<EStreamError, EReadError>);

TEST(ExtractTitle, FailedOpenRaisesOpenErrorWithFullPathAndSystemText) {
  struct Case {
    const char* name;
    const char* path;
    int error;
    const char* message;
  };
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
  for (const auto& [way, extract] : kWays) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(way) + ", " + row.name);
      FakeFileSystem file_system;
      file_system.current_directory = "/cwd";
      file_system.file_error = row.error;
      EXPECT_THROW_MSG(extract(row.path, file_system), EFOpenError, row.message);
      EXPECT_EQ(file_system.open_files, 0);
    }
  }
}

// A read that fails is no file without a title: the run ends there, as after a failed open.
TEST(ExtractTitle, FailedReadRaisesReadErrorWithFullPathAndSystemText) {
  struct Case {
    const char* name;
    std::size_t fails_after;
    std::size_t chunk;
  };
  const Case cases[] = {
      {"first read fails", 0, 0},
      {"read fails within the first line", 4, 0},
      {"read fails after several small reads", 9, 2},
  };
  for (const auto& [way, extract] : kWays) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(way) + ", " + row.name);
      FakeFileSystem file_system;
      file_system.current_directory = "/cwd";
      file_system.messages[5] = "Input/output error";
      FakeFile& file = file_system.files["sub/page.htm"];
      file.bytes = "<html>\n<title>Never Complete</title>\n";
      file.stops_after = row.fails_after;
      file.chunk = row.chunk;
      file.read_error = 5;
      EXPECT_THROW_MSG(extract("sub/page.htm", file_system), EReadError,
                       "Datei /cwd/sub/page.htm kann nicht gelesen werden. Input/output error");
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
    file_system.messages = {{7, std::string(row.message)}};
    EXPECT_EQ(SystemErrorText(7, file_system), row.text);
  }
  FakeFileSystem file_system;
  EXPECT_EQ(SystemErrorText(12345, file_system), "");
}

}  // namespace
}  // namespace htmltitles
