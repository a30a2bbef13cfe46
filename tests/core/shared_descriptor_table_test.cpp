// Workers that the system leaves in the caller's descriptor table (a seccomp policy or a
// container refuses them one of their own) change nothing a run shows under a low limit on
// descriptors: a worker leaves what it cannot open to the caller, and the caller, where
// descriptors run out for it, has the workers let go of theirs and tries again. Every thread
// count gives what one thread gives, in the tree walk and in the one-directory run.
#include <dirent.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "core/run/parse_command.h"
#include "core/run/paths_run.h"
#include "core/run/tree_run.h"
#include "tests/support/listed_pages.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_lines_window.h"

namespace htmltitles {
namespace {

using test::TempDir;

// The real file system, where the system refuses every thread a descriptor table of its own:
// workers open what they read in the caller's.
class SharedTableFileSystem final : public FileSystem {
 public:
  ThreadBlockCount BlocksReadCounter() const override { return real_.BlocksReadCounter(); }
  const PathSyntax& Syntax() const override { return real_.Syntax(); }
  std::unique_ptr<DirectorySearch> OpenSearch(const Text& directory, bool need_directory_bit,
                                              int& error) override {
    return Wrapped(real_.OpenSearch(directory, need_directory_bit, error));
  }
  std::unique_ptr<OpenedFile> OpenFile(const Text& path, int& error) override {
    return real_.OpenFile(path, error);
  }
  bool IsNonDirectory(const Text& path) override { return real_.IsNonDirectory(path); }
  Text FullPathName(const Text& path) override { return real_.FullPathName(path); }
  Text ErrorMessage(int error) override { return real_.ErrorMessage(error); }

 private:
  class Search final : public DirectorySearch {
   public:
    explicit Search(std::unique_ptr<DirectorySearch> inner) : inner_(std::move(inner)) {}
    Step Next(DirectoryEntry& entry, int& error) override { return inner_->Next(entry, error); }
    std::unique_ptr<OpenedFile> OpenEntry(std::string_view name, bool listed_regular,
                                          int& error) const override {
      return inner_->OpenEntry(name, listed_regular, error);
    }
    std::unique_ptr<DirectorySearch> OpenSubdirectory(std::string_view name, bool follow_links,
                                                      int& error) const override {
      return Wrapped(inner_->OpenSubdirectory(name, follow_links, error));
    }
    bool LeadsToDirectory(std::string_view name) const override {
      return inner_->LeadsToDirectory(name);
    }
    DirectoryIdentity Identity() const override { return inner_->Identity(); }
    std::unique_ptr<DirectorySearch> ReopenOnThisThread(int& error) const override {
      return Wrapped(inner_->ReopenOnThisThread(error));
    }
    // Refused: the thread stays in the process's table.
    bool StartReaderThread() const override { return false; }

   private:
    std::unique_ptr<DirectorySearch> inner_;
  };

  static std::unique_ptr<DirectorySearch> Wrapped(std::unique_ptr<DirectorySearch> search) {
    return search ? std::make_unique<Search>(std::move(search)) : nullptr;
  }

  LinuxFileSystem real_;
};

// For the scope, the process may open no more than room descriptors besides those it holds
// now.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(int room) {
    EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &before_), 0) << std::strerror(errno);
    const std::set<int> open = OpenDescriptors();
    int limit = 0;
    for (int free = 0; free < room; ++limit) {
      free += open.count(limit) == 0 ? 1 : 0;
    }
    rlimit lowered = before_;
    lowered.rlim_cur = static_cast<rlim_t>(limit);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0) << std::strerror(errno);
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &before_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  static std::set<int> OpenDescriptors() {
    std::set<int> open;
    DIR* const listing = opendir("/proc/self/fd");
    EXPECT_NE(listing, nullptr) << std::strerror(errno);
    if (listing == nullptr) {
      return open;
    }
    while (const dirent* entry = readdir(listing)) {
      if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(listing)) {
        open.insert(std::atoi(entry->d_name));
      }
    }
    closedir(listing);
    return open;
  }

  rlimit before_{};
};

