// The text a browser shows for a title element whose text the HTML parser would take as it
// stands: UTF-8 with each invalid part as U+FFFD, the named and the plainest numeric
// character references decoded, ASCII whitespace stripped at both ends and each inner run
// made one space. One pass, many bytes at a time where the text is plain, since a title
// may run to megabytes.
#pragma once

#include <string>
#include <string_view>

namespace htmltitles {

// The title for raw, a title element's text in UTF-8, into title; false, title unspecified,
// where the parser must decide: a numeric character reference other than a decimal or
// hexadecimal one, with its semicolon, of a plain character of the Basic Multilingual
// Plane; a control character or NUL; a C1 control or a noncharacter; a character beyond
// the Basic Multilingual Plane.
bool PlainTitleText(std::string_view raw, std::string& title);

}  // namespace htmltitles
