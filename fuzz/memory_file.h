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

}  // namespace htmltitles::fuzz
