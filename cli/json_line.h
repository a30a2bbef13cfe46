// One file's title as a line of JSON: {"name": ..., "path": ..., "title": ...}. JSON text is
// UTF-8, and a name, path or title need not be: where one is not valid UTF-8, its string has
// U+FFFD for each invalid sequence and "name_bytes", "path_bytes" or "title_bytes" holds its
// exact bytes as lower-case hexadecimal digits, so that nothing is lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/archive/archive_reader.h"

namespace htmltitles::cli {

// text as a JSON string, with U+FFFD for each sequence that is not UTF-8.
std::string JsonString(std::string_view text);

// Appends "key": text to line, and where text is not UTF-8, "key_bytes": its bytes in
// hexadecimal.
void AppendJsonMember(std::string& line, std::string_view key, std::string_view text);

// A web archive's record: {"archive": ..., "offset": N, "uri": ..., "record_id": ...,
// "date": ..., "status": N, "title": ...}, without the line's end; "title" is null for a
// record without one.
std::string JsonArchiveLine(std::string_view archive, const ArchiveRecord& record);

// The object without the line's end; "title" is null for a file without a title line.
std::string JsonTitleLine(std::string_view name, std::string_view path,
                          std::optional<std::string_view> title);

}  // namespace htmltitles::cli
