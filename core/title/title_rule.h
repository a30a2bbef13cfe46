// Which title a run takes from each file.
#pragma once

namespace htmltitles {

enum class TitleRule {
  // The text between "<title>" and "</title>" on the first line that holds "<title>",
  // lowered and trimmed (ExtractTitle).
  kFirstTitleLine,
  // The document's title as a browser shows it, in UTF-8 (decode/browser_title).
  kAsBrowserShows,
  // The same, and where the title element's start tag stands (TitlePlace), for a check
  // that names it.
  kAsBrowserShowsWithPlace,
};

}  // namespace htmltitles
