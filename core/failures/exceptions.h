// The exception classes of the title collection. Each carries its message as Text;
// what() gives the same bytes for code that only knows std::exception.
#pragma once

#include <exception>
#include <optional>
#include <string_view>

#include "core/text.h"

namespace htmltitles {

// What a message was made of: a fixed text in UTF-8 whose "%s" stand for the path and the
// system's reason, both in the locale's charset. A window that draws Unicode words the fixed
// text exactly from these, where the message's bytes had to spell it in the locale's charset.
struct MessageParts {
  std::string_view format;
  Text path;
  Text reason;
};

class Exception : public std::exception {
 public:
  explicit Exception(Text message) : message_(std::move(message)) {}
  Exception(Text message, MessageParts parts)
      : message_(std::move(message)), parts_(std::move(parts)) {}

  const Text& Message() const noexcept { return message_; }
  const std::optional<MessageParts>& Parts() const noexcept { return parts_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The class name as the user sees it in a start-up failure report.
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  Text message_;
  std::optional<MessageParts> parts_;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EStreamError"; }
};

class EFileStreamError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const noexcept override { return "EFileStreamError"; }
};

// A file that cannot be opened for reading.
class EFOpenError : public EFileStreamError {
 public:
  using EFileStreamError::EFileStreamError;
  const char* ClassName() const noexcept override { return "EFOpenError"; }
};

// A file that was opened but whose read failed.
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const noexcept override { return "EReadError"; }
};

// A web archive whose records cannot be read on from some point.
class EArchiveError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const noexcept override { return "EArchiveError"; }
};

// Memory ran out; the message is fixed.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Zu wenig Arbeitsspeicher") {}
  const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

// Misuse of the wildcard matcher: a blank mask or a start position out of range.
class EJclError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EJclError"; }
};

}  // namespace htmltitles
