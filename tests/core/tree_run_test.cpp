// A run over a tree: each directory's files in its listing order, then its subdirectories,
// depth first; directories of any name are walked and never read; symbolic links to
// directories are passed over unless followed, and a loop is reported; the same output for
// every thread count and, sorted, for every listing order; paths deeper than the system's
// limit on a path's length are read.
#include "core/run/tree_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::TempDir;

// Lines as "below+name=title", "untitled below+name", "loop below", "failure message" and
// "cannot list below".
class RecordingTreeWindow final : public TreeWindow {
 public:
  explicit RecordingTreeWindow(std::string top) : top_(std::move(top)) {}
  Text DirectoryText() override { return top_; }
  void ClearTitles() override {}
  void EnterDirectory(std::string_view below) override { below_ = below; }
  void AppendTitle(std::string_view name, std::string_view title) override {
    lines.push_back(below_ + std::string(name) + "=" + std::string(title));
  }
  void NoteUntitled(std::string_view name) override {
    lines.push_back("untitled " + below_ + std::string(name));
  }
  void ShowErrorBox(std::string_view, std::string_view) override {
    lines.push_back("cannot list " + below_);
  }
  void ReportLoop(std::string_view below) override {
    lines.push_back("loop " + std::string(below));
  }
  void ReportFileFailure(std::string_view message) override {
    lines.push_back("failure " + std::string(message));
  }

  std::vector<std::string> lines;

 private:
  std::string top_;
  std::string below_;
};

std::vector<std::string> Walk(const std::string& top, RunOptions options) {
  LinuxFileSystem file_system;
  RecordingTreeWindow window(top);
  const RunEnd end = RunTree(window, file_system, options);
  EXPECT_NE(end, RunEnd::kAbandoned);
  return window.lines;
}

void Page(const TempDir& site, const std::string& path, const std::string& title) {
  site.Write(path, "<title>" + title + "</title>\n");
}

// The bytes this process has read so far, by every thread, running or ended.
std::uint64_t BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// A worker that meets a title line longer than it reads alone goes on with it as the bound
// of what is held ahead allows, instead of leaving the file to the caller to read anew: each
// file is read once.
TEST(TreeRun, LongTitleLinesAreReadOnce) {
  const TempDir site;
  std::filesystem::create_directory(site / "d");
  std::uint64_t sizes = 0;
  const std::string small = "<title>Small</title>\n";
  for (int i = 0; i < 32; ++i) {
    site.Write("d/a" + std::to_string(10 + i) + ".htm", small);
    sizes += small.size();
  }
  const std::string long_line = "<title>" + std::string(std::size_t{3} << 20, 'x') + "</title>\n";
  for (int i = 0; i < 8; ++i) {
    site.Write("d/b" + std::to_string(i) + ".htm", long_line);
    sizes += long_line.size();
  }
  const std::uint64_t before = BytesReadByProcess();
  const std::vector<std::string> lines =
      Walk(site.Path(),
           {.listing = {.sort_by_name = true}, .reading = {.threads = FixedReadThreads(4)}});
  const std::uint64_t read = BytesReadByProcess() - before;
  EXPECT_EQ(lines.size(), 40u);
  EXPECT_LT(read, sizes + (std::uint64_t{1} << 20));
}

TEST(TreeRun, FilesFirstThenSubdirectoriesDepthFirstByName) {
  const TempDir site;
  for (const char* directory : {"b", "b/inner", "a.htm", "c"}) {
    std::filesystem::create_directory(site / directory);
  }
  Page(site, "top.htm", "Top");
  Page(site, "b/one.htm", "One");
  Page(site, "b/inner/deep.html", "Deep");
  Page(site, "a.htm/page.htm", "In a directory named like a page");
  site.Write("c/untitled.htm", "no title\n");
  site.Write("c/notes.txt", "<title>not a page</title>\n");
  std::filesystem::create_directory_symlink("b", site / "link.htm");
  std::filesystem::create_symlink("top.htm", site / "alias.htm");

  struct Case {
    const char* name;
    bool follow;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"links to directories passed over",
       false,
       {"alias.htm=top", "top.htm=top", "a.htm/page.htm=in a directory named like a page",
        "b/one.htm=one", "b/inner/deep.html=deep", "untitled c/untitled.htm"}},
      {"links to directories followed",
       true,
       {"alias.htm=top", "top.htm=top", "a.htm/page.htm=in a directory named like a page",
        "b/one.htm=one", "b/inner/deep.html=deep", "untitled c/untitled.htm",
        "link.htm/one.htm=one", "link.htm/inner/deep.html=deep"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const unsigned threads : {1u, 8u}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(Walk(site.Path(), {.listing = {.follow_links = row.follow, .sort_by_name = true},
                                   .reading = {.threads = FixedReadThreads(threads)}}),
                row.lines);
    }
  }
}

