// How an error's message is worded for the user once it has ended a run.
#pragma once

#include <string_view>

#include "text.h"

namespace htmltitles {

// The message with a "." appended when its last byte sorts after "."; a message that
// already ends in "." (or a lower byte, such as a space) stays as it is.
Text MessageForDisplay(std::string_view message);

}  // namespace htmltitles
