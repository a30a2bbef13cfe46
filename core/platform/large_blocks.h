// How the C library's allocator treats large blocks, set once for the process: a block of
// a megabyte or more is mapped on its own and goes back to the system when it is freed. Left
// to itself, glibc raises that bound up to 32 MiB after the first such block is freed, and
// from then on keeps what each thread frees in that thread's arena: after long titles read on
// several threads, many times what the program holds at any moment.
#pragma once

namespace htmltitles {

void ReturnLargeBlocksWhenFreed();

}  // namespace htmltitles
