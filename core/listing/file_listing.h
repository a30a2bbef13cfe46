// Lists the entries of one directory whose names match a set of file masks, in the
// order the directory enumeration reports them, together with the path and wildcard
// rules the listing rests on. Reads no file and sorts nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/listing/append_only_list.h"
#include "core/listing/excluded_paths.h"
#include "core/listing/file_masks.h"
#include "core/listing/string_list.h"
#include "core/platform/file_system.h"
#include "core/platform/path_syntax.h"
#include "core/text.h"

namespace htmltitles {

// The directory text with the path delimiter appended unless its last character already
// is one; an empty text gives the delimiter alone.
Text MakeDirectoryPrefix(std::string_view directory, const PathSyntax& syntax);

// The directory part of a path: up to its last path or drive delimiter, without a trailing
// path delimiter unless that follows a drive delimiter or another path delimiter.
Text DirectoryPartOf(std::string_view path, const PathSyntax& syntax);

// Appends to list every entry of the path's directory whose attributes are all within
// attribute_mask and whose name matches one of the path's ";"-separated masks. False when
// the directory cannot be enumerated or an enumeration step fails; the names appended
// before a failure stay.
bool BuildFileList(std::string_view path, std::uint32_t attribute_mask, TStringList& list,
                   FileSystem& file_system);

// What a listing keeps besides the names, for reading the files it listed.
struct ListedDirectory {
  // The directory that was enumerated, held open: its names open relative to it.
  std::unique_ptr<DirectorySearch> search;
  // One for each name appended: whether the enumeration reported a regular file.
  AppendOnlyList<bool> regular_files;
  // The system's code of the step that failed; 0 when it gave none or nothing failed.
  int error = 0;
};

// Told, while a listing goes on, how many names the list holds so far: every
// kNamesBetweenProgress names, and not at its end.
class ListingProgress {
 public:
  static constexpr std::size_t kNamesBetweenProgress = 32;
  virtual void Listed(std::size_t count) = 0;

 protected:
  ~ListingProgress() = default;
};

// The same, keeping in listed what the names are read by, and telling progress, where given,
// of the names listed so far.
bool BuildFileList(std::string_view path, std::uint32_t attribute_mask, TStringList& list,
                   FileSystem& file_system, ListedDirectory& listed,
                   ListingProgress* progress = nullptr);

// The same listing from a path already taken apart, which the forms above pass on to: the
// Directory prefix, as MakeDirectoryPrefix gives it (empty for the current directory), is
// searched as it is, and the masks are tried in order, none split at ";". No mask lists
// nothing, and a name that excluded, where given, leaves out is not listed.
bool BuildFileList(const Text& directory_prefix, std::span<FileMaskMatcher> masks,
                   std::uint32_t attribute_mask, TStringList& list, FileSystem& file_system,
                   ListedDirectory& listed, ListingProgress* progress = nullptr,
                   const ExcludedPaths* excluded = nullptr);

}  // namespace htmltitles
