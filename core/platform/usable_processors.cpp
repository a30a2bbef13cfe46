#include "core/platform/usable_processors.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>

namespace htmltitles {
namespace {

// The kernel refuses a mask smaller than its own, so the mask grows until it fits; this many
// processors is far beyond any kernel's limit and ends the search.
constexpr std::size_t kFirstMaskProcessors = 1024;
constexpr std::size_t kLastMaskProcessors = std::size_t{1} << 16;

struct CpuSetFree {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

std::optional<unsigned> AffinityProcessors() {
  for (std::size_t processors = kFirstMaskProcessors; processors <= kLastMaskProcessors;
       processors *= 2) {
    const std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(processors));
    if (set == nullptr) {
      return std::nullopt;
    }
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    if (sched_getaffinity(0, size, set.get()) == 0) {
      const int count = CPU_COUNT_S(size, set.get());
      return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
    }
    if (errno != EINVAL) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<unsigned> Smaller(std::optional<unsigned> a, std::optional<unsigned> b) {
  if (!a || !b) {
    return a ? a : b;
  }
  return std::min(*a, *b);
}

// The kernel ends its files with a line break.
std::string_view WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  return text;
}

// Digits and nothing else: no sign, no spaces.
std::optional<std::uint64_t> Count(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

std::optional<unsigned> QuotaOverPeriod(std::string_view quota_text, std::string_view period_text) {
  const std::optional<std::uint64_t> quota = Count(quota_text);
  const std::optional<std::uint64_t> period = Count(period_text);
  if (!quota || !period || *quota == 0 || *period == 0) {
    return std::nullopt;
  }
  // Rounded up without adding first, which could overflow.
  const std::uint64_t processors = *quota / *period + (*quota % *period != 0 ? 1 : 0);
  return static_cast<unsigned>(
      std::min<std::uint64_t>(processors, std::numeric_limits<unsigned>::max()));
}

struct Descriptor {
  int fd;
  ~Descriptor() { close(fd); }
};

// Plain reads: a stream's set-up costs more than the few bytes these files hold.
std::optional<std::string> FileText(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  const Descriptor held{fd};
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) {
      return text;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    text.append(block, static_cast<std::size_t>(got));
  }
}

std::optional<unsigned> CpuMaxIn(const std::string& directory) {
  const std::optional<std::string> text = FileText(directory + "/cpu.max");
  return text ? ProcessorsOfCpuMax(*text) : std::nullopt;
}

std::optional<unsigned> CfsQuotaIn(const std::string& directory) {
  const std::optional<std::string> quota = FileText(directory + "/cpu.cfs_quota_us");
  if (!quota) {
    return std::nullopt;
  }
  const std::optional<std::string> period = FileText(directory + "/cpu.cfs_period_us");
  return period ? ProcessorsOfCfsQuota(*quota, *period) : std::nullopt;
}

bool StepsOutside(std::string_view path) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    if (path.substr(0, slash) == "..") {
      return true;
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return false;
}

// A quota limits the cgroup's descendants too: the smallest of the cgroup at path in the
// hierarchy mounted at mount and of each ancestor the mount shows, its root included. A mount
// that shows only the process's own cgroup (a container's) is thus read at its root.
template <typename ReadLimit>
std::optional<unsigned> SmallestUpToRoot(const std::string& mount, std::string_view path,
                                         ReadLimit read_limit) {
  while (!path.empty() && path.front() == '/') {
    path.remove_prefix(1);
  }
  while (!path.empty() && path.back() == '/') {
    path.remove_suffix(1);
  }
  // A cgroup outside the cgroup namespace shows as a path through "..": its ancestors are not
  // under the mount, and the mount's root is none of them.
  if (StepsOutside(path)) {
    return std::nullopt;
  }
  std::optional<unsigned> smallest;
  for (;;) {
    std::string directory = mount;
    if (!path.empty()) {
      directory += '/';
      directory += path;
    }
    smallest = Smaller(smallest, read_limit(directory));
    if (path.empty()) {
      return smallest;
    }
    const std::size_t slash = path.rfind('/');
    path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  }
}

bool HasController(std::string_view controllers, std::string_view wanted) {
  for (;;) {
    const std::size_t comma = controllers.find(',');
    if (controllers.substr(0, comma) == wanted) {
      return true;
    }
    if (comma == std::string_view::npos) {
      return false;
    }
    controllers.remove_prefix(comma + 1);
  }
}

}  // namespace

std::optional<unsigned> ProcessorsOfCpuMax(std::string_view text) {
  text = WithoutLineEnd(text);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) {
    return std::nullopt;
  }
  return QuotaOverPeriod(text.substr(0, space), text.substr(space + 1));
}

std::optional<unsigned> ProcessorsOfCfsQuota(std::string_view quota, std::string_view period) {
  return QuotaOverPeriod(WithoutLineEnd(quota), WithoutLineEnd(period));
}

std::optional<unsigned> CgroupProcessors(std::string_view proc_self_cgroup,
                                         const std::string& root) {
  std::optional<unsigned> smallest;
  while (!proc_self_cgroup.empty()) {
    const std::size_t line_end = proc_self_cgroup.find('\n');
    const std::string_view line = proc_self_cgroup.substr(0, line_end);
    proc_self_cgroup = line_end == std::string_view::npos ? std::string_view()
                                                          : proc_self_cgroup.substr(line_end + 1);
    // hierarchy:controllers:path, where the path may hold colons of its own.
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) {
      continue;
    }
    const std::string_view hierarchy = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (hierarchy == "0" && controllers.empty()) {
      smallest = Smaller(smallest, SmallestUpToRoot(root, path, CpuMaxIn));
    } else if (HasController(controllers, "cpu")) {
      smallest = Smaller(smallest,
                         SmallestUpToRoot(root + "/" + std::string(controllers), path, CfsQuotaIn));
    }
  }
  return smallest;
}

unsigned UsableProcessors() {
  std::optional<unsigned> processors = AffinityProcessors();
  if (!processors) {
    const unsigned online = std::thread::hardware_concurrency();
    if (online != 0) {
      processors = online;
    }
  }
  if (const std::optional<std::string> cgroups = FileText("/proc/self/cgroup")) {
    processors = Smaller(processors, CgroupProcessors(*cgroups, "/sys/fs/cgroup"));
  }
  return std::max(1u, processors.value_or(1u));
}

}  // namespace htmltitles
