/*
 * Pins glibc's mmap threshold at 1 MiB, which also stops its automatic raising.
 */
#include "core/platform/large_blocks.h"

#include <malloc.h>

namespace htmltitles {

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  constexpr int kLargeBlock = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

}  // namespace htmltitles
