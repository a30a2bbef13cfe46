#include "title_extraction.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>

#include "exceptions.h"
#include "text_operations.h"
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

std::unique_ptr<OpenedFile> OpenForReading(const Text& path, FileSystem& file_system) {
  int error = 0;
  std::unique_ptr<OpenedFile> file = file_system.OpenFile(path, error);
  if (!file) {
    throw EFOpenError(FailureMessage(kOpenFailureFormat, path, error, file_system));
  }
  return file;
}

// Up to count bytes of the file; 0 at its end. A read that fails ends the run as a file that
// cannot be opened does, rather than passing the file off as one without a title.
std::size_t ReadSome(OpenedFile& file, char* buffer, std::size_t count, const Text& path,
                     FileSystem& file_system) {
  int error = 0;
  const std::size_t got = file.Read(buffer, count, error);
  if (got == 0 && error != 0) {
    throw EReadError(FailureMessage(kReadFailureFormat, path, error, file_system));
  }
  return got;
}

// Most titles stand in a page's first few kilobytes: the first read asks for that much,
// later ones for whole blocks.
constexpr std::uint64_t kFirstReadSize = 4 * 1024;
constexpr std::uint64_t kBlockSize = 64 * 1024;

}  // namespace

std::optional<Text> ExtractTitle(const Text& path, TStringList& lines, FileSystem& file_system) {
  const std::unique_ptr<OpenedFile> file = OpenForReading(path, file_system);
  lines.Clear();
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

std::optional<Text> ExtractTitleByLines(const Text& path, TStringList& lines,
                                        FileSystem& file_system) {
  LoadTextLines(lines, path, file_system);
  return TitleOfLines(lines);
}

std::optional<Text> TitleOfLines(const TStringList& lines) {
  const std::size_t count = lines.Count();
  Text low;
  for (std::size_t index = 0; index < count; ++index) {
    const Text& line = lines[index];
    low.resize(line.size());
    std::transform(line.begin(), line.end(), low.begin(), LowerAsciiByte);
    const std::int64_t open = PositionOf(kOpeningTag, low);
    if (open == 0) {
      continue;
    }
    const std::int64_t close = PositionOf(kClosingTag, low);
    const auto tag_length = static_cast<std::int64_t>(kOpeningTag.size());
    return TrimBlanks(CopyRange(low, open + tag_length, close - open - tag_length));
  }
  return std::nullopt;
}

void LoadTextLines(TStringList& lines, const Text& path, FileSystem& file_system) {
  const std::unique_ptr<OpenedFile> file = OpenForReading(path, file_system);
  try {
    const std::uint64_t size = file->Size();
    if (size > std::numeric_limits<std::size_t>::max()) {
      throw std::bad_alloc();
    }
    const auto text = std::make_unique_for_overwrite<char[]>(size);
    // A read that stops early keeps what arrived; the rest of the file counts as absent.
    std::size_t read = 0;
    while (read < size) {
      const std::size_t got = ReadSome(*file, text.get() + read, size - read, path, file_system);
      if (got == 0) {
        break;
      }
      read += got;
    }
    SplitTextLines(lines, std::string_view(text.get(), read));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

void SplitTextLines(TStringList& lines, std::string_view text) {
  lines.Clear();
  text = text.substr(0, text.find('\0'));
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t stop = pos;
    while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n') {
      ++stop;
    }
    lines.Add(text.substr(pos, stop - pos));
    pos = stop;
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') {
      ++pos;
    }
  }
}

Text SystemErrorText(int error, FileSystem& file_system) {
  Text text = file_system.ErrorMessage(error);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace htmltitles
