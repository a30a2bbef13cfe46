/*
 * Writes JSON objects by hand, member by member in a fixed order, and leaves the escaping of texts
 * to nlohmann::json. The line builders go through AppendJsonMember, which may add two members for
 * one text; the separators between members are the callers' to write.
 */
#include "cli/json_line.h"

#include <nlohmann/json.hpp>

namespace htmltitles::cli {

using nlohmann::json;

std::string JsonString(std::string_view text) {
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

void AppendJsonMember(std::string& line, std::string_view key, std::string_view text) {
  const json value(text);
  line += '"';
  line += key;
  line += "\": ";
  // dump() is strict by default and throws on invalid UTF-8 before anything is appended, so the
  // line still ends in the key and its colon when the fallback below goes on.
  try {
    line += value.dump();
    return;
  } catch (const json::type_error&) {
    // Not valid UTF-8; the text is shown with replacements and given as bytes below.
  }
  line += value.dump(-1, ' ', false, json::error_handler_t::replace);
  line += ", \"";
  line += key;
  line += "_bytes\": \"";
  constexpr std::string_view kDigits = "0123456789abcdef";
  for (const unsigned char byte : text) {
    // The high half comes first: byte 0xE9 gives "e9".
    line += kDigits[byte >> 4];
    line += kDigits[byte & 0xF];
  }
  line += '"';
}

std::string JsonTitleLine(std::string_view name, std::string_view path,
                          std::optional<std::string_view> title) {
  std::string line = "{";
  AppendJsonMember(line, "name", name);
  line += ", ";
  AppendJsonMember(line, "path", path);
  line += ", ";
  // An absent title is null, an empty one "".
  if (title) {
    AppendJsonMember(line, "title", *title);
  } else {
    line += "\"title\": null";
  }
  line += '}';
  return line;
}

std::string JsonArchiveLine(std::string_view archive, const ArchiveRecord& record) {
  std::string line = "{";
  AppendJsonMember(line, "archive", archive);
  line += ", \"offset\": " + std::to_string(record.offset) + ", ";
  AppendJsonMember(line, "uri", record.uri);
  line += ", ";
  AppendJsonMember(line, "record_id", record.record_id);
  line += ", ";
  AppendJsonMember(line, "date", record.date);
  line += ", \"status\": " + std::to_string(record.status) + ", ";
  if (record.title) {
    AppendJsonMember(line, "title", *record.title);
  } else {
    line += "\"title\": null";
  }
  line += '}';
  return line;
}

}  // namespace htmltitles::cli
