// A title's text as one line of Memo. Qt's text cursor starts a new block at U+2029 and at
// the frame marks U+FDD0 and U+FDD1 (dropping the character), and its layout breaks the line
// at U+2028; no other character that a title can hold breaks a line. The separators show as
// a space, as the break they stand for reads between words; the frame marks are
// noncharacters with nothing to show and become U+FFFD, as bytes the charset cannot decode
// do.
#pragma once

#include <QString>

namespace htmltitles {

// Replaces the four characters in place; a text without them is left untouched and unshared.
void KeepOnOneLine(QString& text);

}  // namespace htmltitles
