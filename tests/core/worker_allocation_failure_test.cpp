// Memory that runs out on a worker thread, at whichever of its allocations, changes nothing a
// run shows: the titles one thread shows, or the end at memory that ran out as one thread
// ends there; never a run that does not end. Each allocation on the workers fails in turn, in
// the tree walk, in the one-directory run and in a run over a list of paths.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "core/run/parse_command.h"
#include "core/run/paths_run.h"
#include "core/run/tree_run.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/listed_pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_lines_window.h"
#include "tests/support/watchdog.h"

namespace htmltitles {
namespace {

using test::TempDir;

// The real file system, where the thread that makes it reads its first file only once
// another thread has started on the run's directories or files. Otherwise, on a busy
// machine, the caller may read every file before a worker gets a processor, and a run makes
// no allocation on a worker at all. Only for runs whose workers start before the caller's
// first read: in any other, the caller waits until its watchdog ends the test.
class WorkerFirstFileSystem final : public FileSystem {
 public:
  WorkerFirstFileSystem() : gate_(std::make_shared<Gate>()) {}

  ThreadBlockCount BlocksReadCounter() const override { return real_.BlocksReadCounter(); }
  const PathSyntax& Syntax() const override { return real_.Syntax(); }
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override {
    return Wrapped(real_.OpenSearch(directory, need_directory_bit, error), gate_);
  }
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override {
    gate_->WorkerStarts();
    gate_->CallerReads();
    return real_.OpenFile(path, error);
  }
  bool IsNonDirectory(const Text& path) override { return real_.IsNonDirectory(path); }
  Text FullPathName(const Text& path) override { return real_.FullPathName(path); }
  Text ErrorMessage(int error) override { return real_.ErrorMessage(error); }

 private:
  // Opened once a worker opens a file or a directory, for the rest of the run. Takes no
  // allocation of its own.
  struct Gate {
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void WorkerStarts() {
      if (std::this_thread::get_id() == caller) {
        return;
      }
      {
        const std::lock_guard lock(mutex);
        open = true;
      }
      opened.notify_all();
    }
    void CallerReads() {
      if (std::this_thread::get_id() == caller) {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
      }
    }
  };

  class Search final : public DirectorySearch {
   public:
    Search(std::unique_ptr<DirectorySearch> inner, std::shared_ptr<Gate> gate)
        : inner_(std::move(inner)), gate_(std::move(gate)) {}
    Step Next(DirectoryEntry& entry, int& error) override { return inner_->Next(entry, error); }
    std::unique_ptr<OpenedFile> OpenEntry(std::string_view name, bool listed_regular,
                                          int& error) const override {
      gate_->WorkerStarts();
      gate_->CallerReads();
      return inner_->OpenEntry(name, listed_regular, error);
    }
    std::unique_ptr<DirectorySearch> OpenSubdirectory(std::string_view name, bool follow_links,
                                                      int& error) const override {
      gate_->WorkerStarts();
      return Wrapped(inner_->OpenSubdirectory(name, follow_links, error), gate_);
    }
    bool LeadsToDirectory(std::string_view name) const override {
      return inner_->LeadsToDirectory(name);
    }
    DirectoryIdentity Identity() const override { return inner_->Identity(); }
    std::unique_ptr<DirectorySearch> ReopenOnThisThread(int& error) const override {
      gate_->WorkerStarts();
      return Wrapped(inner_->ReopenOnThisThread(error), gate_);
    }
    bool StartReaderThread() const override { return inner_->StartReaderThread(); }

   private:
    std::unique_ptr<DirectorySearch> inner_;
    std::shared_ptr<Gate> gate_;
  };

  static std::unique_ptr<DirectorySearch> Wrapped(std::unique_ptr<DirectorySearch> search,
                                                  const std::shared_ptr<Gate>& gate) {
    return search ? std::make_unique<Search>(std::move(search), gate) : nullptr;
  }

