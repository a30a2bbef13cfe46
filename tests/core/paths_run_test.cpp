// A run over a source of paths: a file read as the one entry of its own run, a directory read
// or walked, each path in turn; a failed listing ends the run unless failures go on; a run
// that the window abandons or whose source fails ends there, without its time.
#include "core/run/paths_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::TempDir;

class ListedPaths final : public PathSource {
 public:
  explicit ListedPaths(std::vector<std::string> paths, bool fails_at_end = false)
      : paths_(std::move(paths)), fails_at_end_(fails_at_end) {}
  Step Next(std::string& path) override {
    if (next_ == paths_.size()) {
      return fails_at_end_ ? Step::kFailed : Step::kEnd;
    }
    path = paths_[next_++];
    return Step::kPath;
  }
  bool Joined() const override { return true; }

 private:
  std::vector<std::string> paths_;
  bool fails_at_end_;
  std::size_t next_ = 0;
};

// Paths in bursts, as a pipe's writer gives them: TryNext has nothing more at a burst's end,
// and Next, which would wait for the next burst, notes how many paths the window has shown.
class BurstsOfPaths final : public PathSource {
 public:
  BurstsOfPaths(std::vector<std::vector<std::string>> bursts,
                const std::vector<std::string>& shown_lines)
      : bursts_(std::move(bursts)), shown_lines_(shown_lines) {}
  Step Next(std::string& path) override {
    if (TryNext(path) == Step::kPath) {
      return Step::kPath;
    }
    shown_when_waited.push_back(Shown());
    given_when_waited.push_back(given_);
    if (burst_ == bursts_.size()) {
      return Step::kEnd;
    }
    ++burst_;
    next_ = 0;
    return Next(path);
  }
  Step TryNext(std::string& path) override {
    if (burst_ == 0 || burst_ > bursts_.size() || next_ == bursts_[burst_ - 1].size()) {
      return Step::kWouldWait;
    }
    path = bursts_[burst_ - 1][next_++];
    ++given_;
    return Step::kPath;
  }
  bool Joined() const override { return true; }

  std::vector<std::size_t> shown_when_waited;
  std::vector<std::size_t> given_when_waited;

 private:
  // Each path shows a file's line or a directory's "read" line first.
  std::size_t Shown() const {
    return static_cast<std::size_t>(
        std::count_if(shown_lines_.begin(), shown_lines_.end(), [](const std::string& line) {
          return line.starts_with("file ") || line.starts_with("read ");
        }));
  }

  std::vector<std::vector<std::string>> bursts_;
  const std::vector<std::string>& shown_lines_;
  // The burst being given, from 1; 0 before the first.
  std::size_t burst_ = 0;
  std::size_t next_ = 0;
  std::size_t given_ = 0;
};

// Lines as "path=title", "untitled path", "file path=title", "read directory", "cannot list
// below", "failure", "over", "over abandoned", "start" and "time".
class RecordingWindow final : public PathsWindow, public ParseTimingPoints {
 public:
  Text DirectoryText() override { return directory_; }
  void ReadDirectory(std::string_view directory, bool) override {
    directory_ = directory;
    lines.push_back("read " + directory_);
  }
  void ShowFileOperand(std::string_view path, const std::optional<Text>& title,
                       const TitlePlace&) override {
    lines.push_back("file " + std::string(path) + "=" + title.value_or("(none)"));
  }
  void EnterDirectory(std::string_view below) override { below_ = below; }
  void ReportLoop(std::string_view) override {}
  void ClearTitles() override {}
  void AppendTitle(std::string_view, std::string_view) override { ADD_FAILURE(); }
  void ShowListedFile(std::string_view, std::string_view path, const std::optional<Text>& title,
                      const TitlePlace&) override {
    lines.push_back(title ? std::string(path) + "=" + *title : "untitled " + std::string(path));
  }
  void ShowErrorBox(std::string_view, std::string_view) override {
    lines.push_back("cannot list " + directory_ + below_);
  }
  void ReportFileFailure(std::string_view) override { lines.push_back("failure"); }
  bool RunAbandoned() override { return ++asked > abandon_after; }
  void RecordsOver(bool complete) override {
    lines.push_back(complete ? "over" : "over abandoned");
  }
  void StartParseTiming() override { lines.push_back("start"); }
  void ShowParseTime() override { lines.push_back("time"); }

  std::vector<std::string> lines;
  int asked = 0;
  int abandon_after = 1 << 30;

 private:
  std::string directory_;
  std::string below_;
};

class PathsRun : public testing::Test {
 protected:
  PathsRun() {
    std::filesystem::create_directories(site / "d/sub");
    site.Write("d/a.html", "<title>A</title>\n");
    site.Write("d/sub/b.html", "<title>B</title>\n");
    site.Write("page.txt", "<title>Any name</title>\n");
  }

  PathsRunEnd Run(std::vector<std::string> paths, const RunOptions& options,
                  bool fails_at_end = false) {
    ListedPaths source(std::move(paths), fails_at_end);
    return RunPaths(window, file_system, source, window, options);
  }

