// Where a page's title element begins in its file: the line and column of its start tag's
// "<", both counted from 1. Lines end at CR, LF or CR LF; columns count the characters of
// the decoded text since the line's start. Zero for both where the run does not look, or the
// page has no title.
#pragma once

#include <cstdint>

namespace htmltitles {

struct TitlePlace {
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  bool Known() const { return line != 0; }
  friend bool operator==(const TitlePlace&, const TitlePlace&) = default;
};

}  // namespace htmltitles
