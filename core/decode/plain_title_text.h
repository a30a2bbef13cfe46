// The text a browser shows for a title element's text as it stands in the page: UTF-8 with
// each invalid part as U+FFFD, character references decoded as the HTML standard's tokenizer
// decodes them in text, NUL as U+FFFD, the other control characters and the noncharacters
// kept, as the tokenizer keeps them; ASCII whitespace stripped at both ends and each inner
// run made one space. One pass, many bytes at a time where the text is plain, since a title
// may run to megabytes.
#pragma once

#include <string>
#include <string_view>

namespace htmltitles {

// The title for raw, a title element's text in UTF-8.
std::string PlainTitleText(std::string_view raw);

}  // namespace htmltitles
