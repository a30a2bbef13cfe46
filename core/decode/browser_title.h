// The title of a page as a browser shows it (the document's title): the page's bytes decoded
// as a browser decodes them without a server's header (encoding_sniffing), parsed by an HTML5
// parser, the text of the first title element with ASCII whitespace stripped at both ends and
// each inner run collapsed to one space. Character references are decoded as the HTML
// standard's tokenizer decodes them, and the control characters and noncharacters that it
// keeps stay; the letter case stays as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/decode/encoding_sniffing.h"
#include "core/title/title_place.h"

namespace htmltitles {

struct BrowserTitleFound {
  // The title in UTF-8, or nothing for a page without a title element.
  std::optional<std::string> title;
  // The title element ended inside the bytes given: more of the page cannot change it.
  bool settled = false;
  // Where the title element's start tag begins, when asked for and there is a title.
  TitlePlace place;
};

// The title of the page whose first bytes, as far as they were read, are head.
BrowserTitleFound BrowserTitle(std::string_view head);
// The same with the encoding already sniffed, from these bytes or more of the page; with
// with_place, also where the title element begins.
BrowserTitleFound BrowserTitle(std::string_view head, const SniffedEncoding& sniffed,
                               bool with_place = false);

}  // namespace htmltitles
