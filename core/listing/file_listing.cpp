/*
 * Takes a path with masks apart into a directory prefix and matchers, then enumerates that
 * directory and appends the names that pass. The shorter forms of BuildFileList hand down to the
 * last one, which does the enumeration. It leaves the open search and the error code in the
 * ListedDirectory, and adds to regular_files in step with the list, so index i means the same file
 * in both only if they start out equally long.
 */
#include "core/listing/file_listing.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/title/text_operations.h"

namespace htmltitles {

Text MakeDirectoryPrefix(std::string_view directory, const PathSyntax& syntax) {
  Text prefix(directory);
  if (directory.empty()) {
    return Text(1, syntax.delimiter);
  }
  const std::size_t last = directory.size() - 1;
  // The second byte of a double-byte character can have the delimiter's value; such a text still
  // needs a delimiter appended.
  const bool ends_in_delimiter =
      syntax.IsPathDelimiter(directory[last]) && !syntax.IsTrailByte(directory, last);
  if (!ends_in_delimiter) {
    prefix += syntax.delimiter;
  }
  return prefix;
}

Text DirectoryPartOf(std::string_view path, const PathSyntax& syntax) {
  // One pass from the front keeps track of where characters begin, so that a trail byte
  // with the value of a delimiter is never taken for one.
  std::size_t length = 0;  // bytes up to and including the last separator; 0 for none
  bool last_follows_separator = false;
  bool previous_is_separator = false;
  for (std::size_t pos = 0; pos < path.size();) {
    if (syntax.BeginsDoubleByteCharacter(path, pos)) {
      previous_is_separator = false;
      pos += 2;
      continue;
    }
    const bool separator = syntax.IsDirectorySeparator(path[pos]);
    if (separator) {
      length = pos + 1;
      last_follows_separator = previous_is_separator;
    }
    previous_is_separator = separator;
    ++pos;
  }
  // "/a/b" has its last separator at length 3 and gives "/a". A lone leading delimiter stays, so
  // "/x" gives "/", and so does one that follows another separator: "a//b" gives "a//".
  if (length > 1 && syntax.IsPathDelimiter(path[length - 1]) && !last_follows_separator) {
    --length;
  }
  return Text(path.substr(0, length));
}

bool BuildFileList(std::string_view path, std::uint32_t attribute_mask, TStringList& list,
                   FileSystem& file_system) {
  // Dropped on return, which closes the search and loses the error code; a caller that needs
  // either passes its own ListedDirectory.
  ListedDirectory listed;
  return BuildFileList(path, attribute_mask, list, file_system, listed);
}

bool BuildFileList(std::string_view path, std::uint32_t attribute_mask, TStringList& list,
                   FileSystem& file_system, ListedDirectory& listed, ListingProgress* progress) {
  const PathSyntax& syntax = file_system.Syntax();
  const Text directory_part = DirectoryPartOf(path, syntax);
  Text directory;
  std::string_view mask_text = path;
  if (!directory_part.empty()) {
    directory = MakeDirectoryPrefix(directory_part, syntax);
    const std::size_t at = UpperAscii(path).find(UpperAscii(directory));
    mask_text =
        at == std::string_view::npos ? std::string_view() : path.substr(at + directory.size());
  }
  TStringList masks;
  SplitMaskList(mask_text, ';', masks);
  std::vector<FileMaskMatcher> matchers;
  matchers.reserve(masks.Count());
  for (const Text& mask : masks) {
    matchers.emplace_back(mask);
  }
  return BuildFileList(directory, matchers, attribute_mask, list, file_system, listed, progress);
}

bool BuildFileList(const Text& directory_prefix, std::span<FileMaskMatcher> masks,
                   std::uint32_t attribute_mask, TStringList& list, FileSystem& file_system,
                   ListedDirectory& listed, ListingProgress* progress,
                   const ExcludedPaths* excluded) {
  // A reference, so that the code of whichever step fails reaches the caller; cleared first
  // because listed may have been used before.
  int& error = listed.error;
  error = 0;
  // Where the mask admits directories, the directory bit cannot change the test below, so the
  // search need not find it out.
  const bool need_directory_bit = (attribute_mask & kAttrDirectory) == 0;
  listed.search = file_system.OpenSearch(directory_prefix, need_directory_bit, error);
  DirectorySearch* const search = listed.search.get();
  if (search == nullptr) {
    return false;
  }
  DirectoryEntry entry;
  if (const auto first = search->Next(entry, error); first != DirectorySearch::Step::kEntry) {
    // A directory lists at least "." and "..": one that lists nothing at all was removed
    // while it was read, and is reported as not found rather than without a reason.
    if (first == DirectorySearch::Step::kNoMoreEntries) {
      error = ENOENT;
    }
    return false;
  }
  for (;;) {
    // Only the six attribute bits take part; any higher bits are ignored.
    const std::uint32_t attributes = entry.attributes & kAttrAll;
    // Every bit the entry has must be in the mask: an entry with no bits passes any mask, while a
    // single bit outside it rules the entry out.
    const bool attributes_requested = (attributes & attribute_mask) == attributes;
    // The listed directory is itself the top, so the part below it is empty and path patterns see
    // the bare name.
    if (entry.name != "." && entry.name != ".." && attributes_requested &&
        (excluded == nullptr || !excluded->Excludes({}, entry.name))) {
      for (FileMaskMatcher& matcher : masks) {
        if (matcher.Matches(entry.name)) {
          list.Add(entry.name);
          listed.regular_files.push_back(entry.regular_file);
          if (progress != nullptr && list.Count() % ListingProgress::kNamesBetweenProgress == 0) {
            progress->Listed(list.Count());
          }
          // The first mask that matches settles it, so a name that fits several masks is listed
          // once.
          break;
        }
      }
    }
    switch (search->Next(entry, error)) {
      case DirectorySearch::Step::kEntry:
        break;
      case DirectorySearch::Step::kNoMoreEntries:
        return true;
      case DirectorySearch::Step::kFailed:
        return false;
    }
  }
}

}  // namespace htmltitles
