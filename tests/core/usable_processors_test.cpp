// The processors a process may run on: the cgroup quota files' texts, the quota along a cgroup
// tree built in a temporary directory, and the affinity of a real child process.
#include "core/platform/usable_processors.h"

#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/read_ahead/thread_counts.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

constexpr std::optional<unsigned> kNoLimit;

TEST(ProcessorsOfCpuMax, RoundsTheQuotaOverThePeriodUp) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<unsigned> expected;
  };
  const Case cases[] = {
      {"no limit", "max 100000\n", kNoLimit},
      {"exactly two", "200000 100000\n", 2},
      {"one and a half is two", "150000 100000\n", 2},
      {"just over one is two", "100001 100000\n", 2},
      {"a sliver is one", "1000 1000000\n", 1},
      {"without the line break", "300000 100000", 3},
      // Rounding by adding period - 1 first would wrap this to 0.
      {"the largest quota", "18446744073709551615 100000\n", std::numeric_limits<unsigned>::max()},
      {"zero quota", "0 100000\n", kNoLimit},
      {"zero period", "100000 0\n", kNoLimit},
      {"negative quota", "-100000 100000\n", kNoLimit},
      {"quota without period", "150000\n", kNoLimit},
      {"a third field", "150000 100000 1\n", kNoLimit},
      {"fraction", "1.5 1\n", kNoLimit},
      {"words", "lots of time\n", kNoLimit},
      {"empty", "", kNoLimit},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ProcessorsOfCpuMax(row.text), row.expected);
  }
}

TEST(ProcessorsOfCfsQuota, RoundsUpAndTakesMinusOneForNoLimit) {
  struct Case {
    const char* name;
    const char* quota;
    const char* period;
    std::optional<unsigned> expected;
  };
  const Case cases[] = {
      {"no limit", "-1\n", "100000\n", kNoLimit},
      {"one and a half is two", "150000\n", "100000\n", 2},
      {"exactly three", "300000", "100000", 3},
      {"zero quota", "0\n", "100000\n", kNoLimit},
      {"zero period", "100000\n", "0\n", kNoLimit},
      {"garbage", "many\n", "100000\n", kNoLimit},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ProcessorsOfCfsQuota(row.quota, row.period), row.expected);
  }
}

