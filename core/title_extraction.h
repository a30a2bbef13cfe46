// Takes at most one title from one file: the text between "<title>" and "</title>" on
// the first line that holds "<title>" in any letter case, lowered and trimmed. Knows
// nothing else of HTML.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/file_system.h"
#include "text.h"

namespace htmltitles {

// The title of the file at path, or nothing when no line holds the opening tag. Reads the
// file in blocks and stops once the line that holds the first opening tag is complete.
// Throws EFOpenError, EReadError (a read that fails before the title line is complete) or
// EOutOfMemory.
std::optional<Text> ExtractTitle(const Text& path, FileSystem& file_system);

// How the scan of an opened file ended.
enum class TitleScanEnd {
  kSettled,      // title holds the outcome
  kReadFailed,   // error holds the system's code
  kTitleTooLong  // the title line held more than it may
};

// Reads the opened file in blocks until its title is settled, as ExtractTitle does, giving up
// once the title line holds more than most_held_bytes. Throws nothing but std::bad_alloc.
TitleScanEnd ScanFileForTitle(OpenedFile& file, std::size_t most_held_bytes,
                              std::optional<Text>& title, int& error);

}  // namespace htmltitles
