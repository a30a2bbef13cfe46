// The block a title read reads a file into. Each thread keeps the largest block its reads
// have given back and hands it to its next read: a block made for every file would cost an
// allocation and a free per file, of a size the heap keeps no quick lists for.
#pragma once

#include <cstddef>
#include <memory>

namespace htmltitles {

class ReadBlock {
 public:
  ReadBlock() = default;
  // At least size bytes, the thread's kept block where it is large enough. Throws
  // std::bad_alloc only.
  explicit ReadBlock(std::size_t size);
  // Gives the block back to the thread that ends with it.
  ~ReadBlock();
  ReadBlock(ReadBlock&& other) noexcept;
  ReadBlock& operator=(ReadBlock&& other) noexcept;

  char* Data() const { return bytes_.get(); }

 private:
  void GiveBack() noexcept;

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace htmltitles