// Without sorting, each directory comes in the order it lists its entries, files first.
TEST(TreeRun, ListingOrderWithinEachDirectory) {
  const TempDir site;
  std::filesystem::create_directory(site / "sub");
  for (int i = 0; i < 100; ++i) {
    Page(site, "p" + std::to_string(i) + ".htm", std::to_string(i));
    Page(site, "sub/q" + std::to_string(i) + ".htm", std::to_string(i));
  }
  std::vector<std::string> expected;
  for (const std::string& name : test::EnumerationOrder(site.Path())) {
    if (name != "sub") {
      expected.push_back(name + "=" + name.substr(1, name.size() - 5));
    }
  }
  for (const std::string& name : test::EnumerationOrder(site / "sub")) {
    expected.push_back("sub/" + name + "=" + name.substr(1, name.size() - 5));
  }
  for (const unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(Walk(site.Path(), {.reading = {.threads = FixedReadThreads(threads)}}), expected);
  }
}

TEST(TreeRun, LoopOfSymbolicLinksIsReportedNotWalked) {
  const TempDir site;
  std::filesystem::create_directory(site / "a");
  Page(site, "a/page.htm", "A");
  std::filesystem::create_directory_symlink("..", site / "a/back");
  EXPECT_EQ(Walk(site.Path(), {.listing = {.follow_links = true, .sort_by_name = true}}),
            (std::vector<std::string>{"a/page.htm=a", "loop a/back/"}));
}

// A file that cannot be read ends the walk, or is reported while it goes on.
TEST(TreeRun, FileThatCannotBeReadEndsTheWalkOrIsReported) {
  const TempDir site;
  std::filesystem::create_directory(site / "a");
  std::filesystem::create_directory(site / "b");
  ASSERT_EQ(mkfifo((site / "a/fifo.htm").c_str(), 0644), 0) << std::strerror(errno);
  Page(site, "b/page.htm", "B");
  EXPECT_THROW(Walk(site.Path(), {.listing = {.sort_by_name = true}}), EFOpenError);
  const std::vector<std::string> lines = Walk(
      site.Path(), {.listing = {.sort_by_name = true}, .failures = FileFailures::kReportAndGoOn});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("failure Datei " + site.Path() + "/a/fifo.htm")) << lines[0];
  EXPECT_EQ(lines[1], "b/page.htm=b");
}

