// Reads a page only as far as its title as a browser shows it needs: block by block until the
// first title element has ended, or until the page's end or a bound of its first bytes, past
// which a title element still open there is read on to a bound of its own. A page without a
// "<title" tag in its bytes is never parsed; one whose bytes hold it is parsed up to the end
// tag that may close it, and further where that end tag was not the title's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/file_system.h"
#include "core/text.h"
#include "core/title/title_place.h"

namespace htmltitles {

// A title element must begin this far into a page at most: beyond, the page is taken as
// read. One that has begun there and is still open is read on to its end, for as many bytes
// again at most, where its text is cut.
inline constexpr std::size_t kMostBrowserTitleHead = 4 * 1024 * 1024;

// The encoding is taken from this many first bytes, or the whole of a smaller page, however
// the reads come: the outcome never depends on how far a read got.
inline constexpr std::size_t kBrowserTitleSniffedBytes = 4 * 1024;

// The title of the opened page, or nothing; false with error set when a read fails. With
// place, also where the title element begins, unknown for a page without one. transport is
// the encoding that the page's transport named (an HTTP Content-Type's charset), which only
// a byte order mark overrides; a file has none.
bool ReadBrowserTitle(OpenedFile& file, std::optional<std::string>& title, int& error,
                      std::size_t most_head_bytes = kMostBrowserTitleHead,
                      TitlePlace* place = nullptr,
                      std::optional<std::string_view> transport = std::nullopt);

// The title of the page at path as a browser shows it, or nothing. Throws EFOpenError,
// EReadError or EOutOfMemory, as ExtractTitle does.
std::optional<Text> ExtractBrowserTitle(const Text& path, FileSystem& file_system);

}  // namespace htmltitles
