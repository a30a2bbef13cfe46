// Makes one allocation of the program fail, as memory that runs out at that very point: the
// nth one that a thread other than the arming one asks of the global operator new, in any of
// its forms. Replaces the global operator new and delete (with malloc and free), so only the
// test program that fails allocations links it.
#pragma once

#include <cstddef>

namespace htmltitles::test {

class FailingAllocation {
 public:
  // No allocation fails: they are only counted.
  static constexpr std::size_t kNone = 0;

  // From now on, the nth allocation made on another thread than this one throws
  // std::bad_alloc; only that one.
  explicit FailingAllocation(std::size_t nth);
  // No allocation fails any more.
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // The allocations asked for on other threads so far, the failed one included.
  std::size_t Made() const;
  // Whether the nth allocation was asked for, and failed.
  bool Failed() const { return nth_ != kNone && Made() >= nth_; }

 private:
  std::size_t nth_;
};

}  // namespace htmltitles::test
