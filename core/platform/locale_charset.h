// The charset of the environment's locale and the conversion of the system's fixed texts,
// which the program keeps in UTF-8, into it: a message then reads in one charset with the
// system's own error texts beside it. Converts nothing else.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/text.h"

namespace htmltitles {

// The charset that text in a locale of this CODESET is taken to be in: UTF-8 for plain ASCII,
// which UTF-8 extends, so that names outside ASCII still read in the C locale.
std::string CharsetOfCodeset(std::string_view codeset);

// The charset of the environment's LC_CTYPE locale, read without touching the process's
// C locale; UTF-8 when the locale cannot be loaded.
std::string EnvironmentCharset();

// The UTF-8 text in the charset. Where the charset lacks one of its letters, German's own
// ASCII spellings stand in for the umlauts and the sharp s ("geoeffnet"), so the text is
// in the charset either way.
Text FixedTextInCharset(std::string_view utf8, std::string_view charset);

// The byte ranges that begin a double-byte character in the named charset, or none.
std::array<bool, 256> LeadBytesOfCharset(std::string_view charset);

}  // namespace htmltitles
