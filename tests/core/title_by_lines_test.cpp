// The reference's plain steps: the lines of a text split at CR, LF or CR LF up to the first
// NUL, a whole file loaded into them whatever its reads deliver, and the line list emptied
// for every file. Its titles are checked against the scan in title_extraction_test.cpp.
#include "core/title/title_by_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using namespace std::string_view_literals;
using test::FakeFile;
using test::FakeFileSystem;
using test::TempDir;

using test::kAddressSanitizer;

// Copies the list into a vector, so that one comparison checks the number of lines, their order
// and their bytes.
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
  // A break ends the line before it, and the text behind the last break is a line only if it has
  // bytes: "a\r\n" gives one line, while "\n\r" gives two empty ones. CR LF counts as one break,
  // but LF CR as two. A NUL acts as the end of the text, so "a\r\n\0b" gives just "a", with no
  // empty line for the part between break and NUL.
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::string> lines;
  };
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
  // Three old lines against one new one, so that a line left over behind the new one would show.
  TStringList lines = ListOf({"old 1", "old 2", "old 3"});
  SplitTextLines(lines, "new");
  EXPECT_EQ(Entries(lines), std::vector<std::string>{"new"});
  SplitTextLines(lines, "");
  EXPECT_TRUE(lines.Empty());
  // The list is filled again because the check above left it empty, and an empty list could not
  // show that a text starting with NUL clears it.
  lines = ListOf({"old"});
  SplitTextLines(lines, "\0x"sv);
  EXPECT_TRUE(lines.Empty());
}

// ---- ExtractTitleByLines on real files ----

class ExtractTitleByLinesTest : public ::testing::Test {
 protected:
  // Each call writes under the same file name and passes the same lines_, so whatever one call
  // leaves in the list is there when the next begins. The tests read lines_ afterwards to see what
  // was loaded.
  std::optional<Text> TitleByLinesOf(std::string_view bytes) {
    return ExtractTitleByLines(dir_.Write("page.htm", bytes), lines_, file_system_);
  }

  TempDir dir_;
  LinuxFileSystem file_system_;
  TStringList lines_;
};

TEST_F(ExtractTitleByLinesTest, ReloadsTheLineListForEveryFile) {
  // A stale line with a title must not be found in a file that has none.
  lines_ = ListOf({"<title>stale</title>", "more"});
  EXPECT_EQ(TitleByLinesOf("one\r\ntwo"), std::nullopt);
  EXPECT_EQ(Entries(lines_), (std::vector<std::string>{"one", "two"}));

  // Every line is loaded, also those after the line that gives the title.
  EXPECT_EQ(TitleByLinesOf("<title>First</title>\r\nx\r\ny\r\n"), "first");
  EXPECT_EQ(Entries(lines_), (std::vector<std::string>{"<title>First</title>", "x", "y"}));

  // The list still holds three lines from the file before; an empty file must remove them too.
  EXPECT_EQ(TitleByLinesOf(""), std::nullopt);
  EXPECT_TRUE(lines_.Empty());

  // The lines keep their original case; only the search works on lowered copies.
  EXPECT_EQ(TitleByLinesOf("<TITLE>Second</TITLE>"), "second");
  EXPECT_EQ(Entries(lines_), std::vector<std::string>{"<TITLE>Second</TITLE>"});
}

// ---- LoadTextLines on the scripted file system ----

TEST(LoadTextLines, ReadsWhatArrivesAndKeepsIt) {
  // Ten bytes with the breaks at offsets 1 and 5. Stopping after 4 bytes leaves "a\r\nb", so the
  // second line is "b". A reported size of 6 ends between CR and LF, and the lone CR still closes
  // "bb". With one byte per read, CR and LF arrive apart and must still count as one break.
  constexpr std::string_view kBytes = "a\r\nbb\r\nccc";
  // Both constants are empty optionals: kAll sets no early end of the file, and kActual leaves its
  // reported size alone.
  constexpr std::optional<std::size_t> kAll;
  constexpr std::optional<std::uint64_t> kActual;
  struct Case {
    const char* name;
    std::size_t chunk;  // 0: no limit per read
    std::optional<std::size_t> stops_after;
    std::optional<std::uint64_t> size;
    std::vector<std::string> lines;
  };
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
    // The old entry must go in every row, also in those where not one byte is read.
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
  // The first size is a power of two no machine can allocate. The second is the highest value,
  // where adding even 1 would wrap round to 0 and ask for a tiny block instead of failing.
  const std::uint64_t sizes[] = {std::uint64_t{1} << 62, std::numeric_limits<std::uint64_t>::max()};
  for (const std::uint64_t size : sizes) {
    SCOPED_TRACE(size);
    FakeFileSystem file_system;
    FakeFile& file = file_system.files["/site/huge.htm"];
    // The content is only 16 bytes long, so the error can come only from the reported size.
    file.bytes = "<title>x</title>";
    file.size = size;
    TStringList lines;
    EXPECT_THROW_MSG(ExtractTitleByLines("/site/huge.htm", lines, file_system), EOutOfMemory,
                     "Zu wenig Arbeitsspeicher");
    // The exception must not leave the file open on its way out.
    EXPECT_EQ(file_system.open_files, 0);
  }
}

// A load that opens the file and reads nothing empties the list, but a failed open must throw
// before the list is touched. A caller that catches EFOpenError therefore still has its earlier
// lines.
TEST(LoadTextLines, FailedOpenLeavesTheLinesUntouched) {
  FakeFileSystem file_system;
  file_system.file_error = 2;
  TStringList lines = ListOf({"kept", "<title>kept</title>"});
  EXPECT_THROW(LoadTextLines(lines, "/site/gone.htm", file_system), EFOpenError);
  EXPECT_EQ(Entries(lines), (std::vector<std::string>{"kept", "<title>kept</title>"}));
}

}  // namespace
}  // namespace htmltitles