using RunOf = std::function<void(test::TreeLinesWindow&, FileSystem&, unsigned threads)>;

// The lines of a run, the exception that ended it last.
std::vector<std::string> LinesOf(const RunOf& run, FileSystem& file_system, const std::string& top,
                                 unsigned threads) {
  test::TreeLinesWindow window(top);
  try {
    run(window, file_system, threads);
  } catch (const Exception& failure) {
    window.lines.push_back("ended by " + failure.Message());
  }
  return window.lines;
}

// The lines are those one thread gives; where not, the first that differs.
::testing::AssertionResult AsOneThread(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& alone) {
  const auto [at, at_alone] = std::mismatch(lines.begin(), lines.end(), alone.begin(), alone.end());
  if (at == lines.end() && at_alone == alone.end()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "line " << at - lines.begin() + 1 << " is \"" << (at == lines.end() ? "" : *at)
         << "\" where one thread gives \"" << (at_alone == alone.end() ? "" : *at_alone) << "\"";
}

TEST(SharedDescriptorTable, UnderALowLimitEveryThreadCountGivesWhatOneThreadGives) {
  if (test::kDynamicTypeChecks) {
    GTEST_SKIP() << "UBSan's check of dynamic types needs descriptors that these runs use up";
  }
  const TempDir site;
  test::WritePageTree(site, 100, 20);
  // Each with room for what one thread holds at once: the directories from the top down to
  // the one read, and a page.
  struct Engine {
    const char* name;
    RunOf run;
    int room;
  };
  const Engine engines[] = {
      {"tree walk",
       [](TreeWindow& window, FileSystem& file_system, unsigned threads) {
         RunTree(window, file_system,
                 {.listing = {.sort_by_name = true},
                  .reading = {.threads = FixedReadThreads(threads)}});
       },
       4},
      {"one directory, by name",
       [](TreeWindow& window, FileSystem& file_system, unsigned threads) {
         RunTree(window, file_system,
                 {.listing = {.descend = false, .sort_by_name = true},
                  .reading = {.threads = FixedReadThreads(threads)}});
       },
       2},
      {"one directory, read while it is listed",
       [](TreeWindow& window, FileSystem& file_system, unsigned threads) {
         ParseTimingPoints timing;
         RunParseCommand(window, file_system, timing, FixedReadThreads(threads),
                         FileFailures::kEndTheRun);
       },
       2},
      {"a list of the pages and two directories",
       [](test::TreeLinesWindow& window, FileSystem& file_system, unsigned threads) {
         test::VectorOfPaths source(
             test::PagesAmongDirectories(window.DirectoryText(), "d1", "d2/e0"));
         ParseTimingPoints timing;
         RunPaths(window, file_system, source, timing,
                  {.listing = {.sort_by_name = true},
                   .reading = {.threads = FixedReadThreads(threads)}});
       },
       4},
  };
  LinuxFileSystem own_tables;
  SharedTableFileSystem shared_table;
  struct Tables {
    const char* name;
    FileSystem& file_system;
  };
  const Tables tables[] = {{"tables of their own where the system gives them", own_tables},
                           {"one table for all threads", shared_table}};
  // Two to spare, for a sanitizer's report among others: the faults show all the same.
  constexpr int kSpare = 2;
  for (const Engine& engine : engines) {
    SCOPED_TRACE(engine.name);
    const std::vector<std::string> alone = LinesOf(engine.run, own_tables, site.Path(), 1);
    ASSERT_GE(alone.size(), 100u);
    for (const Tables& row : tables) {
      SCOPED_TRACE(row.name);
      for (const unsigned threads : {1u, 8u, 64u}) {
        SCOPED_TRACE(threads);
        std::vector<std::string> lines;
        {
          const DescriptorLimit limit(engine.room + kSpare);
          lines = LinesOf(engine.run, row.file_system, site.Path(), threads);
        }
        EXPECT_TRUE(AsOneThread(lines, alone));
      }
    }
  }
}

}  // namespace
}  // namespace htmltitles
