// The quick way to the title that a browser shows, for the pages where it is plain to see:
// before the first title start tag stand only text, tags with their attributes, comments and
// declarations, none of the elements that change how the HTML parser reads what follows
// (script, style, textarea, template, svg, select ...), and the title's text holds nothing
// that the parser would change (no reference, no control character). Everywhere else the
// answer is left to the HTML parser, which gives the same title where both apply.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace htmltitles {

struct PlainTitle {
  enum class Kind {
    kTitle,      // text holds the title's raw bytes, up to its end tag
    kNeedsMore,  // what was read ends before the title has
    kNotPlain,   // the HTML parser must read this page
  };
  Kind kind = Kind::kNotPlain;
  std::string_view text;
};

// Scans head, in an encoding whose bytes below 0x40 always stand for themselves (every one
// but UTF-16 and ISO-2022-JP).
PlainTitle ScanPlainTitle(std::string_view head);

}  // namespace htmltitles
