// Text is a string of 8-bit bytes of any value, NUL included; lengths count bytes.
// Positions handed to and from the title operations count from 1, with 0 for "none".
#pragma once

#include <string>

namespace htmltitles {

using Text = std::string;

}  // namespace htmltitles
