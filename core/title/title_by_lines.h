// The reference that TitleScanner and ExtractTitle must equal: the plain steps of loading
// a whole file, splitting it into lines and searching them one after another. Used by the
// tests, the fuzzers and the benchmarks to check and measure the scan; the programs' runs
// never take this path.
#pragma once

#include <optional>
#include <string_view>

#include "core/listing/string_list.h"
#include "core/platform/file_system.h"
#include "core/text.h"

namespace htmltitles {

// The title of the file at path by the plain steps: the whole file loaded into lines, then
// searched. Throws what LoadTextLines throws.
std::optional<Text> ExtractTitleByLines(const Text& path, TStringList& lines,
                                        FileSystem& file_system);

// The title of the first line that holds the opening tag, or nothing.
std::optional<Text> TitleOfLines(const TStringList& lines);

// Replaces the content of lines by the lines of the file at path. Throws EFOpenError when
// the file cannot be opened (lines untouched), EReadError when a read fails and EOutOfMemory
// when memory runs out. A file that ends before its measured length keeps what arrived.
void LoadTextLines(TStringList& lines, const Text& path, FileSystem& file_system);

// Replaces the content of lines by the lines of text, split at CR LF, CR or LF; a NUL
// byte ends the text.
void SplitTextLines(TStringList& lines, std::string_view text);

}  // namespace htmltitles
