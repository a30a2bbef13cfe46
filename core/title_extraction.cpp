#include "title_extraction.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "exceptions.h"
#include "title_scanner.h"

namespace htmltitles {
namespace {

// The system's messages for a file that cannot be opened or read: the full path, then the
// reason.
constexpr std::string_view kOpenFailureFormat = "Datei %s kann nicht geöffnet werden. %s";
constexpr std::string_view kReadFailureFormat = "Datei %s kann nicht gelesen werden. %s";

// Each "%s" of the format replaced in turn, text for text, so that nothing in the path or
// the reason is taken for a placeholder.
Text FormatMessage(Text format, const Text& full_path, const Text& system_text) {
  std::size_t at = 0;
  for (const Text* argument : {&full_path, &system_text}) {
    at = format.find("%s", at);
    if (at == Text::npos) {
      break;
    }
    format.replace(at, 2, *argument);
    at += argument->size();
  }
  return format;
}

Text FailureMessage(std::string_view format, const Text& path, int error, FileSystem& file_system) {
  return FormatMessage(file_system.FixedText(format), file_system.FullPathName(path),
                       SystemErrorText(error, file_system));
}

// Most titles stand in a page's first few kilobytes: the first read asks for that much,
// later ones for whole blocks.
constexpr std::uint64_t kFirstReadSize = 4 * 1024;
constexpr std::uint64_t kBlockSize = 64 * 1024;

}  // namespace

std::optional<Text> ExtractTitle(const Text& path, FileSystem& file_system) {
  const std::unique_ptr<OpenedFile> file = OpenForReading(path, file_system);
  try {
    std::uint64_t remaining = file->Size();
    const auto block_size =
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kBlockSize));
    const auto block = std::make_unique_for_overwrite<char[]>(block_size);
    TitleScanner scanner;
    std::uint64_t read_size = kFirstReadSize;
    while (remaining > 0) {
      const auto wanted = static_cast<std::size_t>(std::min({remaining, read_size, kBlockSize}));
      read_size = kBlockSize;
      const std::size_t got = ReadSome(*file, block.get(), wanted, path, file_system);
      if (got == 0) {
        break;
      }
      remaining -= got;
      if (!scanner.Feed(std::string_view(block.get(), got))) {
        break;
      }
    }
    return scanner.Finish();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

std::unique_ptr<OpenedFile> OpenForReading(const Text& path, FileSystem& file_system) {
  int error = 0;
  std::unique_ptr<OpenedFile> file = file_system.OpenFile(path, error);
  if (!file) {
    throw EFOpenError(FailureMessage(kOpenFailureFormat, path, error, file_system));
  }
  return file;
}

// A read that fails ends the run as a file that cannot be opened does, rather than passing
// the file off as one without a title.
std::size_t ReadSome(OpenedFile& file, char* buffer, std::size_t count, const Text& path,
                     FileSystem& file_system) {
  int error = 0;
  const std::size_t got = file.Read(buffer, count, error);
  if (got == 0 && error != 0) {
    throw EReadError(FailureMessage(kReadFailureFormat, path, error, file_system));
  }
  return got;
}

Text SystemErrorText(int error, FileSystem& file_system) {
  Text text = file_system.ErrorMessage(error);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace htmltitles
