// The one-directory run reads ahead on worker threads as the tree walk's one directory,
// listed by its mask: that changes how fast a run is, never what it shows. The same titles in
// the same order, the same file ends the run with the same exception, nothing after it
// reaches the window, nothing before the listing has succeeded, and no thread is left once
// the run is over, however it ends.
#include "core/read_ahead/tree_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/listing/file_listing.h"
#include "core/platform/linux_file_system.h"
#include "core/read_ahead/read_ahead_bounds.h"
#include "core/read_ahead/slow_reads.h"
#include "core/run/parse_command.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::FakeEntry;
using test::FakeFile;
using test::FakeFileSystem;
using test::TempDir;

// What a run showed: its titles, its error box, the exception that ended it, whether it
// reached its normal end.
struct Shown {
  std::vector<std::string> titles;
  std::vector<std::string> error_boxes;
  std::string exception;  // class and message
  bool ended_normally = false;
  // In a run that goes on after a file that cannot be read: the files without a title and
  // the messages of those that cannot be read.
  std::vector<std::string> untitled;
  std::vector<std::string> failures;

  bool operator==(const Shown&) const = default;
};

class ShowingWindow final : public ParseWindow {
 public:
  explicit ShowingWindow(Text directory) : directory_(std::move(directory)) {}
  Text DirectoryText() override { return directory_; }
  void ClearTitles() override { shown.titles.clear(); }
  void AppendTitle(std::string_view, std::string_view title) override {
    shown.titles.emplace_back(title);
    if (on_title) {
      on_title();
    }
  }
  void ShowErrorBox(std::string_view message, std::string_view) override {
    shown.error_boxes.emplace_back(message);
  }
  bool RunAbandoned() override { return abandon_after && shown.titles.size() >= *abandon_after; }
  void NoteUntitled(std::string_view name) override { shown.untitled.emplace_back(name); }
  void ReportFileFailure(std::string_view message) override {
    shown.failures.emplace_back(message);
  }

  Shown shown;
  // Abandons the run once this many titles are in.
  std::optional<std::size_t> abandon_after;
  std::function<void()> on_title;

 private:
  Text directory_;
};

class EndPoint final : public ParseTimingPoints {
 public:
  void ShowParseTime() override { reached = true; }
  bool reached = false;
};

Shown RunWith(const Text& directory, FileSystem& file_system, unsigned threads,
              FileFailures failures = FileFailures::kEndTheRun) {
  ShowingWindow window(directory);
  EndPoint timing;
  try {
    RunParseCommand(window, file_system, timing, FixedReadThreads(threads), failures);
  } catch (const Exception& error) {
    window.shown.exception = std::string(error.ClassName()) + ": " + error.Message();
  }
  window.shown.ended_normally = timing.reached;
  return window.shown;
}

// The threads this process runs now.
std::size_t ThreadsOfProcess() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

constexpr unsigned kThreadCounts[] = {2, 3, 8};

// A scripted directory of many pages, with faults placed where a row says.
struct Script {
  const char* name;
  std::size_t pages;
  std::optional<std::size_t> missing_at;        // the file vanished: EFOpenError
  std::optional<std::size_t> read_fails_at;     // EReadError
  std::optional<std::size_t> out_of_memory_at;  // EOutOfMemory
};

void Fill(FakeFileSystem& file_system, const Script& script) {
  std::vector<FakeEntry>& entries = file_system.directories["/d/"];
  entries.push_back({".", kAttrDirectory});
  file_system.messages[5] = "Input/output error";
  for (std::size_t i = 0; i < script.pages; ++i) {
    const std::string name = "p" + std::to_string(i) + ".htm";
    entries.push_back({name, 0});
    if (script.missing_at == i) {
      continue;
    }
    FakeFile& file = file_system.files["/d/" + name];
    // Every third page has no title and every fifth an empty one.
    file.bytes = i % 3 == 0   ? "<p>none</p>\n"
                 : i % 5 == 0 ? "<title></title>\n"
                              : "<title>Page " + std::to_string(i) + "</title>\n";
    file.chunk = 1 + i % 7;
    if (script.read_fails_at == i) {
      file.stops_after = 3;
      file.read_error = 5;
    }
    if (script.out_of_memory_at == i) {
      file.out_of_memory = true;
    }
  }
}

