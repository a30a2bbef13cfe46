#include "core/failures/file_reading.h"

#include <initializer_list>

#include "core/failures/exceptions.h"

namespace htmltitles {
namespace {

// The system's messages for a file that cannot be opened or read: the full path, then the
// reason.
constexpr std::string_view kOpenFailureFormat = "Datei %s kann nicht geöffnet werden. %s";
constexpr std::string_view kReadFailureFormat = "Datei %s kann nicht gelesen werden. %s";

// The message and what it was made of.
template <typename Failure>
[[noreturn]] void ThrowFailure(std::string_view format, const Text& path, int error,
                               FileSystem& file_system) {
  MessageParts parts{format, file_system.FullPathName(path), SystemErrorText(error, file_system)};
  Text message = FormatFailureMessage(file_system.FixedText(format), parts.path, parts.reason);
  throw Failure(std::move(message), std::move(parts));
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
  ThrowFailure<EFOpenError>(kOpenFailureFormat, path, error, file_system);
}

void ThrowReadFailure(const Text& path, int error, FileSystem& file_system) {
  ThrowFailure<EReadError>(kReadFailureFormat, path, error, file_system);
}

Text FormatFailureMessage(std::string_view format, const Text& path, const Text& reason) {
  Text message(format);
  std::size_t at = 0;
  for (const Text* argument : {&path, &reason}) {
    at = message.find("%s", at);
    if (at == Text::npos) {
      break;
    }
    message.replace(at, 2, *argument);
    at += argument->size();
  }
  return message;
}

Text SystemErrorText(int error, FileSystem& file_system) {
  Text text = file_system.ErrorMessage(error);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace htmltitles
