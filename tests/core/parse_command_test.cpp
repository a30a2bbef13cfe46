// One run of the parse command, watched through its window, its timing points and the
// file layer, all logging into one list so that the order of the steps shows: the start
// point, the directory read, the listing, the clear, one file read and one title at a
// time, the end point. The scripted file system for the paths and faults, a real
// directory for one whole run.
#include "core/run/parse_command.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::CurrentDirectory;
using test::EnumerationOrder;
using test::FakeEntry;
using test::FakeFile;
using test::FakeFileSystem;
using test::TempDir;
using Log = std::vector<std::string>;

// A titles box that keeps its lines and logs every window operation.
class RecordingWindow final : public ParseWindow {
 public:
  // The log is held by reference, so it must outlive the window. The directory text is moved into
  // the window and handed out again by DirectoryText.
  RecordingWindow(Log& log, Text directory) : log_(log), directory_(std::move(directory)) {}

  Text DirectoryText() override {
    log_.push_back("dir");
    return directory_;
  }
  void ClearTitles() override {
    log_.push_back("clear");
    // Emptying the list also restarts the count that RunAbandoned compares, so an abandon limit
    // counts the titles of the current run once the clear has happened.
    titles.clear();
  }
  // The file name is dropped here; DetailWindow covers it. An empty title still logs "title:" and
  // still adds a line, which sets it apart from a file without a title.
  void AppendTitle(std::string_view, std::string_view title) override {
    log_.push_back("title:" + std::string(title));
    titles.emplace_back(title);
  }
  void ShowErrorBox(std::string_view message, std::string_view) override {
    log_.push_back("error:" + std::string(message));
  }

  // An unset limit means the run goes on. A limit of 0 holds even for an empty list, since 0 >= 0,
  // and so abandons the run from the start.
  bool RunAbandoned() override { return abandon_at_titles && titles.size() >= *abandon_at_titles; }
  void ListingGoesOn() override { log_.push_back("listing"); }

  void SetDirectory(Text directory) { directory_ = std::move(directory); }

  std::vector<std::string> titles;
  // Abandons the run once this many titles are in.
  std::optional<std::size_t> abandon_at_titles;

 private:
  Log& log_;
  Text directory_;
};

// Logs into the same list as the window, which fixes where the two timing points fall among the
// other steps.
class RecordingTiming final : public ParseTimingPoints {
 public:
  explicit RecordingTiming(Log& log) : log_(log) {}
  void StartParseTiming() override { log_.push_back("start"); }
  void ShowParseTime() override { log_.push_back("end"); }

 private:
  Log& log_;
};

// Passes every call on and logs the file opens, by the searched directory and the name.
class LoggingSearch final : public DirectorySearch {
 public:
  // Takes over the inner search, which must not be null because Next and OpenEntry use it
  // unchecked. The log must outlive this object.
  LoggingSearch(std::unique_ptr<DirectorySearch> inner, Text directory, Log& log)
      : inner_(std::move(inner)), directory_(std::move(directory)), log_(log) {}

  // Steps through the directory are not logged, so the expected logs stay independent of how many
  // entries were looked at.
  Step Next(DirectoryEntry& entry, int& error) override { return inner_->Next(entry, error); }
  std::unique_ptr<OpenedFile> OpenEntry(std::string_view name, bool listed_regular,
                                        int& error) const override {
    // The directory text already ends in its delimiter, so plain joining gives the path: "/d/" and
    // "a.htm" are logged as "open:/d/a.htm".
    log_.push_back("open:" + directory_ + std::string(name));
    return inner_->OpenEntry(name, listed_regular, error);
  }

 private:
  std::unique_ptr<DirectorySearch> inner_;
  Text directory_;
  Log& log_;
};

// Passes every call on and logs the directory searches and the file opens.
class LoggingFileSystem final : public FileSystem {
 public:
  LoggingFileSystem(FileSystem& inner, Log& log) : inner_(inner), log_(log) {}