  LinuxFileSystem real_;
  std::shared_ptr<Gate> gate_;
};

using RunOf = std::function<void(test::TreeLinesWindow&, FileSystem&, unsigned threads)>;

// The lines of a run, the exception that ended it last. With more than one thread, the
// caller reads a file only once a worker has started.
std::vector<std::string> LinesOf(const RunOf& run, const std::string& top, unsigned threads) {
  LinuxFileSystem alone;
  WorkerFirstFileSystem worker_first;
  FileSystem& file_system = threads > 1 ? static_cast<FileSystem&>(worker_first) : alone;
  test::TreeLinesWindow window(top);
  try {
    run(window, file_system, threads);
  } catch (const Exception& failure) {
    window.lines.push_back("ended by " + failure.Message());
  }
  return window.lines;
}

// What one thread shows, or its first lines and the end that memory which ran out gives.
::testing::AssertionResult AsOneThreadMayEnd(const std::vector<std::string>& lines,
                                             const std::vector<std::string>& alone) {
  if (lines == alone) {
    return ::testing::AssertionSuccess();
  }
  const bool ended_short = !lines.empty() && lines.back() == "ended by Zu wenig Arbeitsspeicher" &&
                           lines.size() - 1 <= alone.size() &&
                           std::equal(lines.begin(), lines.end() - 1, alone.begin());
  if (ended_short) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << lines.size() << " lines, where one thread gives " << alone.size() << ":";
  for (const std::string& line : lines) {
    failure << "\n  " << line;
  }
  return failure;
}

struct Engine {
  const char* name;
  RunOf run;
};

// A run where the nth allocation on a worker fails, with failed set where it was made.
::testing::AssertionResult RunsAsOneThread(const Engine& engine, const std::string& top,
                                           std::size_t nth, const std::vector<std::string>& alone,
                                           bool& failed) {
  const test::Watchdog watchdog(
      std::chrono::seconds(60),
      std::string(engine.name) + ", allocation " + std::to_string(nth) + " on a worker failing");
  std::vector<std::string> lines;
  {
    const test::FailingAllocation failing(nth);
    lines = LinesOf(engine.run, top, 8);
    failed = failing.Failed();
  }
  return AsOneThreadMayEnd(lines, alone);
}

// Fails each allocation on the workers in turn: those of a run where none fails, and on
// until the workers no longer get as far. How far they get varies from run to run with what
// they get to do before the caller, so a point they did not reach is tried again.
void FailEachAllocationInTurn(const Engine& engine, const std::string& top) {
  const std::vector<std::string> alone = LinesOf(engine.run, top, 1);
  ASSERT_GE(alone.size(), 40u);
  std::size_t points = 0;
  {
    const test::Watchdog watchdog(std::chrono::seconds(60),
                                  std::string(engine.name) + ", allocations on workers counted");
    const test::FailingAllocation counting(test::FailingAllocation::kNone);
    EXPECT_TRUE(AsOneThreadMayEnd(LinesOf(engine.run, top, 8), alone));
    points = counting.Made();
  }
  constexpr std::size_t kMostPoints = 100000;
  constexpr int kTries = 8;
  std::size_t failed_runs = 0;
  for (std::size_t nth = 1; nth <= kMostPoints; ++nth) {
    bool failed = false;
    for (int attempt = 0; attempt < kTries && !failed; ++attempt) {
      const ::testing::AssertionResult as_alone = RunsAsOneThread(engine, top, nth, alone, failed);
      if (!as_alone) {
        ADD_FAILURE() << "allocation " << nth << " on a worker failing: " << as_alone.message();
        return;
      }
    }
    failed_runs += failed ? 1 : 0;
    if (!failed && nth > points) {
      break;
    }
  }
  // Workers ran and allocated.
  EXPECT_GT(failed_runs, 0u);
}

TEST(WorkerAllocationFailure, EachFailingAllocationOnAWorkerGivesWhatOneThreadGives) {
  const TempDir site;
  // Directories enough that the tree walk's workers start on the top's own files.
  test::WritePageTree(site, 40, 10);
  const Engine engines[] = {
      {"tree walk",
       [](TreeWindow& window, FileSystem& file_system, unsigned threads) {
         RunTree(window, file_system,
                 {.listing = {.sort_by_name = true},
                  .reading = {.threads = FixedReadThreads(threads)}});
       }},
      {"one directory, by name",
       [](TreeWindow& window, FileSystem& file_system, unsigned threads) {
         RunTree(window, file_system,
                 {.listing = {.descend = false, .sort_by_name = true},
                  .reading = {.threads = FixedReadThreads(threads)}});
       }},
      {"one directory, read while it is listed",
       [](TreeWindow& window, FileSystem& file_system, unsigned threads) {
         ParseTimingPoints timing;
         RunParseCommand(window, file_system, timing, FixedReadThreads(threads),
                         FileFailures::kEndTheRun);
       }},
      {"a list of the pages and two directories",
       [](test::TreeLinesWindow& window, FileSystem& file_system, unsigned threads) {
         test::VectorOfPaths source(
             test::PagesAmongDirectories(window.DirectoryText(), "d1", "d2/e0"));
         ParseTimingPoints timing;
         RunPaths(window, file_system, source, timing,
                  {.listing = {.sort_by_name = true},
                   .reading = {.threads = FixedReadThreads(threads)}});
       }},
  };
  for (const Engine& engine : engines) {
    SCOPED_TRACE(engine.name);
    FailEachAllocationInTurn(engine, site.Path());
  }
}

}  // namespace
}  // namespace htmltitles
