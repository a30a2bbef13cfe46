/*
 * Fixes three of glibc's malloc settings for the whole process; with another C library it does
 * nothing.
 */
#include "core/platform/heap_settings.h"

#include <malloc.h>

namespace htmltitles {

void SettleHeaps() {
#if defined(__GLIBC__)
  constexpr int kLargeBlock = 1 << 20;
  constexpr int kFreeTopKept = 16 << 20;
  constexpr int kHeapGrowth = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  mallopt(M_TRIM_THRESHOLD, kFreeTopKept);
  mallopt(M_TOP_PAD, kHeapGrowth);
#endif
}

}  // namespace htmltitles
