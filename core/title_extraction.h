// Takes at most one title from one file: the text between "<title>" and "</title>" on
// the first line that holds "<title>" in any letter case, lowered and trimmed. Knows
// nothing else of HTML. The only code that opens input files.
#pragma once

#include <optional>
#include <string_view>

#include "platform/file_system.h"
#include "string_list.h"
#include "text.h"

namespace htmltitles {

// The tag values: constants, so they hold their texts from the program's load on and need no
// start-up step; nothing reads them once the window is gone, so the shutdown has nothing to
// empty.
inline constexpr std::string_view kOpeningTag = "<title>";
inline constexpr std::string_view kClosingTag = "</title>";

// The title of the file at path, or nothing when no line holds the opening tag. Reads the
// file in blocks and stops once the line that holds the first opening tag is complete, so
// lines is only emptied; the result is that of ExtractTitleByLines. Throws EFOpenError,
// EReadError (a read that fails before the title line is complete) or EOutOfMemory.
std::optional<Text> ExtractTitle(const Text& path, TStringList& lines, FileSystem& file_system);

// The same result by the plain steps: the whole file loaded into lines, then searched.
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

// The system's text for an error code, without trailing blanks, control bytes and periods.
Text SystemErrorText(int error, FileSystem& file_system);

}  // namespace htmltitles
