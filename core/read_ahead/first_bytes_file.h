// An opened file whose first bytes were read to tell what it holds, handed on as if they
// had not been: its reads give those bytes first, then the rest of the file.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/file_system.h"

namespace htmltitles {

class FirstBytesFile final : public OpenedFile {
 public:
  // Reads up to count first bytes of file, which stay readable through this one; false with
  // error set when that read fails.
  explicit FirstBytesFile(std::unique_ptr<OpenedFile> file) : file_(std::move(file)) {}

  bool ReadFirst(std::size_t count, int& error) {
    first_.resize(count);
    std::size_t filled = 0;
    while (filled < count) {
      const std::size_t got = file_->Read(first_.data() + filled, count - filled, error);
      if (got == 0) {
        if (error != 0) {
          return false;
        }
        break;
      }
      filled += got;
    }
    first_.resize(filled);
    return true;
  }
  std::string_view First() const { return first_; }
  OpenedFile& Rest() { return *file_; }

  std::uint64_t Size() const override { return file_->Size(); }
  std::size_t Read(char* buffer, std::size_t count, int& error) override {
    if (given_ < first_.size()) {
      const std::size_t got = std::min(count, first_.size() - given_);
      std::memcpy(buffer, first_.data() + given_, got);
      given_ += got;
      return got;
    }
    return file_->Read(buffer, count, error);
  }
  bool Rewind(int& error) override {
    // Once rewound, the file itself gives its first bytes again.
    if (!file_->Rewind(error)) {
      return false;
    }
    given_ = first_.size();
    return true;
  }

 private:
  std::unique_ptr<OpenedFile> file_;
  std::string first_;
  std::size_t given_ = 0;
};

}  // namespace htmltitles
