/*
 * Sorts one directory's entries into files to read and subdirectories to walk. ListTreeDirectory
 * makes a single pass over the search and does not recurse; the subdirectories go back to its
 * caller. IsBelow compares a directory's identity with a chain of ancestors, which is how a loop
 * of links shows.
 */
#include "core/listing/tree_listing.h"

#include <algorithm>
#include <numeric>

#include "core/listing/file_listing.h"
#include "core/listing/file_masks.h"

namespace htmltitles {
namespace {

// Sorts the files by name, keeping each one's listing type beside it.
void SortByName(ListedFiles& files) {
  // Indices are sorted rather than names, so that one order rearranges both parallel lists: names
  // b, a give the order 1, 0.
  std::vector<std::size_t> order(files.Count());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&files](std::size_t a, std::size_t b) { return files.names[a] < files.names[b]; });
  TStringList names;
  AppendOnlyList<bool> regular;
  for (const std::size_t index : order) {
    names.Add(files.names[index]);
    regular.push_back(files.directory.regular_files[index]);
  }
  files.names = std::move(names);
  files.directory.regular_files = std::move(regular);
}

}  // namespace

bool IsBelow(const std::shared_ptr<const Ancestor>& ancestors, const DirectoryIdentity& identity) {
  // The caller's shared pointer keeps the chain alive during the walk; a null one gives false.
  for (const Ancestor* at = ancestors.get(); at != nullptr; at = at->parent.get()) {
    if (at->identity == identity) {
      return true;
    }
  }
  return false;
}

bool ListTreeDirectory(DirectorySearch& search, const ListingOptions& options,
                       std::string_view below, ListedFiles& files,
                       std::vector<Subdirectory>& subdirectories, int& error) {
  FileMaskMatcher html(kHtmlFileMask);
  DirectoryEntry entry;
  DirectorySearch::Step step = search.Next(entry, error);
  for (; step == DirectorySearch::Step::kEntry; step = search.Next(entry, error)) {
    if (entry.name == "." || entry.name == "..") {
      continue;
    }
    if (options.excluded && options.excluded->Excludes(below, entry.name)) {
      continue;
    }
    if (options.descend) {
      if ((entry.attributes & kAttrDirectory) != 0) {
        subdirectories.emplace_back(Text(entry.name), false);
        continue;
      }
      if (entry.symbolic_link && search.LeadsToDirectory(entry.name)) {
        if (options.follow_links) {
          subdirectories.emplace_back(Text(entry.name), true);
        }
        // Passed over even when not followed, so a linked directory named "x.html" is not taken
        // for a file.
        continue;
      }
    }
    if ((options.descend && IsArchiveName(entry.name)) || html.Matches(entry.name)) {
      files.names.Add(entry.name);
      files.directory.regular_files.push_back(entry.regular_file);
    }
  }
  // What was gathered before the failure stays in files and subdirectories, unsorted.
  if (step == DirectorySearch::Step::kFailed) {
    return false;
  }
  if (options.sort_by_name) {
    SortByName(files);
    // Pairs compare by name first, then by the link flag.
    std::sort(subdirectories.begin(), subdirectories.end());
  }
  return true;
}

}  // namespace htmltitles