// Each directory opens relative to its parent: a page whose path is longer than the system
// takes in one call is read.
TEST(TreeRun, PathsLongerThanTheSystemTakesAreRead) {
  const TempDir site;
  const std::string name(200, 'd');
  int dir = open(site.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  std::string below;
  for (int level = 0; level < 30; ++level) {
    ASSERT_EQ(mkdirat(dir, name.c_str(), 0755), 0) << std::strerror(errno);
    const int inner = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(dir);
    ASSERT_GE(inner, 0);
    dir = inner;
    below += name + "/";
  }
  const int page = openat(dir, "deep.htm", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(page, 0);
  ASSERT_EQ(write(page, "<title>Deep</title>\n", 20), 20);
  close(page);
  close(dir);
  ASSERT_GT(site.Path().size() + below.size(), std::size_t{PATH_MAX});
  EXPECT_EQ(Walk(site.Path(), {}), std::vector<std::string>{below + "deep.htm=deep"});
  std::filesystem::remove_all(site / name);
}

// A tree far deeper than a walk that recursed on the stack could take.
TEST(TreeRun, TenThousandLevelsDeep) {
  const TempDir site;
  int dir = open(site.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  std::string below;
  for (int level = 0; level < 10'000; ++level) {
    ASSERT_EQ(mkdirat(dir, "d", 0755), 0) << std::strerror(errno);
    const int inner = openat(dir, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(dir);
    ASSERT_GE(inner, 0);
    dir = inner;
    below += "d/";
  }
  const int page = openat(dir, "deep.htm", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(page, 0);
  ASSERT_EQ(write(page, "<title>Deep</title>\n", 20), 20);
  close(page);
  close(dir);
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(Walk(site.Path(), {.reading = {.threads = FixedReadThreads(threads)}}),
              std::vector<std::string>{below + "deep.htm=deep"});
  }
}

// The real file system, with each subdirectory named "gone" replaced by a file between the
// listing of its parent and its own opening, and each one named "removed" removed once it is
// opened, as while the run goes on. With only_first_thread, no other thread than the one
// that made it opens a subdirectory: each such open fails for want of descriptors.
class VanishingFileSystem final : public FileSystem {
 public:
  explicit VanishingFileSystem(bool only_first_thread = false)
      : only_(only_first_thread ? std::this_thread::get_id() : std::thread::id()) {}
  const PathSyntax& Syntax() const override { return real_.Syntax(); }
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override {
    std::unique_ptr<DirectorySearch> search =
        real_.OpenSearch(directory, need_directory_bit, error);
    return search ? std::make_unique<Search>(std::move(search), directory, only_) : nullptr;
  }
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override {
    return real_.OpenFile(path, error);
  }
  Text FullPathName(const Text& path) override { return real_.FullPathName(path); }
  Text ErrorMessage(int error) override { return real_.ErrorMessage(error); }

 private:
  class Search final : public DirectorySearch {
   public:
    Search(std::unique_ptr<DirectorySearch> inner, std::string path, std::thread::id only)
        : inner_(std::move(inner)), path_(std::move(path)), only_(only) {}
    Step Next(DirectoryEntry& entry, int& error) override { return inner_->Next(entry, error); }
    std::unique_ptr<OpenedFile> OpenEntry(std::string_view name, bool listed_regular,
                                          int& error) const override {
      return inner_->OpenEntry(name, listed_regular, error);
    }
    std::unique_ptr<DirectorySearch> OpenSubdirectory(std::string_view name, bool follow_links,
                                                      int& error) const override {
      const std::string path = path_ + std::string(name) + "/";
      if (only_ != std::thread::id() && std::this_thread::get_id() != only_) {
        error = EMFILE;
        return nullptr;
      }
      if (name == "gone") {
        std::filesystem::remove_all(path_ + "gone");
        std::ofstream(path_ + "gone") << "now a file";
      }
      std::unique_ptr<DirectorySearch> search = inner_->OpenSubdirectory(name, follow_links, error);
      if (search && name == "removed") {
        std::filesystem::remove_all(path);
      }
      return search ? std::make_unique<Search>(std::move(search), path, only_) : nullptr;
    }
    bool LeadsToDirectory(std::string_view name) const override {
      return inner_->LeadsToDirectory(name);
    }
    std::unique_ptr<DirectorySearch> ReopenOnThisThread(int& error) const override {
      std::unique_ptr<DirectorySearch> search = inner_->ReopenOnThisThread(error);
      return search ? std::make_unique<Search>(std::move(search), path_, only_) : nullptr;
    }
    // Taken for a table of its own whatever the system did, so that workers list ahead in
    // every build: ThreadSanitizer's leaves every thread in one table, which matters nothing
    // here, far below the limit on descriptors.
    bool StartReaderThread() const override {
      inner_->StartReaderThread();
      return true;
    }

   private:
    std::unique_ptr<DirectorySearch> inner_;
    std::string path_;
    std::thread::id only_;
  };

  LinuxFileSystem real_;
  std::thread::id only_;
};

// The lines of a walk up to its end or to the exception that ended it, which is named last.
std::vector<std::string> WalkToItsEnd(FileSystem& file_system, const std::string& top,
                                      const RunOptions& options) {
  RecordingTreeWindow window(top);
  try {
    RunTree(window, file_system, options);
  } catch (const EStreamError& failure) {
    window.lines.push_back("ended by " + failure.Message());
  }
  return window.lines;
}

// A tree wide enough for workers to list and read ahead across its directories: 6 x 6
// directories below the top, each with a few pages, a subdirectory named "gone" that is
// replaced by a file when it is opened, and a FIFO named like a page. Every thread count
// gives what one thread gives: the same titles in the same order, the same failures at the
// same places, and without going on, the same end; also where no worker can open a
// directory, so that the caller lists each one that a worker could not.
TEST(TreeRun, WorkersAcrossTheTreeGiveWhatOneThreadGives) {
  const TempDir site;
  for (int a = 0; a < 6; ++a) {
    const std::string outer = "d" + std::to_string(a);
    std::filesystem::create_directory(site / outer);
    for (int b = 0; b < 6; ++b) {
      const std::string inner = outer + "/e" + std::to_string(b);
      std::filesystem::create_directory(site / inner);
      for (int page = 0; page < 5; ++page) {
        Page(site, inner + "/p" + std::to_string(page) + ".htm",
             inner + " " + std::to_string(page));
      }
      // Longer than a worker reads of one title line: the caller reads it on.
      if (b == 2) {
        site.Write(inner + "/long.htm", "<title>" + std::string(3 << 20, 'x') + "\n");
      }
    }
  }
  std::filesystem::create_directory(site / "d3/gone");
  Page(site, "d3/gone/lost.htm", "Lost");
  ASSERT_EQ(mkfifo((site / "d4/e1/fifo.htm").c_str(), 0644), 0) << std::strerror(errno);

  for (const bool only_caller_lists : {false, true}) {
    for (const bool sorted : {false, true}) {
      for (const FileFailures failures : {FileFailures::kEndTheRun, FileFailures::kReportAndGoOn}) {
        SCOPED_TRACE(only_caller_lists ? "workers cannot list" : "workers list");
        SCOPED_TRACE(sorted ? "sorted" : "listing order");
        SCOPED_TRACE(failures == FileFailures::kReportAndGoOn ? "going on" : "ending");
        std::vector<std::string> alone;
        for (const unsigned threads : {1u, 2u, 8u}) {
          SCOPED_TRACE(threads);
          // Each run replaces "gone" anew.
          std::filesystem::remove_all(site / "d3/gone");
          std::filesystem::create_directory(site / "d3/gone");
          VanishingFileSystem file_system(only_caller_lists);
          const std::vector<std::string> lines =
              WalkToItsEnd(file_system, site.Path() + "/",
                           {.listing = {.sort_by_name = sorted},
                            .reading = {.threads = FixedReadThreads(threads)},
                            .failures = failures});
          if (threads == 1) {
            alone = lines;
            ASSERT_FALSE(alone.empty());
            const auto met = [&alone](std::string_view start) {
              return std::count_if(alone.begin(), alone.end(), [start](const std::string& line) {
                return line.starts_with(start);
              });
            };
            if (failures == FileFailures::kEndTheRun) {
              // Whichever of the two comes first ends the run.
              EXPECT_EQ(met("cannot list d3/gone/") + met("ended by Datei "), 1);
              EXPECT_TRUE(alone.back() == "cannot list d3/gone/" ||
                          alone.back().starts_with("ended by Datei "))
                  << alone.back();
            } else {
              EXPECT_EQ(met("cannot list d3/gone/"), 1);
              EXPECT_EQ(met("failure Datei " + site.Path() + "/d4/e1/fifo.htm"), 1);
              EXPECT_EQ(met("d") - met("d3/gone"), 6 * 6 * 5 + 6);
            }
          } else {
            EXPECT_EQ(lines, alone);
          }
        }
      }
    }
  }
}

// A directory that is no longer one when the walk comes to it ends the run, or is reported
// while the walk goes on with the rest of the tree.
TEST(TreeRun, DirectoryReplacedByAFileWhileTheRunGoesOn) {
  for (const FileFailures failures : {FileFailures::kEndTheRun, FileFailures::kReportAndGoOn}) {
    const bool go_on = failures == FileFailures::kReportAndGoOn;
    SCOPED_TRACE(go_on ? "going on" : "ending");
    const TempDir site;
    for (const char* directory : {"a", "a/gone", "b"}) {
      std::filesystem::create_directory(site / directory);
    }
    Page(site, "a/page.htm", "A");
    Page(site, "a/gone/lost.htm", "Lost");
    Page(site, "b/page.htm", "B");
    VanishingFileSystem file_system;
    RecordingTreeWindow window(site.Path() + "/");
    const RunEnd end =
        RunTree(window, file_system, {.listing = {.sort_by_name = true}, .failures = failures});
    EXPECT_EQ(end, RunEnd::kListingFailed);
    std::vector<std::string> expected = {"a/page.htm=a", "cannot list a/gone/"};
    if (go_on) {
      expected.push_back("b/page.htm=b");
    }
    EXPECT_EQ(window.lines, expected);
  }
}

// A directory removed once it is opened lists no entry at all, not even "." and "..": it is
// empty, and the walk goes on past it without a word, by every thread count alike.
TEST(TreeRun, DirectoryRemovedWhileItIsWalkedIsEmpty) {
  for (const FileFailures failures : {FileFailures::kEndTheRun, FileFailures::kReportAndGoOn}) {
    SCOPED_TRACE(failures == FileFailures::kReportAndGoOn ? "going on" : "ending");
    for (const unsigned threads : {1u, 8u}) {
      SCOPED_TRACE(threads);
      const TempDir site;
      for (const char* directory : {"a", "a/removed", "a/removed/inner", "b"}) {
        std::filesystem::create_directory(site / directory);
      }
      Page(site, "a/page.htm", "A");
      Page(site, "a/removed/lost.htm", "Lost");
      Page(site, "b/page.htm", "B");
      VanishingFileSystem file_system;
      RecordingTreeWindow window(site.Path() + "/");
      const RunEnd end = RunTree(window, file_system,
                                 {.listing = {.sort_by_name = true},
                                  .reading = {.threads = FixedReadThreads(threads)},
                                  .failures = failures});
      EXPECT_EQ(end, RunEnd::kDone);
      EXPECT_EQ(window.lines, (std::vector<std::string>{"a/page.htm=a", "b/page.htm=b"}));
    }
  }
}

// The window of a run over the scripted file system: "name=title" for each title and
// "cannot list below: reason" for each listing that failed; abandoned once told to be.
class ReasonWindow final : public TreeWindow {
 public:
  Text DirectoryText() override { return "/d"; }
  void ClearTitles() override {}
  void EnterDirectory(std::string_view below) override { below_ = below; }
  void ReportLoop(std::string_view) override {}
  void AppendTitle(std::string_view name, std::string_view title) override {
    lines.push_back(std::string(name) + "=" + std::string(title));
  }
  void ShowErrorBox(std::string_view, std::string_view reason) override {
    lines.push_back("cannot list " + below_ + ": " + std::string(reason));
  }
  bool RunAbandoned() override { return abandoned; }

  std::vector<std::string> lines;
  // Set from whichever thread lists.
  std::atomic<bool> abandoned = false;

 private:
  std::string below_;
};

// On a file system that lists no "." and "..", a directory without entries lists nothing at
// all: it is empty, read alone or as a tree. A step that fails is reported with its reason,
// the first one too.
TEST(TreeRun, DirectoryThatListsNothingIsEmptyAndAFailedStepHasItsReason) {
  struct Case {
    const char* name;
    std::vector<test::FakeEntry> entries;
    std::optional<std::size_t> fail_after_entries;
    RunEnd end;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no entry at all", {}, std::nullopt, RunEnd::kDone, {}},
      {"first step fails", {}, 0, RunEnd::kListingFailed, {"cannot list : Input/output error"}},
      {"step after a page fails",
       {{"a.htm"}},
       1,
       RunEnd::kListingFailed,
       {"cannot list : Input/output error"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const bool descend : {false, true}) {
      SCOPED_TRACE(descend ? "tree" : "top directory alone");
      for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        test::FakeFileSystem file_system;
        file_system.directories["/d/"] = row.entries;
        file_system.files["/d/a.htm"].bytes = "<title>A</title>";
        file_system.fail_after_entries = row.fail_after_entries;
        file_system.messages = {{5, "Input/output error\n"}};
        ReasonWindow window;
        EXPECT_EQ(RunTree(window, file_system,
                          {.listing = {.descend = descend, .sort_by_name = !descend},
                           .reading = {.threads = FixedReadThreads(threads)}}),
                  row.end);
        EXPECT_EQ(window.lines, row.lines);
      }
    }
  }
}

// A run abandoned while a directory is listed, as when the window is closed then, shows no
// box for that listing's failure and ends there.
TEST(TreeRun, ListingThatFailsAfterTheRunWasAbandonedShowsNoBox) {
  for (const bool descend : {false, true}) {
    SCOPED_TRACE(descend ? "tree" : "top directory alone");
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      test::FakeFileSystem file_system;
      file_system.directories["/d/"] = {{"a.htm"}, {"b.htm"}};
      file_system.fail_after_entries = 2;
      ReasonWindow window;
      file_system.on_entry = [&window](std::size_t entry) {
        if (entry == 1) {
          window.abandoned = true;
        }
      };
      EXPECT_EQ(RunTree(window, file_system,
                        {.listing = {.descend = descend},
                         .reading = {.threads = FixedReadThreads(threads)},
                         .failures = FileFailures::kReportAndGoOn}),
                RunEnd::kAbandoned);
      EXPECT_EQ(window.lines, std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace htmltitles
