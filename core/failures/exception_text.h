// How an exception that ends a run or the start is worded for the user: the class name and
// the message of the exception, the message with its closing period. Shows nothing itself;
// the window and the driver put the words in a box or on standard error.
#pragma once

#include <exception>
#include <optional>
#include <string_view>

#include "core/failures/exceptions.h"
#include "core/text.h"

namespace htmltitles {

struct ExceptionText {
  Text class_name;
  Text message;
  // What the message was made of, where the exception keeps that.
  std::optional<MessageParts> parts;
};

// What error holds. The program's exceptions give their ClassName(), Message() and Parts(),
// std::bad_alloc gives EOutOfMemory's, any other std::exception its C++ type name and what(),
// anything else its type name and no message.
ExceptionText DescribeException(const std::exception_ptr& error);

// The message with a "." appended when its last byte sorts after "."; a message that
// already ends in "." (or a lower byte, such as a space) stays as it is.
Text MessageForDisplay(std::string_view message);

}  // namespace htmltitles
