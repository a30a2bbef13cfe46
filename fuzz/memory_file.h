// A file held in memory for the fuzz targets, whose reads come back in the sizes the input
// chose.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/platform/file_system.h"

namespace htmltitles::fuzz {

// One file held in memory whose reads come back in the given sizes, as a pipe or a
// network file system might deliver them.
class MemoryFile final : public OpenedFile {
 public:
  MemoryFile(std::string_view bytes, const std::vector<std::size_t>& reads)
      : bytes_(bytes), reads_(reads) {}

  std::uint64_t Size() const override { return bytes_.size(); }

  std::size_t Read(char* buffer, std::size_t count, int& /*error*/) override {
    // A read of 0 bytes would mean the end of the file: every read delivers at least one.
    const std::size_t limit = std::max<std::size_t>(reads_[next_++ % reads_.size()], 1);
    const std::size_t n = std::min({count, limit, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }

  bool Rewind(int& /*error*/) override {
    position_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  const std::vector<std::size_t>& reads_;
  std::size_t position_ = 0;
  std::size_t next_ = 0;
};

// A fuzz input taken apart: its first byte says how many of the bytes after it are read
// sizes (1 to 8, used in turn, at least one of them not 0); the rest is the file.
struct ReadsAndFile {
  std::vector<std::size_t> reads;
  std::string_view file;
};

inline ReadsAndFile SplitInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t count = std::min<std::size_t>(data[0] % 8 + 1, size - 1);
  ReadsAndFile input{{data + 1, data + 1 + count},
                     {reinterpret_cast<const char*>(data) + 1 + count, size - 1 - count}};
  if (std::all_of(input.reads.begin(), input.reads.end(),
                  [](std::size_t read) { return read == 0; })) {
    input.reads.push_back(1);  // some read must make progress
  }
  return input;
}

}  // namespace htmltitles::fuzz