  const TempDir site;
  LinuxFileSystem file_system;
  RecordingWindow window;
};

TEST_F(PathsRun, FileWhateverItsNameThenDirectoryReadOrWalked) {
  const std::string d = site / "d";
  struct Row {
    ListingOptions listing;
    std::vector<std::string> directory_lines;
  };
  const Row rows[] = {
      {{.descend = false}, {"read " + d, d + "/a.html=a"}},
      {{.descend = true}, {"read " + d, d + "/a.html=a", d + "/sub/b.html=b"}},
      // Sorting by name walks the top alone as a tree.
      {{.descend = false, .sort_by_name = true}, {"read " + d, d + "/a.html=a"}},
  };
  for (const Row& row : rows) {
    window.lines.clear();
    EXPECT_EQ(Run({site / "page.txt", d}, {.listing = row.listing}), PathsRunEnd::kDone);
    std::vector<std::string> expected = {"start", "file " + (site / "page.txt") + "=any name"};
    expected.insert(expected.end(), row.directory_lines.begin(), row.directory_lines.end());
    expected.insert(expected.end(), {"over", "time"});
    EXPECT_EQ(window.lines, expected) << row.listing.descend << row.listing.sort_by_name;
  }
}

TEST_F(PathsRun, FailedListingEndsTheRunUnlessFailuresGoOn) {
  const std::string missing = site / "missing";
  const std::string d = site / "d";
  EXPECT_EQ(Run({missing, d}, {.listing = {.descend = false}}), PathsRunEnd::kDone);
  EXPECT_EQ(window.lines, (std::vector<std::string>{"start", "read " + missing,
                                                    "cannot list " + missing, "over", "time"}));

  window.lines.clear();
  EXPECT_EQ(
      Run({missing, d}, {.listing = {.descend = true}, .failures = FileFailures::kReportAndGoOn}),
      PathsRunEnd::kDone);
  EXPECT_EQ(window.lines, (std::vector<std::string>{
                              "start", "read " + missing, "cannot list " + missing, "read " + d,
                              d + "/a.html=a", d + "/sub/b.html=b", "over", "time"}));
}

TEST_F(PathsRun, FileOperandThatCannotBeReadEndsTheRunUnlessFailuresGoOn) {
  test::MakeUnixSocket(site / "socket.html");
  const std::string page = site / "page.txt";
  EXPECT_THROW(Run({site / "socket.html", page}, {}), EFOpenError);
  EXPECT_EQ(window.lines, std::vector<std::string>{"start"});

  window.lines.clear();
  EXPECT_EQ(Run({site / "socket.html", page}, {.failures = FileFailures::kReportAndGoOn}),
            PathsRunEnd::kDone);
  EXPECT_EQ(window.lines, (std::vector<std::string>{"start", "failure",
                                                    "file " + page + "=any name", "over", "time"}));
}

TEST_F(PathsRun, AbandonedOrFailedSourceEndsWithoutTheTime) {
  const std::string page = site / "page.txt";
  // Before the second path.
  window.abandon_after = 1;
  EXPECT_EQ(Run({page, page}, {}), PathsRunEnd::kAbandoned);
  EXPECT_EQ(window.lines,
            (std::vector<std::string>{"start", "file " + page + "=any name", "over abandoned"}));

  // Inside a directory's run, before its first file.
  window.lines.clear();
  window.asked = 0;
  window.abandon_after = 2;
  EXPECT_EQ(Run({site / "d", page}, {.listing = {.descend = true}}), PathsRunEnd::kAbandoned);
  EXPECT_EQ(window.lines,
            (std::vector<std::string>{"start", "read " + (site / "d"), "over abandoned"}));

  window.lines.clear();
  window.abandon_after = 1 << 30;
  EXPECT_EQ(Run({page}, {}, true), PathsRunEnd::kSourceFailed);
  EXPECT_EQ(window.lines, (std::vector<std::string>{"start", "file " + page + "=any name"}));
}

// The source is waited for only once every path it gave has been read and shown, however
// many threads read ahead: no record waits for the paths after it.
TEST_F(PathsRun, SourceIsWaitedForOnlyOnceEveryPathTakenIsShown) {
  const std::string page = site / "page.txt";
  const std::string d = site / "d";
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    window.lines.clear();
    BurstsOfPaths source({std::vector<std::string>(600, page), {page, d, page}, {d}}, window.lines);
    EXPECT_EQ(RunPaths(window, file_system, source, window,
                       {.listing = {.descend = false},
                        .reading = {.threads = FixedReadThreads(threads)}}),
              PathsRunEnd::kDone);
    EXPECT_EQ(source.given_when_waited, (std::vector<std::size_t>{0, 600, 603, 604}));
    EXPECT_EQ(source.shown_when_waited, source.given_when_waited);
    // The start, each page's line, each directory's two and the end's two.
    EXPECT_EQ(window.lines.size(), 1 + 602 + 2 * 2 + 2u);
  }
}

}  // namespace
}  // namespace htmltitles
