// Takes at most one title from one file: the text between "<title>" and "</title>" on
// the first line that holds "<title>" in any letter case, lowered and trimmed. Knows
// nothing else of HTML.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/platform/file_system.h"
#include "core/platform/thread_block.h"
#include "core/text.h"
#include "core/title/title_scanner.h"

namespace htmltitles {

// The title of the file at path, or nothing when no line holds the opening tag. Reads the
// file in blocks and stops once the line that holds the first opening tag is complete.
// Throws EFOpenError, EReadError (a read that fails before the title line is complete) or
// EOutOfMemory.
std::optional<Text> ExtractTitle(const Text& path, FileSystem& file_system);

// How a stretch of the scan of an opened file ended.
enum class TitleScanEnd {
  kSettled,      // the title is settled: Finish gives it
  kReadFailed,   // error holds the system's code
  kTitleTooLong  // the title line holds more than it may for now; Continue goes on
};

// The scan of one opened file for its title, in stretches that one thread may begin and
// another finish: reads in blocks until the title is settled, as ExtractTitle does.
class TitleRead {
 public:
  // Throws std::bad_alloc only.
  explicit TitleRead(std::unique_ptr<OpenedFile> file);

  // Reads on until the title is settled, or until the title line holds more than
  // most_held_bytes. Throws std::bad_alloc only.
  TitleScanEnd Continue(std::size_t most_held_bytes, int& error);
  // The title once settled.
  std::optional<Text> Finish() { return scanner_.Finish(); }
  // The bytes of the title line held so far.
  std::size_t HeldBytes() const { return scanner_.HeldBytes(); }

 private:
  std::unique_ptr<OpenedFile> file_;
  std::uint64_t remaining_;
  std::uint64_t read_size_;
  ThreadBlock block_;
  TitleScanner scanner_;
};

}  // namespace htmltitles