  const PathSyntax& Syntax() const override { return inner_.Syntax(); }
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override {
    // Logged before the inner call, so that a search that fails still leaves its line, as
    // "search:/missing/" does.
    log_.push_back("search:" + directory);
    std::unique_ptr<DirectorySearch> search =
        inner_.OpenSearch(directory, need_directory_bit, error);
    // A failed search is passed on as null, with the error the inner call set. Wrapping it would
    // turn the failure into an object that looks usable and breaks at its first step.
    if (!search) {
      return nullptr;
    }
    return std::make_unique<LoggingSearch>(std::move(search), directory, log_);
  }
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override {
    // The same prefix as in LoggingSearch: the log shows which path was opened, not whether it was
    // opened through the search or by its full path.
    log_.push_back("open:" + path);
    return inner_.OpenFile(path, error);
  }
  Text FullPathName(const Text& path) override { return inner_.FullPathName(path); }
  Text ErrorMessage(int error) override { return inner_.ErrorMessage(error); }

 private:
  FileSystem& inner_;
  Log& log_;
};

// The real file system under a double-byte charset of the test's own: lead bytes 0x81 to
// 0xFE, as GBK has them.
class DoubleByteFileSystem final : public FileSystem {
 public:
  DoubleByteFileSystem() {
    // Works on a copy of the real syntax and changes nothing but the lead byte table, so
    // delimiters and the other path rules stay those of the Linux file system.
    syntax_ = real_.Syntax();
    // The counter is an int and the upper bound is included: 0xFE is marked, 0xFF is left as it
    // was, which makes 126 bytes in all.
    for (int byte = 0x81; byte <= 0xFE; ++byte) {
      syntax_.lead_bytes[byte] = true;
    }
  }

  const PathSyntax& Syntax() const override { return syntax_; }
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override {
    // Searches and opens go to the real file system with the bytes untouched; the charset shows
    // through Syntax alone.
    return real_.OpenSearch(directory, need_directory_bit, error);
  }
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override {
    return real_.OpenFile(path, error);
  }
  Text FullPathName(const Text& path) override { return real_.FullPathName(path); }
  Text ErrorMessage(int error) override { return real_.ErrorMessage(error); }

 private:
  LinuxFileSystem real_;
  PathSyntax syntax_;
};

FakeFile FileOf(std::string bytes) {
  FakeFile file;
  file.bytes = std::move(bytes);
  return file;
}

// The title goes in as given, while the runs report it in lower case: Titled("Zeta") is expected
// back as "title:zeta".
FakeFile Titled(std::string_view title) {
  return FileOf("<html>\r\n<head><title>" + std::string(title) + "</title></head>\r\n");
}

// Carries the "error:" prefix that RecordingWindow puts before the message, so it can stand in an
// expected log as it is.
const std::string kListingError = "error:An error occurred (BuildFileList).";

// The members are built in the order they are declared. The log and the scripted files come first
// because the window, the timing and the logging layer keep references to them.
class ParseCommandTest : public ::testing::Test {
 protected:
  // One run over the directory text; returns what it logged.
  Log Run(Text directory) {
    // The log starts afresh with each run, but the window's titles stay. That lets a test see
    // whether a run cleared or kept the earlier ones. If the run throws, the steps so far can
    // still be read from log_.
    log_.clear();
    window_.SetDirectory(std::move(directory));
    RunParseCommand(window_, logged_, timing_);
    return log_;
  }

  FakeFileSystem files_;
  Log log_;
  RecordingWindow window_{log_, ""};
  RecordingTiming timing_{log_};
  LoggingFileSystem logged_{files_, log_};
};

