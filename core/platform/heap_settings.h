// How the C library's allocator keeps its heaps, set once for the process at start-up: the
// allocator's own settings are the only state this touches, and they are the process's.
//
// A block of a megabyte or more is mapped on its own and goes back to the system when it is
// freed. Left to itself, glibc raises that bound up to 32 MiB after the first such block is
// freed, and from then on keeps what each thread frees in that thread's arena: after long
// titles read on several threads, many times what the program holds at any moment.
//
// Below that bound, each reading thread's arena grows and shrinks with the files in flight.
// By default every few files it gives pages back and asks for them again (a call to change
// the heap's protection or to drop its pages each time, and the faults after): over a tree of
// small pages about a fifth of the run. A heap's top is kept until more than 16 MiB of it is
// free, and grows by a megabyte at a time, which ends that churn. One arena for all threads
// would hold half the memory but makes the threads wait on its lock: three to four times as
// slow with eight threads.
#pragma once

namespace htmltitles {

void SettleHeaps();

}  // namespace htmltitles
