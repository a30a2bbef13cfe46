/*
 * Lends each thread its kept block by moving it out of a thread-local slot, and moves it back when
 * the holder is destroyed or assigned over.
 */
#include "core/platform/thread_block.h"

#include <utility>

namespace htmltitles {
namespace {

struct KeptBlock {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};

KeptBlock& Kept(BlockUse use) {
  thread_local KeptBlock kept[2];
  return kept[use == BlockUse::kFileRead ? 0 : 1];
}

}  // namespace

ThreadBlock::ThreadBlock(BlockUse use, std::size_t size) : use_(use) {
  KeptBlock& kept = Kept(use);
  if (kept.bytes && kept.size >= size) {
    bytes_ = std::move(kept.bytes);
    // The emptied slot counts as size 0, so a second block held meanwhile allocates its own.
    size_ = std::exchange(kept.size, 0);
  } else {
    bytes_ = std::make_unique_for_overwrite<char[]>(size);
    size_ = size;
  }
}

ThreadBlock::~ThreadBlock() {
  GiveBack();
}

ThreadBlock::ThreadBlock(ThreadBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)), use_(other.use_) {}

ThreadBlock& ThreadBlock::operator=(ThreadBlock&& other) noexcept {
  if (this != &other) {
    GiveBack();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    use_ = other.use_;
  }
  return *this;
}

void ThreadBlock::GiveBack() noexcept {
  KeptBlock& kept = Kept(use_);
  // With 4096 bytes kept, a block of 1024 is freed and one of 8192 replaces it; a moved-from block
  // has nothing to give.
  if (bytes_ && size_ >= kept.size) {
    kept.bytes = std::move(bytes_);
    kept.size = size_;
  }
  bytes_.reset();
  size_ = 0;
}

}  // namespace htmltitles