// Tells three cases apart: a file with a title, a file without one, which is opened but adds no
// line, and a blank title, which is trimmed to an empty line. Names without a page extension are
// not opened.
TEST_F(ParseCommandTest, ReadsEachListedFileInListOrderAndAppendsItsTitleAtOnce) {
  // Not sorted by name: the listing's order is the order of the titles.
  files_.directories["/d/"] = {{"."},      {".."},        {"z.htm"}, {"notes.txt"},
                               {"B.HTML"}, {"empty.htm"}, {"a.htm"}};
  files_.files["/d/z.htm"] = Titled("Zeta");
  files_.files["/d/B.HTML"] = FileOf("<p>no title here</p>\n");
  files_.files["/d/empty.htm"] = Titled("   ");
  files_.files["/d/a.htm"] = Titled("Alpha");

  EXPECT_EQ(Run("/d"), (Log{"start", "dir", "search:/d/", "clear", "open:/d/z.htm", "title:zeta",
                            "open:/d/B.HTML", "open:/d/empty.htm", "title:", "open:/d/a.htm",
                            "title:alpha", "end"}));
  EXPECT_EQ(window_.titles, (std::vector<std::string>{"zeta", "", "alpha"}));
  // Both counts back at zero show that the run let go of its files and of the directory search.
  EXPECT_EQ(files_.open_files, 0);
  EXPECT_EQ(files_.open_searches, 0);
}

