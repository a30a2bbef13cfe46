// A block of bytes that a thread keeps between uses of one kind: the block a file is read
// into, the block a directory's entries are read into. Each thread keeps, for each use, the
// largest block given back, and hands it to the next use of that kind that it fits: a block
// made for every file or directory would cost an allocation and a free each, of sizes the
// heap keeps no quick lists for, and a block kept by every directory held open ahead would
// add up.
#pragma once

#include <cstddef>
#include <memory>

namespace htmltitles {

enum class BlockUse { kFileRead, kDirectoryRead };

class ThreadBlock {
 public:
  ThreadBlock() = default;
  // At least size bytes, the thread's kept block for use where it is large enough. Throws
  // std::bad_alloc only.
  ThreadBlock(BlockUse use, std::size_t size);
  // Gives the block back to the thread that ends with it.
  ~ThreadBlock();
  ThreadBlock(ThreadBlock&& other) noexcept;
  ThreadBlock& operator=(ThreadBlock&& other) noexcept;

  char* Data() const { return bytes_.get(); }
  std::size_t Size() const { return size_; }

 private:
  void GiveBack() noexcept;

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  BlockUse use_ = BlockUse::kFileRead;
};

}  // namespace htmltitles
