// One file's title as a line of JSON: {"name": ..., "title": ...}. JSON text is UTF-8, and a
// name or title need not be: where one is not valid UTF-8, its string has U+FFFD for each
// invalid sequence and "name_bytes" or "title_bytes" holds its exact bytes as lower-case
// hexadecimal digits, so that nothing is lost.
#pragma once

#include <string>
#include <string_view>

namespace htmltitles::cli {

// The object without the line's end.
std::string JsonTitleLine(std::string_view name, std::string_view title);

}  // namespace htmltitles::cli
