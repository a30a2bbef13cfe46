// How many processors this process may run on: those its CPU affinity allows, fewer when its
// cgroup's CPU quota grants less time than that. Read afresh at every call; the parsing of the
// cgroup files is separate so that a test can hand it a tree of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace htmltitles {

// The smaller of the processors in the calling thread's affinity mask (the process's, unless
// a thread changed its own) and the cgroup's quota, rounded up; never less than 1. What is
// not known counts as no limit; when the mask cannot be read, the machine's online processors
// take its place.
unsigned UsableProcessors();

// The processors a cgroup v2 cpu.max text grants, quota over period rounded up ("150000
// 100000" is 2); nothing for "max" (no limit) or for a text that is not a positive quota and
// period.
std::optional<unsigned> ProcessorsOfCpuMax(std::string_view text);

// The same for cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us; nothing for the quota -1
// (no limit) or for texts that are not a positive quota and period.
std::optional<unsigned> ProcessorsOfCfsQuota(std::string_view quota, std::string_view period);

// The smallest quota of the process's cgroups and all their ancestors: proc_self_cgroup is the
// text of /proc/self/cgroup, root the directory the hierarchies are mounted in
// (/sys/fs/cgroup). The unified hierarchy ("0::/path") is read at root, a v1 hierarchy with
// the cpu controller ("4:cpu,cpuacct:/path") at root/cpu,cpuacct. Files or directories that
// are missing or unreadable count as no limit.
std::optional<unsigned> CgroupProcessors(std::string_view proc_self_cgroup,
                                         const std::string& root);

}  // namespace htmltitles
