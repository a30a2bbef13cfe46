#include "core/title/title_extraction.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "core/failures/exceptions.h"
#include "core/failures/file_reading.h"

namespace htmltitles {
namespace {

// Most titles stand in a page's first few kilobytes: the first read asks for that much,
// later ones for whole blocks.
constexpr std::uint64_t kFirstReadSize = 4 * 1024;
constexpr std::uint64_t kBlockSize = 64 * 1024;

}  // namespace

std::optional<Text> ExtractTitle(const Text& path, FileSystem& file_system) {
  std::unique_ptr<OpenedFile> file = OpenForReading(path, file_system);
  try {
    TitleRead read(std::move(file));
    int error = 0;
    if (read.Continue(std::numeric_limits<std::size_t>::max(), error) ==
        TitleScanEnd::kReadFailed) {
      ThrowReadFailure(path, error, file_system);
    }
    return read.Finish();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

TitleRead::TitleRead(std::unique_ptr<OpenedFile> file)
    : file_(std::move(file)),
      remaining_(file_->Size()),
      read_size_(kFirstReadSize),
      block_(BlockUse::kFileRead,
             static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, kBlockSize))) {}

TitleScanEnd TitleRead::Continue(std::size_t most_held_bytes, int& error) {
  while (remaining_ > 0) {
    const auto wanted = static_cast<std::size_t>(std::min({remaining_, read_size_, kBlockSize}));
    read_size_ = kBlockSize;
    error = 0;
    const std::size_t got = file_->Read(block_.Data(), wanted, error);
    if (got == 0) {
      // A read that fails ends the run as a file that cannot be opened does, rather than
      // passing the file off as one without a title.
      if (error != 0) {
        return TitleScanEnd::kReadFailed;
      }
      break;
    }
    remaining_ -= got;
    if (!scanner_.Feed(std::string_view(block_.Data(), got))) {
      break;
    }
    if (scanner_.HeldBytes() > most_held_bytes) {
      return TitleScanEnd::kTitleTooLong;
    }
  }
  remaining_ = 0;
  file_.reset();
  block_ = ThreadBlock();
  return TitleScanEnd::kSettled;
}

}  // namespace htmltitles