TEST(OneDirectoryReadAhead, ScriptedRunsShowWhatReadingInOrderShows) {
  const Script scripts[] = {
      {"no page", 0, {}, {}, {}},
      {"one page", 1, {}, {}, {}},
      {"many pages", 300, {}, {}, {}},
      {"a file vanished in the middle", 300, 150, {}, {}},
      {"the first file vanished", 300, 0, {}, {}},
      {"the last file vanished", 300, 299, {}, {}},
      {"a read fails in the middle", 300, {}, 120, {}},
      {"a vanished file before a failed read", 300, 40, 41, {}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    FakeFileSystem sequential_files;
    Fill(sequential_files, script);
    const Shown sequential = RunWith("/d", sequential_files, 1);
    for (const unsigned threads : kThreadCounts) {
      SCOPED_TRACE(threads);
      FakeFileSystem files;
      Fill(files, script);
      EXPECT_EQ(RunWith("/d", files, threads), sequential);
      EXPECT_TRUE(files.WaitUntilLetGo());
      EXPECT_EQ(files.open_files, 0);
      // Each worker reads one file at a time, and the caller what none has taken.
      EXPECT_LE(files.most_open_files, static_cast<int>(threads) + 1);
    }
  }
}

// A run that goes on after files that cannot be read reports each of them where it stands in
// the listing, and reads every other file, whatever the thread count.
TEST(OneDirectoryReadAhead, RunThatGoesOnReportsEveryFailureInListingOrder) {
  const Script script = {"a vanished file before a failed read", 300, 40, 41, {}};
  FakeFileSystem sequential_files;
  Fill(sequential_files, script);
  const Shown sequential = RunWith("/d", sequential_files, 1, FileFailures::kReportAndGoOn);
  EXPECT_TRUE(sequential.ended_normally);
  EXPECT_EQ(sequential.exception, "");
  EXPECT_EQ(sequential.titles.size() + sequential.untitled.size() + sequential.failures.size(),
            300u);
  ASSERT_EQ(sequential.failures.size(), 2u);
  EXPECT_EQ(sequential.failures[0],
            "Datei /d/p40.htm kann nicht ge\xC3\xB6"
            "ffnet werden. The system cannot find the "
            "file specified");
  EXPECT_EQ(sequential.failures[1],
            "Datei /d/p41.htm kann nicht gelesen werden. Input/output error");
  for (const unsigned threads : kThreadCounts) {
    SCOPED_TRACE(threads);
    FakeFileSystem files;
    Fill(files, script);
    EXPECT_EQ(RunWith("/d", files, threads, FileFailures::kReportAndGoOn), sequential);
  }
}

TEST(OneDirectoryReadAhead, RunningOutOfMemoryEndsTheRunAtTheSameFile) {
  const Script script = {"out of memory in the middle", 200, {}, {}, 77};
  FakeFileSystem sequential_files;
  Fill(sequential_files, script);
  const Shown sequential = RunWith("/d", sequential_files, 1);
  ASSERT_EQ(sequential.exception, "EOutOfMemory: Zu wenig Arbeitsspeicher");
  for (const unsigned threads : kThreadCounts) {
    SCOPED_TRACE(threads);
    FakeFileSystem files;
    Fill(files, script);
    EXPECT_EQ(RunWith("/d", files, threads), sequential);
  }
}

TEST(OneDirectoryReadAhead, RealDirectoryShowsWhatReadingInOrderShows) {
  const TempDir site;
  for (int i = 0; i < 400; ++i) {
    site.Write("page" + std::to_string(i) + ".html",
               i % 4 == 0 ? "no title\n" : "<TITLE>Title " + std::to_string(i) + "</TITLE>\r\n");
  }
  // Symbolic links are looked at before they are opened, by each worker in its own copy of
  // the descriptor table.
  for (int i = 0; i < 40; ++i) {
    std::filesystem::create_symlink("page" + std::to_string(i * 10 + 1) + ".html",
                                    site / ("link" + std::to_string(i) + ".htm"));
  }
  LinuxFileSystem sequential_files;
  const Shown sequential = RunWith(site.Path(), sequential_files, 1);
  ASSERT_EQ(sequential.titles.size(), 340u);
  std::filesystem::create_directory(site / "sub.htm");
  const Shown sequential_with_directory = RunWith(site.Path(), sequential_files, 1);
  ASSERT_FALSE(sequential_with_directory.exception.empty());
  std::filesystem::remove(site / "sub.htm");

  for (const unsigned threads : kThreadCounts) {
    SCOPED_TRACE(threads);
    LinuxFileSystem files;
    EXPECT_EQ(RunWith(site.Path(), files, threads), sequential);
    std::filesystem::create_directory(site / "sub.htm");
    EXPECT_EQ(RunWith(site.Path(), files, threads), sequential_with_directory);
    std::filesystem::remove(site / "sub.htm");
  }
}

// Workers read ahead of the window, but no further than a fixed number of files: while the
// window holds on to the first title, the files opened reach that bound and go no further.
TEST(OneDirectoryReadAhead, ReadsAheadOfTheWindowAFixedNumberOfFiles) {
  for (const unsigned threads : kThreadCounts) {
    SCOPED_TRACE(threads);
    constexpr std::size_t in_flight = TreeWalk::kMostOutcomesAhead;
    FakeFileSystem files;
    Fill(files, {"many pages", in_flight + 300, {}, {}, {}});
    // Every page's title is its number.
    for (auto& [path, file] : files.files) {
      file.bytes = "<title>" + path.substr(4, path.size() - 8) + "</title>";
    }
    ShowingWindow window("/d");
    std::size_t most_opened = 0;
    bool filled = false;
    window.on_title = [&] {
      const auto opened = [&] {
        const std::lock_guard lock(files.mutex);
        return files.opened.size();
      };
      const std::size_t taken = std::stoul(window.shown.titles.back()) + 1;
      if (taken == 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (opened() < in_flight && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::yield();
        }
        filled = opened() >= in_flight;
      }
      most_opened = std::max(most_opened, opened() - taken);
    };
    EndPoint timing;
    // Only the bound of the files ahead of the window: none more while the listing goes on.
    RunParseCommand(window, files, timing, ReadThreads{threads, threads, 0, 0});
    EXPECT_TRUE(timing.reached);
    EXPECT_TRUE(filled) << "the workers did not read ahead while the window waited";
    EXPECT_LE(most_opened, in_flight);
  }
}

// What a worker cannot hold is read by the caller, as reading one file after another reads
// it: memory that runs out only on a worker's thread, a title line longer than a worker may
// hold, many long titles that together are more than may be held ahead.
// Workers read the names a long listing has given while it goes on, up to their bound, and
// nothing reaches the window before it has succeeded; a listing that fails in the end
// discards what they read.
TEST(OneDirectoryReadAhead, ListingStillGoingOnIsReadAheadUpToItsBound) {
  constexpr std::size_t kPages = 3000;
  // More than the 1,024 files two workers read ahead of the window.
  constexpr std::size_t kWhileListing = 1500;
  constexpr std::size_t kWaitAt = 2900;
  for (const bool listing_fails : {false, true}) {
    SCOPED_TRACE(listing_fails);
    FakeFileSystem files;
    Fill(files, {"many pages", kPages, {}, {}, {}});
    if (listing_fails) {
      files.fail_after_entries = kWaitAt + 50;
    }
    ShowingWindow window("/d");
    const std::vector<std::string> earlier{"an earlier run's title"};
    window.shown.titles = earlier;
    std::size_t opened_while_listing = 0;
    files.on_entry = [&](std::size_t entry) {
      if (entry != kWaitAt) {
        return;
      }
      const auto opened = [&] {
        const std::lock_guard lock(files.mutex);
        return files.opened.size();
      };
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (opened() < kWhileListing && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      // Past the bound, no worker opens another file before the listing ends.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      opened_while_listing = opened();
      EXPECT_EQ(window.shown.titles, earlier);
    };
    EndPoint timing;
    RunParseCommand(window, files, timing, ReadThreads{2, 2, 0, kWhileListing});
    EXPECT_EQ(opened_while_listing, kWhileListing);
    if (listing_fails) {
      EXPECT_EQ(window.shown.error_boxes,
                std::vector<std::string>{"An error occurred (BuildFileList)."});
      EXPECT_EQ(window.shown.titles, earlier);
      files.WaitUntilLetGo();
      EXPECT_EQ(files.opened.size(), kWhileListing);
    } else {
      FakeFileSystem again;
      Fill(again, {"many pages", kPages, {}, {}, {}});
      EXPECT_EQ(window.shown.titles, RunWith("/d", again, 1).titles);
    }
  }
}

TEST(OneDirectoryReadAhead, LongTitlesAndMemoryThatRunsOutAheadChangeNothing) {
  struct Case {
    const char* name;
    void (*change)(std::size_t index, FakeFile& file);
  };
  const Case cases[] = {
      {"memory that runs out only ahead",
       [](std::size_t index, FakeFile& file) {
         if (index % 4 == 1) {
           file.out_of_memory_except_on = std::this_thread::get_id();
         }
       }},
      {"a title line longer than a worker may hold",
       [](std::size_t index, FakeFile& file) {
         if (index == 7) {
           file.bytes = "<title>" + std::string(kMostTitleLineAhead + 1, 'x') + "</title>\n";
           file.chunk = 0;
         }
       }},
      {"long titles that together are more than may be held ahead",
       [](std::size_t index, FakeFile& file) {
         if (index < 24) {
           file.bytes = "<title>" + std::to_string(index) + std::string(kMostBytesAhead / 16, 'y') +
                        "</title>\n";
           file.chunk = 0;
         }
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const auto fill = [&row](FakeFileSystem& files) {
      Fill(files, {"many pages", 120, {}, {}, {}});
      std::size_t index = 0;
      for (const FakeEntry& entry : files.directories["/d/"]) {
        if (const auto found = files.files.find("/d/" + entry.name); found != files.files.end()) {
          row.change(index++, found->second);
        }
      }
    };
    FakeFileSystem sequential_files;
    fill(sequential_files);
    const Shown sequential = RunWith("/d", sequential_files, 1);
    ASSERT_EQ(sequential.exception, "");
    for (const unsigned threads : kThreadCounts) {
      SCOPED_TRACE(threads);
      FakeFileSystem files;
      fill(files);
      EXPECT_EQ(RunWith("/d", files, threads), sequential);
    }
  }
}

// Holds the first read of each file from a given one on until the test lets them go, as
// files that take long to read.
class SlowFilesAfter {
 public:
  SlowFilesAfter(FakeFileSystem& files, std::size_t first_slow) {
    files.on_read = [this, first_slow](const std::string& path) {
      if (std::stoul(path.substr(4)) < first_slow) {
        return;
      }
      std::unique_lock lock(mutex_);
      ++slow_opens_;
      if (!released_.wait_for(lock, std::chrono::seconds(20), [this] { return let_go_; })) {
        waited_out_ = true;
      }
    };
  }
  // Lets every slow file go on; whether none had to wait until then for nothing.
  bool LetGo() {
    const std::lock_guard lock(mutex_);
    let_go_ = true;
    released_.notify_all();
    return !waited_out_;
  }
  std::size_t SlowOpens() {
    const std::lock_guard lock(mutex_);
    return slow_opens_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool let_go_ = false;
  bool waited_out_ = false;
  std::size_t slow_opens_ = 0;
};

// A run's outcome is reported as soon as it is known: a failing file, or the window that
// abandons the run, does not wait for the slow files after it, and of those no more start
// than there are workers.
TEST(OneDirectoryReadAhead, OutcomeDoesNotWaitForTheFilesAfterIt) {
  struct Case {
    const char* name;
    std::optional<std::size_t> missing_at;
    std::optional<std::size_t> abandon_after;
    std::size_t titles;
    bool fails;
  };
  const Case cases[] = {
      {"a file that cannot be opened", 40, {}, 26, true},
      {"a run the window abandons", {}, 10, 10, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const unsigned threads : kThreadCounts) {
      SCOPED_TRACE(threads);
      FakeFileSystem files;
      Fill(files, {"many pages", 300, row.missing_at, {}, {}});
      SlowFilesAfter slow(files, 41);
      ShowingWindow window("/d");
      window.abandon_after = row.abandon_after;
      EndPoint timing;
      bool failed = false;
      try {
        RunParseCommand(window, files, timing, FixedReadThreads(threads));
      } catch (const EFOpenError&) {
        failed = true;
      }
      EXPECT_TRUE(slow.LetGo()) << "the run waited for a file after its outcome";
      EXPECT_EQ(failed, row.fails);
      EXPECT_EQ(window.shown.titles.size(), row.titles);
      EXPECT_LE(slow.SlowOpens(), threads);
      EXPECT_TRUE(files.WaitUntilLetGo());
    }
  }
}

// Waits, for at most 20 seconds, until the process runs no more threads than count.
bool ThreadsEndTo(std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ThreadsOfProcess() > count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ThreadsOfProcess() <= count;
}

// A run that ends normally has ended its workers when it returns. One that a file or the
// window ends early does not wait for them: each ends after the file it reads.
TEST(OneDirectoryReadAhead, NoThreadOutlivesTheFilesInFlight) {
  const Script scripts[] = {
      {"a run that ends normally", 200, {}, {}, {}},
      {"a run that a file ends early", 200, 5, {}, {}},
  };
  {
    // A first run, for the threads a sanitizer or the C library starts once and keeps.
    FakeFileSystem files;
    Fill(files, scripts[0]);
    RunWith("/d", files, 8);
  }
  const std::size_t before = ThreadsOfProcess();
  {
    FakeFileSystem files;
    Fill(files, scripts[0]);
    RunWith("/d", files, 8);
    EXPECT_EQ(ThreadsOfProcess(), before);
  }
  {
    FakeFileSystem files;
    Fill(files, scripts[1]);
    RunWith("/d", files, 8);
    EXPECT_TRUE(ThreadsEndTo(before));
  }
  // The window itself ends the run, as when the program is asked to quit during it.
  FakeFileSystem files;
  Fill(files, {"many pages", 200, {}, {}, {}});
  ShowingWindow window("/d");
  window.on_title = [] { throw std::runtime_error("quit"); };
  EndPoint timing;
  EXPECT_THROW(RunParseCommand(window, files, timing, FixedReadThreads(8)), std::runtime_error);
  EXPECT_EQ(window.shown.titles.size(), 1u);
  EXPECT_FALSE(timing.reached);
  EXPECT_TRUE(ThreadsEndTo(before));
  EXPECT_TRUE(files.WaitUntilLetGo());
  EXPECT_EQ(files.open_files, 0);
}

// What the walk of the scripted directory /d, listed by the run's mask, gave: the titles,
// the message of the file that ended it, and the workers it started.
struct Walked {
  std::vector<std::string> titles;
  std::string error;
  std::size_t workers = 0;
};

Walked WalkByMask(FakeFileSystem& files, ReadThreads threads) {
  FileMaskMatcher masks[] = {FileMaskMatcher(kHtmlFileMask)};
  TreeWalk walk(files, "/d", {.listing = {.descend = false}, .reading = {.threads = threads}},
                TreeWalk::ByMasks{masks});
  TreeWalk::Directory directory;
  Walked walked;
  EXPECT_TRUE(walk.NextDirectory(directory));
  EXPECT_EQ(directory.kind, TreeWalk::Directory::Kind::kListed);
  try {
    for (std::size_t i = 0; i < directory.files->Count(); ++i) {
      if (const std::optional<Text> title = directory.files->TitleOf(walk.NextFile(), i, files)) {
        walked.titles.push_back(*title);
      }
    }
  } catch (const Exception& failure) {
    walked.error = failure.Message();
  }
  walked.workers = walk.Workers();
  return walked;
}

// A listing shorter than the threads' files_for_first, as the default's for a small
// directory, starts its first workers only where its first files say that the rest take
// long enough to pay for them; a longer one starts them at once.
TEST(OneDirectoryReadAhead, ShortListingsStartWorkersOnlyWhereTheyPay) {
  struct Case {
    const char* name;
    std::size_t pages;
    std::size_t files_for_first;
    std::chrono::microseconds open_delay;
    std::size_t workers;
  };
  // Few quick pages, so that even a slow build on a busy machine reads them in far less
  // than starting threads is worth.
  const Case cases[] = {
      {"short and quick: none", 2, 3, std::chrono::microseconds(0), 0},
      {"short and slow: after its first file", 120, 121, std::chrono::microseconds(400), 5},
      {"long enough: at once", 6, 6, std::chrono::microseconds(0), 5},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem files;
    Fill(files, {"many pages", row.pages, {}, {}, {}});
    files.open_delay = row.open_delay;
    // A quick read that a busy machine makes slow reads no blocks: no more workers for it.
    files.counts_device_blocks = true;
    const Walked walked = WalkByMask(files, ReadThreads{5, 5, row.files_for_first});
    EXPECT_EQ(walked.workers, row.workers);
    FakeFileSystem sequential_files;
    Fill(sequential_files, {"many pages", row.pages, {}, {}, {}});
    EXPECT_EQ(walked.titles, RunWith("/d", sequential_files, 1).titles);
  }
}

// Files that come slowly from a disk bring more workers, up to the most allowed; files that
// come slowly only because the thread waited for a processor bring none. The outcome stays
// that of reading in order.
TEST(OneDirectoryReadAhead, SlowFilesFromTheDiskBringMoreWorkers) {
  struct Case {
    const char* name;
    bool counts_device_blocks;
    bool delay_reads_device;
    bool grows;
  };
  const Case cases[] = {
      {"no count of device reads: the time alone", false, true, true},
      {"read from the device", true, true, true},
      {"waited for a processor", true, false, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const ReadThreads threads : {ReadThreads{2, 6}, ReadThreads{1, 6}}) {
      SCOPED_TRACE(threads.first);
      FakeFileSystem files;
      Fill(files, {"many pages", 120, {}, 60, {}});
      files.open_delay = 2 * SlowReads::kSlowRead;
      files.counts_device_blocks = row.counts_device_blocks;
      files.delay_reads_device = row.delay_reads_device;
      const Walked walked = WalkByMask(files, threads);
      const std::size_t first_workers = threads.first > 1 ? threads.first : 0;
      if (row.grows) {
        EXPECT_GT(walked.workers, first_workers);
        EXPECT_LE(walked.workers, 6u);
      } else {
        EXPECT_EQ(walked.workers, first_workers);
      }
      FakeFileSystem sequential_files;
      Fill(sequential_files, {"many pages", 120, {}, 60, {}});
      const Shown sequential = RunWith("/d", sequential_files, 1);
      EXPECT_EQ(walked.titles, sequential.titles);
      EXPECT_EQ("EReadError: " + walked.error, sequential.exception);
    }
  }
}

// The same over a tree, whose workers go on from one directory to the next: pages that come
// slowly only because the thread waited for a processor keep the first workers however many
// directories follow, and pages from the disk bring more.
TEST(OneDirectoryReadAhead, TreesGrowOnlyForFilesFromTheDisk) {
  for (const bool from_device : {false, true}) {
    SCOPED_TRACE(from_device ? "read from the device" : "waited for a processor");
    FakeFileSystem files;
    std::vector<FakeEntry>& top = files.directories["/d/"];
    top.push_back({".", kAttrDirectory});
    for (int below = 0; below < 4; ++below) {
      const std::string name = "s" + std::to_string(below);
      top.push_back({name, kAttrDirectory});
      std::vector<FakeEntry>& entries = files.directories["/d/" + name + "/"];
      entries.push_back({".", kAttrDirectory});
      for (int page = 0; page < 40; ++page) {
        const std::string page_name = "p" + std::to_string(page) + ".htm";
        entries.push_back({page_name, 0});
        files.files["/d/" + name + "/" + page_name].bytes = "<title>" + page_name + "</title>\n";
      }
    }
    files.open_delay = 2 * SlowReads::kSlowRead;
    files.counts_device_blocks = true;
    files.delay_reads_device = from_device;
    TreeWalk walk(files, "/d/", {.reading = {.threads = ReadThreads{2, 6}}});
    TreeWalk::Directory directory;
    std::size_t titles = 0;
    // Counted while the walk goes on: its end lets every worker go.
    std::size_t workers = 0;
    while (walk.NextDirectory(directory)) {
      ASSERT_EQ(directory.kind, TreeWalk::Directory::Kind::kListed);
      for (std::size_t i = 0; i < directory.files->Count(); ++i) {
        titles += directory.files->TitleOf(walk.NextFile(), i, files).has_value();
        workers = std::max(workers, walk.Workers());
      }
    }
    EXPECT_EQ(titles, 160u);
    if (from_device) {
      EXPECT_GT(workers, 2u);
      EXPECT_LE(workers, 6u);
    } else {
      EXPECT_EQ(workers, 2u);
    }
  }
}

TEST(OneDirectoryReadAhead, FailedListingStartsNoReading) {
  FakeFileSystem files;
  const Shown shown = RunWith("/missing", files, 8);
  EXPECT_EQ(shown.error_boxes, std::vector<std::string>{"An error occurred (BuildFileList)."});
  EXPECT_TRUE(files.opened.empty());
}

}  // namespace
}  // namespace htmltitles
