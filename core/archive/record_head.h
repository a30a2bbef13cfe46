// The heads of a web archive's records and of the HTTP messages they hold: a first line, then
// "Name: value" fields, lines ending at CR LF or LF, up to a blank line. Names match in any
// letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace htmltitles {

// How long the head that bytes begin with is, its blank line included; nothing where its end
// is not among bytes.
std::optional<std::size_t> HeadLength(std::string_view bytes);

// One head's lines, looked up by name.
class HeadFields {
 public:
  // head: the head without its blank line.
  explicit HeadFields(std::string_view head);

  std::string_view FirstLine() const { return first_line_; }
  // The value of the last field of that name, without the spaces round it.
  std::optional<std::string_view> Find(std::string_view name) const;

 private:
  std::string_view first_line_;
  std::string_view fields_;
};

// A Content-Type's media type ("type/subtype", lowered, parameters left out) and the encoding
// its charset parameter names, where it names one that is known.
struct MediaType {
  std::string type;
  std::optional<std::string_view> charset;
};
MediaType ParseMediaType(std::string_view value);

// Whether a page of that media type is HTML (text/html or application/xhtml+xml).
bool IsHtmlType(const MediaType& media);

// A decimal count, digits only; nothing where it is not one or does not fit.
std::optional<std::uint64_t> ParseCount(std::string_view text);

}  // namespace htmltitles
