#include "file_reading.h"

#include <initializer_list>

#include "exceptions.h"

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

}  // namespace

std::unique_ptr<OpenedFile> OpenForReading(const Text& path, FileSystem& file_system) {
  int error = 0;
  std::unique_ptr<OpenedFile> file = file_system.OpenFile(path, error);
  if (!file) {
    ThrowOpenFailure(path, error, file_system);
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
    ThrowReadFailure(path, error, file_system);
  }
  return got;
}

void ThrowOpenFailure(const Text& path, int error, FileSystem& file_system) {
  throw EFOpenError(FailureMessage(kOpenFailureFormat, path, error, file_system));
}

void ThrowReadFailure(const Text& path, int error, FileSystem& file_system) {
  throw EReadError(FailureMessage(kReadFailureFormat, path, error, file_system));
}

Text SystemErrorText(int error, FileSystem& file_system) {
  Text text = file_system.ErrorMessage(error);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace htmltitles
