// Reads a page only as far as its title as a browser shows it needs: block by block until the
// first title element has ended, or until the page's end or a bound of its first bytes. A
// page without a "<title" tag in its bytes is never parsed; one whose bytes hold it is parsed
// up to the end tag that may close it, and further where that end tag was not the title's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/platform/file_system.h"
#include "core/text.h"

namespace htmltitles {

// A title element may end this far into a page at most; beyond, the page is taken as read.
inline constexpr std::size_t kMostBrowserTitleHead = 4 * 1024 * 1024;

// The title of the opened page, or nothing; false with error set when a read fails.
bool ReadBrowserTitle(OpenedFile& file, std::optional<std::string>& title, int& error,
                      std::size_t most_head_bytes = kMostBrowserTitleHead);

// The title of the page at path as a browser shows it, or nothing. Throws EFOpenError,
// EReadError or EOutOfMemory, as ExtractTitle does.
std::optional<Text> ExtractBrowserTitle(const Text& path, FileSystem& file_system);

}  // namespace htmltitles
