/*
 * Recycles one buffer per thread: construction moves a large enough kept block out of the thread's
 * slot, and GiveBack offers it again when its owner is destroyed or assigned over.
 */
#include "core/title/read_block.h"

#include <utility>

namespace htmltitles {
namespace {

struct KeptBlock {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};

thread_local KeptBlock kept;

}  // namespace

ReadBlock::ReadBlock(std::size_t size) {
  if (kept.bytes && kept.size >= size) {
    bytes_ = std::move(kept.bytes);
    // The size is zeroed with the pointer, so the empty slot accepts a block of any size.
    size_ = std::exchange(kept.size, 0);
  } else {
    bytes_ = std::make_unique_for_overwrite<char[]>(size);
    size_ = size;
  }
}

ReadBlock::~ReadBlock() {
  GiveBack();
}

ReadBlock::ReadBlock(ReadBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

ReadBlock& ReadBlock::operator=(ReadBlock&& other) noexcept {
  if (this != &other) {
    GiveBack();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ReadBlock::GiveBack() noexcept {
  // A smaller block than the kept one is freed below instead.
  if (bytes_ && size_ >= kept.size) {
    kept.bytes = std::move(bytes_);
    kept.size = size_;
  }
  bytes_.reset();
  size_ = 0;
}

}  // namespace htmltitles
