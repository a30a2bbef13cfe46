/*
 * Loads a file into a list of lines and takes the title from the first line that holds the opening
 * tag. LoadTextLines refills the caller's list through SplitTextLines, and TitleOfLines then
 * searches it; later lines are not consulted once an opening tag is found.
 */
#include "core/title/title_by_lines.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "core/failures/exceptions.h"
#include "core/failures/file_reading.h"
#include "core/title/text_operations.h"
#include "core/title/title_extraction.h"
#include "core/title/title_scanner.h"

namespace htmltitles {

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
    // An opening tag of 7 bytes at 1 and a closing tag at 11 give start 8 and count 3. Without a
    // closing tag close is 0, the count is negative and the title is empty, not absent.
    return TrimBlanks(CopyRange(low, open + tag_length, close - open - tag_length));
  }
  return std::nullopt;
}

void LoadTextLines(TStringList& lines, const Text& path, FileSystem& file_system) {
  const std::unique_ptr<OpenedFile> file = OpenForReading(path, file_system);
  try {
    const std::uint64_t size = file->Size();
    // Where size_t is narrower than 64 bits, the size would be cut short in the allocation below.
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
    // Covers the splitting as well as the buffer.
    throw EOutOfMemory();
  }
}

void SplitTextLines(TStringList& lines, std::string_view text) {
  lines.Clear();
  text = text.substr(0, text.find('\0'));
  std::size_t pos = 0;
  // A break at the very end of the text adds no empty line after it.
  while (pos < text.size()) {
    std::size_t stop = pos;
    while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n') {
      ++stop;
    }
    lines.Add(text.substr(pos, stop - pos));
    pos = stop;
    // An optional CR and then an optional LF make CRLF a single break, while LF LF leaves an empty
    // line between.
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') {
      ++pos;
    }
  }
}

}  // namespace htmltitles
