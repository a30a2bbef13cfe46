/*
 * Counts allocations made through the global operator new and can make a chosen one throw
 * std::bad_alloc. Every form of new ends in Allocate, which asks FailsNow first; the nothrow forms
 * go through AllocateOrNull, which turns the exception into null. A FailingAllocation object arms
 * and disarms state shared by the whole program, so two objects alive at once would overwrite each
 * other's settings.
 */
#include "tests/support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace htmltitles::test {
namespace {

// While armed, the allocations made on other threads than the arming one, and which of them
// fails (none for FailingAllocation::kNone).
std::atomic<bool> armed{false};
std::atomic<std::thread::id> arming_thread{};
std::atomic<std::size_t> made{0};
std::atomic<std::size_t> failing{FailingAllocation::kNone};

// Whether this allocation is the one to fail.
bool FailsNow() {
  // The acquire load pairs with the release store in the constructor: a thread that sees armed set
  // also sees the other three values. The arming thread leaves before the count, so its own
  // allocations do not shift the numbering.
  if (!armed.load(std::memory_order_acquire) ||
      std::this_thread::get_id() == arming_thread.load(std::memory_order_relaxed)) {
    return false;
  }
  // fetch_add returns the old count, so numbering starts at 1: with failing at 3, the call that
  // gets 2 back fails. kNone is 0 and matches no number.
  const std::size_t nth = made.fetch_add(1, std::memory_order_relaxed) + 1;
  return nth == failing.load(std::memory_order_relaxed);
}

void* Allocate(std::size_t size, std::size_t alignment = 0) {
  if (FailsNow()) {
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for exhausted memory below.
  const std::size_t bytes = size == 0 ? 1 : size;
  void* memory = nullptr;
  // Alignment 0 stands for the plain forms. A larger one, such as 64, is a power of two that
  // posix_memalign accepts.
  if (alignment <= alignof(std::max_align_t)) {
    memory = std::malloc(bytes);
  } else if (posix_memalign(&memory, alignment, bytes) != 0) {
    memory = nullptr;
  }
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return memory;
}

void* AllocateOrNull(std::size_t size, std::size_t alignment = 0) noexcept {
  try {
    return Allocate(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

FailingAllocation::FailingAllocation(std::size_t nth) : nth_(nth) {
  made.store(0, std::memory_order_relaxed);
  failing.store(nth, std::memory_order_relaxed);
  arming_thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  // Armed last, so that no other thread counts against settings half written.
  armed.store(true, std::memory_order_release);
}

FailingAllocation::~FailingAllocation() {
  armed.store(false);
}

std::size_t FailingAllocation::Made() const {
  return made.load();
}

}  // namespace htmltitles::test

using htmltitles::test::Allocate;
using htmltitles::test::AllocateOrNull;

// Every replaceable form, so that memory from any of them is given back by the matching
// delete here.
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<std::size_t>(alignment));
}

// free takes memory from malloc and posix_memalign alike, and null too, so the size and alignment
// passed to the other forms can be ignored.
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
// The nothrow forms are called when a constructor throws after a nothrow new.
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