TEST_F(ParseCommandTest, AbandonedRunStopsBeforeTheNextFileAndSkipsTheEndPoint) {
  files_.directories["/d/"] = {{"z.htm"}, {"B.HTML"}, {"empty.htm"}, {"a.htm"}};
  files_.files["/d/z.htm"] = Titled("Zeta");
  files_.files["/d/B.HTML"] = Titled("Beta");
  files_.files["/d/empty.htm"] = Titled("");
  files_.files["/d/a.htm"] = Titled("Alpha");
  struct Case {
    std::size_t abandon_at_titles;
    Log log;
  };
  // With a limit of 0 the clear still happens but no file is opened. With 1, B.HTML is not opened
  // after the title of z.htm. With 3, the empty title counts as the third and a.htm stays unread.
  const Case cases[] = {
      {0, {"start", "dir", "search:/d/", "clear"}},
      {1, {"start", "dir", "search:/d/", "clear", "open:/d/z.htm", "title:zeta"}},
      {3,
       {"start", "dir", "search:/d/", "clear", "open:/d/z.htm", "title:zeta", "open:/d/B.HTML",
        "title:beta", "open:/d/empty.htm", "title:"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.abandon_at_titles);
    window_.abandon_at_titles = row.abandon_at_titles;
    EXPECT_EQ(Run("/d"), row.log);
    // Every file in this listing has a title element, so the number of titles equals the limit
    // exactly; one more file read would show here.
    EXPECT_EQ(window_.titles.size(), row.abandon_at_titles);
    EXPECT_EQ(files_.open_files, 0);
    EXPECT_EQ(files_.open_searches, 0);
  }
}

TEST_F(ParseCommandTest, ListingTellsTheWindowItGoesOnEveryFewDozenNames) {
  std::vector<FakeEntry>& entries = files_.directories["/d/"];
  for (int name = 0; name < 100; ++name) {
    // Each page is followed by a text file that must not count. If all 200 entries counted, the
    // window would be told six times instead of three.
    entries.push_back({"p" + std::to_string(name) + ".htm"});
    entries.push_back({"p" + std::to_string(name) + ".txt"});
    files_.files["/d/p" + std::to_string(name) + ".htm"] = Titled("T");
  }
  // Stops the run right after the clear, which keeps a hundred opens and titles out of the
  // expected log. It does not silence the calls made during the listing.
  window_.abandon_at_titles = 0;
  // 100 pages among 200 entries: told at the 32nd, 64th and 96th page.
  EXPECT_EQ(Run("/d"),
            (Log{"start", "dir", "search:/d/", "listing", "listing", "listing", "clear"}));
}

TEST_F(ParseCommandTest, EmptyListingStillClearsTheTitles) {
  // The last entry has the extension's letters but no dot, so it is a plain name and not a page.
  files_.directories["/d/"] = {{"."}, {".."}, {"readme.txt"}, {"htm"}};
  // The box starts with a line in it, since clearing an empty one would prove nothing.
  window_.titles = {"typed by the user"};

  EXPECT_EQ(Run("/d"), (Log{"start", "dir", "search:/d/", "clear", "end"}));
  EXPECT_TRUE(window_.titles.empty());
}

TEST_F(ParseCommandTest, PathIsTheDirectoryPrefixFollowedByTheName) {
  struct Case {
    const char* name;
    const char* directory;
    const char* searched;
    const char* path;
  };
  // The text is taken as it stands and gets a delimiter only if it has none at its end: " /d "
  // becomes " /d /" with both spaces kept, and "/d//" is left alone.
  const Case cases[] = {
      {"delimiter added", "/d", "/d/", "/d/a.htm"},
      {"delimiter already there", "/d/", "/d/", "/d/a.htm"},
      {"empty text is the root", "", "/", "/a.htm"},
      {"root", "/", "/", "/a.htm"},
      {"relative", "site", "site/", "site/a.htm"},
      {"not trimmed", " /d ", " /d /", " /d /a.htm"},
      {"several delimiters kept", "/d//", "/d//", "/d//a.htm"},
      // Neither splits the directory into masks nor makes it a mask of its own.
      {"semicolon and star kept", "/a;b*", "/a;b*/", "/a;b*/a.htm"},
      {"a mask list as the directory", "/d/*.txt;*.htm", "/d/*.txt;*.htm/", "/d/*.txt;*.htm/a.htm"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The directory and the file are replaced for each row, so only the exact expected prefix
    // leads to a listing and a title; leftovers from an earlier row cannot help.
    files_.directories = {{row.searched, {{"."}, {"a.htm"}}}};
    files_.files = {{row.path, Titled("A")}};
    EXPECT_EQ(Run(row.directory),
              (Log{"start", "dir", std::string("search:") + row.searched, "clear",
                   std::string("open:") + row.path, "title:a", "end"}));
  }
}

TEST_F(ParseCommandTest, FailedListingShowsTheErrorBoxAndLeavesTheTitles) {
  struct Case {
    const char* name;
    std::vector<FakeEntry> entries;  // empty: the directory does not exist
    std::optional<std::size_t> fail_after_entries;
  };
  // In the second row the three entries up to a.htm are handed out before the step fails, so b.htm
  // is not reached.
  const Case cases[] = {
      {"directory cannot be opened", {}, std::nullopt},
      // a.htm was listed before the failure, yet nothing is read.
      {"enumeration fails part-way", {{"."}, {".."}, {"a.htm"}, {"b.htm"}}, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    files_.directories.clear();
    // A missing directory needs its key left out. A key with no entries is another case, a search
    // that opens but has no first entry.
    if (!row.entries.empty()) {
      files_.directories["/d/"] = row.entries;
    }
    files_.fail_after_entries = row.fail_after_entries;
    files_.files = {{"/d/a.htm", Titled("A")}, {"/d/b.htm", Titled("B")}};
    window_.titles = {"earlier", "titles"};

    // There is no "clear" in the log: the titles are cleared after the whole listing has
    // succeeded. The end point is still reached, unlike in a run that is abandoned or throws.
    EXPECT_EQ(Run("/d"), (Log{"start", "dir", "search:/d/", kListingError, "end"}));
    EXPECT_EQ(window_.titles, (std::vector<std::string>{"earlier", "titles"}));
    EXPECT_EQ(files_.open_searches, 0);
  }
}

// A run abandoned while its listing goes on, as when the window is closed then, shows no box
// for a listing that then fails, and ends without its end point.
TEST_F(ParseCommandTest, ListingThatFailsAfterTheRunWasAbandonedShowsNoBox) {
  files_.directories["/d/"] = {{"."}, {".."}, {"a.htm"}, {"b.htm"}};
  files_.fail_after_entries = 3;
  // Turns the window to abandoned while entries are still being handed out, ahead of the failure
  // set above. Until then the limit is unset and the run counts as wanted.
  files_.on_entry = [this](std::size_t entry) {
    if (entry == 2) {
      window_.abandon_at_titles = 0;
    }
  };
  window_.titles = {"earlier"};

  // Neither the clear, the error box nor the end point may follow. The log matches a listing that
  // simply stopped, and the earlier title stays.
  EXPECT_EQ(Run("/d"), (Log{"start", "dir", "search:/d/"}));
  EXPECT_EQ(window_.titles, std::vector<std::string>{"earlier"});
  EXPECT_EQ(files_.open_searches, 0);
}

TEST_F(ParseCommandTest, FileThatCannotBeOpenedEndsTheRunBeforeTheEndPoint) {
  files_.directories["/d/"] = {{"."}, {"a.htm"}, {"gone.htm"}, {"c.htm"}};
  // gone.htm is listed but has no file behind it, as when a file is deleted between listing and
  // reading. c.htm could be read, so its absence from the log shows that the run stopped.
  files_.files = {{"/d/a.htm", Titled("A")}, {"/d/c.htm", Titled("C")}};

  EXPECT_THROW_MSG(Run("/d"), EFOpenError,
                   "Datei /d/gone.htm kann nicht geöffnet werden. The system cannot find the file "
                   "specified");
  // Run returns nothing when it throws, so the log member is checked instead. The failed open is
  // in it because opens are logged before they are tried.
  EXPECT_EQ(log_, (Log{"start", "dir", "search:/d/", "clear", "open:/d/a.htm", "title:a",
                       "open:/d/gone.htm"}));
  // The title read before the failure stays in the box; the exception does not undo it.
  EXPECT_EQ(window_.titles, (std::vector<std::string>{"a"}));
  EXPECT_EQ(files_.open_files, 0);
  EXPECT_EQ(files_.open_searches, 0);
}

TEST_F(ParseCommandTest, SecondRunReplacesTheTitlesAndAFailedOneKeepsThem) {
  files_.directories["/d/"] = {{"."}, {"a.htm"}, {"b.htm"}};
  files_.files = {{"/d/a.htm", Titled("A")}, {"/d/b.htm", Titled("B")}};

  // Two equal runs in a row must leave two titles and not four, which holds because each clears
  // before it appends.
  Run("/d");
  Run("/d");
  EXPECT_EQ(window_.titles, (std::vector<std::string>{"a", "b"}));

  EXPECT_EQ(Run("/missing"), (Log{"start", "dir", "search:/missing/", kListingError, "end"}));
  EXPECT_EQ(window_.titles, (std::vector<std::string>{"a", "b"}));

  Run("/d");
  EXPECT_EQ(window_.titles, (std::vector<std::string>{"a", "b"}));
}

TEST(ParseCommandOnDisk, ThreeFilesGiveThreeTitlesInDirectoryOrder) {
  TempDir dir;
  // Covers mixed-case tags and extensions and the line ends LF, CR LF and lone CR. The byte 0xC4
  // must come through unchanged while the ASCII letters around it are lowered.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"one.htm", "<TITLE> First Page </TITLE>\n"},
      {"two.html", "<!doctype html>\r\n<title>Second</title>\r\n"},
      {"THREE.HTM", "x\rx\r<Title>third \xC4 page</tItle>\r"},
  };
  const std::map<std::string, std::string> titles = {
      {"one.htm", "first page"}, {"two.html", "second"}, {"THREE.HTM", "third \xC4 page"}};
  for (const auto& [name, bytes] : files) {
    dir.Write(name, bytes);
  }
  dir.Write("notes.txt", "<title>not listed</title>");

  // The real file system is used here without the logging layer, so the expected log has no
  // "search:" or "open:" lines.
  Log expected = {"start", "dir", "clear"};
  std::vector<std::string> expected_titles;
  // The order in which a real directory lists its names is not fixed, so the expectation is built
  // from the order found on disk. Names outside the table, such as notes.txt, are skipped.
  for (const std::string& name : EnumerationOrder(dir.Path())) {
    if (titles.contains(name)) {
      expected.push_back("title:" + titles.at(name));
      expected_titles.push_back(titles.at(name));
    }
  }
  expected.push_back("end");

  Log log;
  RecordingWindow window(log, dir.Path());
  RecordingTiming timing(log);
  LinuxFileSystem file_system;
  RunParseCommand(window, file_system, timing);
  EXPECT_EQ(log, expected);
  // A fixed count, because the expected list depends on the enumeration and would shrink along
  // with it if names were missing there.
  EXPECT_EQ(window.titles.size(), 3u);
  EXPECT_EQ(window.titles, expected_titles);
}

// Names that end in a lead byte are legal on Linux, and the "/" appended to them separates.
TEST(ParseCommandOnDisk, DirectoryEndingInALeadByteIsListedUnderADoubleByteCharset) {
  const TempDir root;
  std::filesystem::create_directories(root / "S/\x81");
  std::filesystem::create_directory(root / "caf\xE9");
  std::filesystem::create_directory(root / "\xC4\xE3\xBA\xC3");  // a CJK name in GBK
  for (const char* directory : {"S/\x81", "caf\xE9", "\xC4\xE3\xBA\xC3"}) {
    root.Write(std::string(directory) + "/page.htm", "<title>Found</title>\n");
  }
  // The relative rows need the test's root as the current directory. Declared after root, this
  // object is destroyed before it.
  const CurrentDirectory in_root(root.Path());
  struct Case {
    const char* name;
    std::string directory;
  };
  // A lead byte normally pairs with the byte after it, so in "S/\x81/" the added slash could be
  // taken for the second half of a character. In the last row C4 E3 and BA C3 pair up, and the
  // final C3 is a second half although its value lies in the lead byte range.
  const Case cases[] = {
      {"relative, lead byte after a slash", "S/\x81"},
      {"absolute, lead byte after a slash", root / "S/\x81"},
      {"relative, lead byte after a letter", "caf\xE9"},
      {"absolute, lead byte after a letter", root / "caf\xE9"},
      {"relative, ends in a whole double-byte character", "\xC4\xE3\xBA\xC3"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Log log;
    RecordingWindow window(log, row.directory);
    RecordingTiming timing(log);
    DoubleByteFileSystem file_system;
    RunParseCommand(window, file_system, timing);
    EXPECT_EQ(log, (Log{"start", "dir", "clear", "title:found", "end"}));
  }
}

// The system would see only the part before the NUL and list another directory.
TEST(ParseCommandOnDisk, DirectoryTextHoldingANulIsAFailedListing) {
  const TempDir dir;
  dir.Write("page.htm", "<title>Page</title>\n");
  LinuxFileSystem file_system;
  // The NUL is built as a string of length one, because a literal would end at it. It stands
  // inside the text, at its end and alone. Cut at the NUL, the first two would name the real
  // directory and its page would be found.
  for (const std::string& directory : {dir.Path() + std::string(1, '\0') + "x",
                                       dir.Path() + std::string(1, '\0'), std::string(1, '\0')}) {
    Log log;
    RecordingWindow window(log, directory);
    RecordingTiming timing(log);
    RunParseCommand(window, file_system, timing);
    EXPECT_EQ(log, (Log{"start", "dir", kListingError, "end"}));
  }
}

// A window that takes what a run reports besides the titles and the message.
class DetailWindow final : public ParseWindow {
 public:
  Text DirectoryText() override { return "/d"; }
  void ClearTitles() override {}
  void AppendTitle(std::string_view name, std::string_view title) override {
    // Titles and errors share one list and one form, left side, equals sign, right side, so a
    // single comparison also shows that nothing else was reported.
    lines.push_back(std::string(name) + "=" + std::string(title));
  }
  void ShowErrorBox(std::string_view message, std::string_view reason) override {
    lines.push_back(std::string(message) + "=" + std::string(reason));
  }

  std::vector<std::string> lines;
};

// A file without a title gives no line at all, while an empty title gives its name with nothing
// after the sign. The name keeps its case although the title is lowered.
TEST(ParseCommandDetails, EachTitleComesWithItsNameAsListed) {
  FakeFileSystem files;
  files.directories["/d/"] = {{"."}, {".."}, {"B.HTML"}, {"untitled.htm"}, {"a.htm"}};
  files.files["/d/B.HTML"] = Titled("Beta");
  files.files["/d/untitled.htm"] = FileOf("<p>none</p>");
  files.files["/d/a.htm"] = Titled("");
  DetailWindow window;
  // The base class serves as it is, since the timing points do not matter here.
  ParseTimingPoints timing;
  RunParseCommand(window, files, timing);
  EXPECT_EQ(window.lines, (std::vector<std::string>{"B.HTML=beta", "a.htm="}));
}

TEST(ParseCommandDetails, FailedListingComesWithTheReasonOfItsFailedStep) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing and change the file
    // system passed to them.
    void (*make)(FakeFileSystem& files);
    const char* reason;
  };
  // The three rows fail at different steps: opening the directory, moving on after two entries,
  // and finding a first entry. The last sets no error itself, yet is reported with the message for
  // code 2.
  const Case cases[] = {
      {"directory that cannot be opened", [](FakeFileSystem& files) { files.open_error = 13; },
       "Access is denied"},
      {"step that fails",
       [](FakeFileSystem& files) {
         files.directories["/d/"] = {{"."}, {".."}, {"a.htm"}};
         files.fail_after_entries = 2;
         files.step_error = 5;
       },
       "Input/output error"},
      {"enumeration without a first entry",
       [](FakeFileSystem& files) { files.directories["/d/"] = {}; }, "No such file or directory"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem files;
    // The messages end in line breaks, and the first also in a full stop. The expected reasons
    // have neither, so the run must trim them: "Access is denied.\r\n" becomes "Access is denied".
    files.messages = {{13, "Access is denied.\r\n"},
                      {5, "Input/output error\n"},
                      {2, "No such file or directory\n"}};
    row.make(files);
    DetailWindow window;
    ParseTimingPoints timing;
    RunParseCommand(window, files, timing);
    EXPECT_EQ(window.lines,
              (std::vector<std::string>{std::string(kListingErrorMessage) + "=" + row.reason}));
  }
}

// The descriptors this process holds now.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// A run keeps its directory open for its reads and no longer, however it ends.
TEST(ParseCommandOnDisk, LeavesNoDescriptorOpen) {
  const TempDir dir;
  // More pages than the largest number of threads below, so the workers have several files each to
  // get through.
  for (int i = 0; i < 20; ++i) {
    dir.Write("p" + std::to_string(i) + ".htm", "<title>Page</title>\n");
  }
  LinuxFileSystem file_system;
  for (const bool ends_early : {false, true}) {
    SCOPED_TRACE(ends_early ? "a subdirectory ends the run" : "every file reads");
    if (ends_early) {
      // A directory whose name looks like a page: it is listed, but opening it as a file fails. It
      // stays for the rest of the test, so the pass in which every file reads has to come first.
      std::filesystem::create_directory(dir / "sub.htm");
    }
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      // Taken anew for each run, just before it, so that descriptors held by the test itself
      // cancel out.
      const std::size_t before = OpenDescriptors();
      Log log;
      RecordingWindow window(log, dir.Path());
      RecordingTiming timing(log);
      try {
        RunParseCommand(window, file_system, timing, FixedReadThreads(threads));
        // Reached only if the run returned normally. Together with the check in the handler it
        // makes both outcomes count: a missing exception fails the test as an unexpected one does.
        EXPECT_FALSE(ends_early);
      } catch (const EFOpenError&) {
        EXPECT_TRUE(ends_early);
      }
      // A run that a file ends does not wait for the workers' files in flight; the last of
      // them lets go of the directory.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Polls until the count is back, so a normal run passes at once and a slow worker gets up to
      // twenty seconds. A steady clock keeps the limit independent of changes to the system time.
      while (OpenDescriptors() != before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // The loop also ends when time runs out, so this check is what reports a descriptor that
      // stayed open.
      EXPECT_EQ(OpenDescriptors(), before);
    }
  }
}

}  // namespace
}  // namespace htmltitles
