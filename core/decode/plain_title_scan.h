// The quick way to the title that a browser shows, for the pages where it is plain to see:
// before the first title start tag stand only text, tags with their attributes, comments and
// declarations, none of the elements that change how the HTML parser reads what follows
// (script, style, textarea, template, svg, select ...); the title's raw text is then made
// what the parser makes of it by plain_title_text. Everywhere else the answer is left to the
// HTML parser, which gives the same title where both apply.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace htmltitles {

struct PlainTitle {
  enum class Kind {
    kTitle,      // text holds the title's raw bytes, up to its end tag or the end
    kNeedsMore,  // what was read ends before the title has
    kNotPlain,   // the HTML parser must read this page
  };
  Kind kind = Kind::kNotPlain;
  std::string_view text;
};

// Where a scan that needed more goes on, so that each byte is looked at about once however
// many blocks the page comes in.
struct PlainTitleScan {
  std::size_t at = 0;
  // Once the title's start tag is behind: where its text begins, how far the search for its
  // end tag has come, and where the start tag begins, its "<".
  std::optional<std::size_t> title_start;
  std::size_t searched = 0;
  std::size_t tag_start = 0;
};

// Scans head, in an encoding whose bytes below 0x40 always stand for themselves (every one
// but UTF-16 and ISO-2022-JP), going on from scan. With at_end, head is the whole of what
// will be read: a title still open there runs to its end, as it does for the parser.
PlainTitle ScanPlainTitle(std::string_view head, PlainTitleScan& scan, bool at_end);

}  // namespace htmltitles