TEST(CgroupProcessors, TakesTheSmallestQuotaOfTheCgroupAndItsAncestors) {
  struct Case {
    const char* name;
    const char* proc_self_cgroup;
    // Files under the mount directory (or, through "..", beside it), with their texts.
    std::vector<std::pair<std::string, std::string>> files;
    std::optional<unsigned> expected;
  };
  const Case cases[] = {
      {"own cgroup's limit",
       "0::/app.slice/run:1\n",
       {{"app.slice/run:1/cpu.max", "300000 100000\n"}, {"app.slice/cpu.max", "max 100000\n"}},
       3},
      {"an ancestor's smaller limit wins",
       "0::/user.slice/user-1.slice/session\n",
       {{"user.slice/user-1.slice/session/cpu.max", "max 100000\n"},
        {"user.slice/user-1.slice/cpu.max", "400000 100000\n"},
        {"user.slice/cpu.max", "150000 100000\n"}},
       2},
      {"own smaller limit wins over an ancestor's",
       "0::/a/b\n",
       {{"a/b/cpu.max", "100000 100000\n"}, {"a/cpu.max", "800000 100000\n"}},
       1},
      // A container's mount shows its own cgroup as the root; the path names the host's.
      {"the mount's root when the path is not under it",
       "0::/system.slice/docker-1.scope\n",
       {{"cpu.max", "250000 100000\n"}},
       3},
      {"no cpu.max anywhere", "0::/a/b\n", {{"a/b/cgroup.procs", "1\n"}}, kNoLimit},
      {"unreadable cpu.max", "0::/a\n", {{"a/cpu.max", "unlimited\n"}}, kNoLimit},
      {"v1 cpu hierarchy",
       "5:cpu,cpuacct:/batch\n",
       {{"cpu,cpuacct/batch/cpu.cfs_quota_us", "-1\n"},
        {"cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n"},
        {"cpu,cpuacct/cpu.cfs_quota_us", "150000\n"},
        {"cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
       2},
      {"v1 quota without its period",
       "5:cpu:/batch\n",
       {{"cpu/batch/cpu.cfs_quota_us", "150000\n"}},
       kNoLimit},
      {"cpuacct is not the cpu controller",
       "2:cpuacct:/batch\n",
       {{"cpuacct/batch/cpu.cfs_quota_us", "100000\n"},
        {"cpuacct/batch/cpu.cfs_period_us", "100000\n"}},
       kNoLimit},
      {"the smaller of v1 and the unified hierarchy",
       "9:name=systemd:/x\n5:cpu,cpuacct:/x\n0::/x\n",
       {{"x/cpu.max", "400000 100000\n"},
        {"cpu,cpuacct/x/cpu.cfs_quota_us", "200000\n"},
        {"cpu,cpuacct/x/cpu.cfs_period_us", "100000\n"}},
       2},
      // Outside the cgroup namespace: neither the mount's root nor the directory the path
      // would reach beside the mount is an ancestor.
      {"a path through ..",
       "0::/../outside\n",
       {{"cpu.max", "100000 100000\n"}, {"../outside/cpu.max", "100000 100000\n"}},
       kNoLimit},
      {"malformed lines", "garbage\n0:/a\n\n", {{"a/cpu.max", "100000 100000\n"}}, kNoLimit},
      {"no cgroup file", "", {{"cpu.max", "100000 100000\n"}}, kNoLimit},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const test::TempDir dir;
    const std::string mount = dir / "mount";
    std::filesystem::create_directory(mount);
    for (const auto& [path, text] : row.files) {
      const std::filesystem::path file = std::filesystem::path(mount) / path;
      std::filesystem::create_directories(file.parent_path());
      dir.Write(std::filesystem::relative(file, dir.Path()).string(), text);
    }
    EXPECT_EQ(CgroupProcessors(row.proc_self_cgroup, mount), row.expected);
  }
}

TEST(UsableProcessors, IsBetweenOneAndTheOnlineProcessors) {
  const unsigned processors = UsableProcessors();
  EXPECT_GE(processors, 1u);
  if (std::thread::hardware_concurrency() != 0) {
    EXPECT_LE(processors, std::thread::hardware_concurrency());
  }
}

TEST(FirstReadThreads, FixedCountsStayAndTheDefaultIsAtMostTheUsableProcessors) {
  const struct {
    ReadThreads threads;
    unsigned expected;
  } rows[] = {
      {FixedReadThreads(1), 1},
      {FixedReadThreads(kMostReadThreads), kMostReadThreads},
      {DefaultReadThreads(), std::min(UsableProcessors(), kDefaultFirstReadThreads)},
      {{.first = 1, .most = 4, .first_at_most_processors = true}, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(FirstReadThreads(row.threads), row.expected);
  }
}

// Ends the process with count's exit status after it restricts itself to the first count
// processors of allowed, or with 255 when it cannot.
template <typename Count>
[[noreturn]] void ExitWithCountOn(const cpu_set_t& allowed, int count, Count counted) {
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&chosen) < count; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &chosen);
    }
  }
  if (sched_setaffinity(0, sizeof chosen, &chosen) != 0) {
    _exit(255);
  }
  _exit(static_cast<int>(std::min(counted(), 200u)));
}

// Death-test naming: gtest runs these first, before other tests may have started threads.
TEST(UsableProcessorsDeathTest, CountsTheAffinityOfTheProcess) {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    GTEST_SKIP() << "more processors than a fixed cpu_set_t holds";
  }
  // The cgroup's quota, which the child shares, may allow fewer.
  const unsigned usable = UsableProcessors();
  for (const int count : {1, 2}) {
    if (CPU_COUNT(&allowed) < count) {
      continue;
    }
    SCOPED_TRACE(count);
    const int expected = static_cast<int>(std::min(static_cast<unsigned>(count), usable));
    EXPECT_EXIT(ExitWithCountOn(allowed, count, [] { return UsableProcessors(); }),
                testing::ExitedWithCode(expected), "");
    // The default, taken before the process narrowed its affinity, counts the processors
    // where the threads start.
    const ReadThreads defaults = DefaultReadThreads();
    EXPECT_EXIT(ExitWithCountOn(allowed, count, [&] { return FirstReadThreads(defaults); }),
                testing::ExitedWithCode(expected), "");
  }
}

}  // namespace
}  // namespace htmltitles
