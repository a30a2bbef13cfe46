// What a limit on the process's address space (RLIMIT_AS, "ulimit -v") leaves of it, and what
// one more thread takes of it. Without such a limit, threads cost the address space nothing
// that matters.
#pragma once

#include <cstdint>
#include <optional>

namespace htmltitles {

// The bytes the process may still map, or nothing when its address space has no limit.
std::optional<std::uint64_t> AddressSpaceLeft();

// What one more thread maps: its stack, and the arena that the C library's allocator
// reserves for a thread that allocates.
std::uint64_t AddressSpaceOfThread();

}  // namespace htmltitles
