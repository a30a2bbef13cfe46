// One file's title as a line of JSON: {"name": ..., "path": ..., "title": ...}. JSON text is
// UTF-8, and a name, path or title need not be: where one is not valid UTF-8, its string has
// U+FFFD for each invalid sequence and "name_bytes", "path_bytes" or "title_bytes" holds its
// exact bytes as lower-case hexadecimal digits, so that nothing is lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace htmltitles::cli {

// The object without the line's end; "title" is null for a file without a title line.
std::string JsonTitleLine(std::string_view name, std::string_view path,
                          std::optional<std::string_view> title);

}  // namespace htmltitles::cli
