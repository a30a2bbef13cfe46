// The file masks of a listing: a ";"-separated list of them, and whether a name matches one
// ("*" any run of bytes, "?" one byte, in any letter case). Knows nothing of directories.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/listing/string_list.h"
#include "core/text.h"

namespace htmltitles {

// The mask of the files that a run reads.
inline constexpr std::string_view kHtmlFileMask = "*.htm*";

// Whether a walk that descends takes the entry name for a web archive: it ends in ".warc" or
// ".warc.gz", the letter case counting.
constexpr bool IsArchiveName(std::string_view name) {
  return name.ends_with(".warc") || name.ends_with(".warc.gz");
}

// Replaces the content of masks by the pieces of text between the separators.
void SplitMaskList(std::string_view text, char separator, TStringList& masks);

// Whether name matches mask; "", "*" and "*.*" match everything, and a name without "."
// is compared as if it ended in one.
bool MatchesFileMask(std::string_view name, std::string_view mask, bool case_sensitive);

// MatchesFileMask in any letter case against one mask, prepared once for a whole listing so
// that testing a name allocates nothing.
class FileMaskMatcher {
 public:
  explicit FileMaskMatcher(std::string_view mask);
  bool Matches(std::string_view name);

 private:
  Text upper_mask_;
  Text compared_;
};

// Whether name, from the 1-based position start on, matches mask ("*" any run of bytes,
// "?" one byte). Throws EJclError for an empty mask or a start outside the name.
bool MatchWildcard(std::string_view mask, std::string_view name, std::int64_t start);

}  // namespace htmltitles
