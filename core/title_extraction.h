// Takes at most one title from one file: the text between "<title>" and "</title>" on
// the first line that holds "<title>" in any letter case, lowered and trimmed. Knows
// nothing else of HTML. Opens and reads the run's input files, and words their failures.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/file_system.h"
#include "text.h"

namespace htmltitles {

// The title of the file at path, or nothing when no line holds the opening tag. Reads the
// file in blocks and stops once the line that holds the first opening tag is complete.
// Throws EFOpenError, EReadError (a read that fails before the title line is complete) or
// EOutOfMemory.
std::optional<Text> ExtractTitle(const Text& path, FileSystem& file_system);

// The file at path, open for reading. Throws EFOpenError with the full path and the
// system's reason when it cannot be opened.
std::unique_ptr<OpenedFile> OpenForReading(const Text& path, FileSystem& file_system);

// Up to count bytes of the file at path; 0 at its end. Throws EReadError with the full path
// and the system's reason when the read fails.
std::size_t ReadSome(OpenedFile& file, char* buffer, std::size_t count, const Text& path,
                     FileSystem& file_system);

// The system's text for an error code, without trailing blanks, control bytes and periods.
Text SystemErrorText(int error, FileSystem& file_system);

}  // namespace htmltitles
