#include "title_extraction.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "exceptions.h"
#include "file_reading.h"
#include "title_scanner.h"

namespace htmltitles {
namespace {

// Most titles stand in a page's first few kilobytes: the first read asks for that much,
// later ones for whole blocks.
constexpr std::uint64_t kFirstReadSize = 4 * 1024;
constexpr std::uint64_t kBlockSize = 64 * 1024;

}  // namespace

std::optional<Text> ExtractTitle(const Text& path, FileSystem& file_system) {
  const std::unique_ptr<OpenedFile> file = OpenForReading(path, file_system);
  std::optional<Text> title;
  int error = 0;
  try {
    if (ScanFileForTitle(*file, std::numeric_limits<std::size_t>::max(), title, error) ==
        TitleScanEnd::kReadFailed) {
      ThrowReadFailure(path, error, file_system);
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  return title;
}

TitleScanEnd ScanFileForTitle(OpenedFile& file, std::size_t most_held_bytes,
                              std::optional<Text>& title, int& error) {
  std::uint64_t remaining = file.Size();
  const auto block_size = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kBlockSize));
  const auto block = std::make_unique_for_overwrite<char[]>(block_size);
  TitleScanner scanner;
  std::uint64_t read_size = kFirstReadSize;
  while (remaining > 0) {
    const auto wanted = static_cast<std::size_t>(std::min({remaining, read_size, kBlockSize}));
    read_size = kBlockSize;
    error = 0;
    const std::size_t got = file.Read(block.get(), wanted, error);
    if (got == 0) {
      // A read that fails ends the run as a file that cannot be opened does, rather than
      // passing the file off as one without a title.
      if (error != 0) {
        return TitleScanEnd::kReadFailed;
      }
      break;
    }
    remaining -= got;
    if (!scanner.Feed(std::string_view(block.get(), got))) {
      break;
    }
    if (scanner.HeldBytes() > most_held_bytes) {
      return TitleScanEnd::kTitleTooLong;
    }
  }
  title = scanner.Finish();
  return TitleScanEnd::kSettled;
}

}  // namespace htmltitles
