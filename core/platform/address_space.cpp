#include "core/platform/address_space.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace htmltitles {
namespace {

// glibc reserves this much for each arena after the first, on 64-bit systems.
constexpr std::uint64_t kArenaReservation = std::uint64_t{64} << 20;
// The stack of a thread when the limit on stacks does not say: glibc's default.
constexpr std::uint64_t kDefaultStack = std::uint64_t{8} << 20;

}  // namespace

std::optional<std::uint64_t> AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  // The first field of statm is the size of the address space in pages.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) {
    return std::nullopt;
  }
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

std::uint64_t AddressSpaceOfThread() {
  rlimit stack{};
  const bool known = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY;
  return (known ? static_cast<std::uint64_t>(stack.rlim_cur) : kDefaultStack) + kArenaReservation;
}

}  // namespace htmltitles
