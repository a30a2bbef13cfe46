// Opening and reading the run's input files, and the words of their failures: the system's
// fixed messages with the file's full path and the system's reason. Knows nothing of titles.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/platform/file_system.h"
#include "core/text.h"

namespace htmltitles {

// The file at path, open for reading. Throws EFOpenError with the full path and the
// system's reason when it cannot be opened.
std::unique_ptr<OpenedFile> OpenForReading(const Text& path, FileSystem& file_system);

// Up to count bytes of the file at path; 0 at its end. Throws EReadError with the full path
// and the system's reason when the read fails.
std::size_t ReadSome(OpenedFile& file, char* buffer, std::size_t count, const Text& path,
                     FileSystem& file_system);

// The failures of the file at path, with the system's code of the failed call.
[[noreturn]] void ThrowOpenFailure(const Text& path, int error, FileSystem& file_system);
[[noreturn]] void ThrowReadFailure(const Text& path, int error, FileSystem& file_system);

// The format with each "%s" replaced in turn by the path and the reason, text for text, so
// that nothing in either is taken for a placeholder.
Text FormatFailureMessage(std::string_view format, const Text& path, const Text& reason);

// The system's text for an error code, without trailing blanks, control bytes and periods.
Text SystemErrorText(int error, FileSystem& file_system);

}  // namespace htmltitles
